// The document of the thickness-distribution map: for one material part, the thickness files of
// two models (slot 0 left, slot 1 right) with what the map draws from them (outline bounds, the
// parts and materials met, one cell per thickness point of the selected part) and the colour
// range, which lives in the project and serves every map. An import reads both files before it
// changes anything: a bad file leaves the map as it was.
#pragma once

#include "presentation/CTdistFile.h"

#include "shell/CHarloResultDoc.h"

#include <functional>

class CHarloProject;

struct MATERIAL {
    QString name;
    int shown = 1;
};

struct PARTS {
    QString partKey;
    QString partName;
    int shown = 1;
    std::vector<MATERIAL> materials;
};

struct TDNODE {
    double thickness = 0.0; ///< mm
    float x = 0.0f;
    float y = 0.0f;
};

/// What one slot shows.
struct CTdistSlot {
    QString modelName;
    float gridSize = 0.0f;
    std::vector<std::vector<iPOINT>> outlines;
    std::vector<TDIST> points;
    std::vector<PARTS> parts;
    std::vector<TDNODE> cells;
    int minX = 0, minY = 0, maxX = 0, maxY = 0; ///< outline bounds
    bool hasBounds = false;
};

class CTdistMapDoc : public CHarloResultDoc {
public:
    static inline const QString kTitle = QStringLiteral("Tdist Map View");
    static inline const QString kNoFile = QStringLiteral("The thickness-distribution file of the part cannot be provided.");

    /// The path of the part's thickness file for a model (empty when it cannot be provided).
    using FileProvider = std::function<QString(int slot, int modelIndex, int partIndex)>;
    /// Set by the analyses that write the files; without it the map has no files to read.
    static FileProvider& TdistFileProvider();

    CTdistMapDoc() = default;

    CHarloProject* GetProject() const;
    const CTdistSlot& GetSlot(int slot) const { return m_slots[slot == 1 ? 1 : 0]; }
    const QString& GetPartName() const { return m_partName; }
    const QString& GetModelName(int slot) const { return GetSlot(slot).modelName; }
    /// The position now of the slot's model (held by guard in the route data), -1 for none or
    /// a model gone.
    int GetModelIndex(int slot) const;
    double GetThicknessMin() const { return m_thicknessMin; }
    double GetThicknessMax() const { return m_thicknessMax; }

    /// The route data's two models (slots 0 and 1, positions of now) and the part index (the
    /// fifth value).
    void Rebuild() override;
    /// No model had a thickness file in the last rebuild.
    bool HasNothingToShow() const override { return !m_fileRead; }

    /// Reads the files of both slots (an empty path or model -1: the slot shows nothing) for
    /// the part; on success replaces both slots, names the part and sets the automatic colour
    /// range; on failure `error` names the file and line and nothing changes.
    bool Import(const int models[2], const QString paths[2], int partIndex, QString& error);

    /// Stores the colour range in the project: with the fixed flag the given ends (ordered, the
    /// lower one not below 0), else the rounded thickness range of the last import.
    void SetColorRange(int a, int b);

    /// The cell thickness at a point: the shown parts' shown materials summed.
    static double SumPointThickness(const std::vector<TDIST>::value_type& point, const std::vector<PARTS>& parts);
    static double GetPartMaterialThickness(const std::vector<TDPART>& layers, const QString& key, const QString& material);

private:
    /// The name of the part at the index in the slot model's material-part list.
    QString GetModelPartName(int modelIndex, int partIndex) const;
    void Derive(CTdistSlot& slot, const QString& partName);

    CTdistSlot m_slots[2];
    QString m_partName;
    bool m_fileRead = false; ///< a slot had a file in the last rebuild
    double m_thicknessMin = 0.0;
    double m_thicknessMax = 0.0;
};
