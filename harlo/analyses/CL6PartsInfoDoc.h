// The document of the "L6 Parts Informations" window: for both models, a material part's open
// hole ratio, area, mass, cover ratio and supplier (from its TL/IL/absorption result) and its
// layer table (from its flat sample, equal adjacent layers merged, one row per material with
// its thickness range, densities from the part's materials imported from the post-processor).
// A locked part shows its materials by number only. The supplier is what the user types; it is
// written back to the part's result, found again by name, so nothing here points into the tree.
#pragma once

#include "analyses/CL6GraphDoc.h"

#include <vector>

class CTakPart;

class CL6PartsInfoDoc : public CL6GraphDoc {
public:
    /// One row of a layer table.
    struct LAYER {
        QString materialNo;
        QString type;
        QString materialName;
        double density = 0.0;
        QString densityUnit; ///< "kg/m^2", "kg/m^3" or empty
        double minThickness = 0.0; ///< mm
        double maxThickness = 0.0;
    };
    /// What a slot's part result holds; `found` false when the model has no result of the part.
    struct PARTVALUES {
        bool found = false;
        double holeRatio = 0.0;
        double area = 0.0;
        double mass = 0.0;
        double coverRatio = 0.0;
        QString supplier;
        QString name; ///< the result's name, "[number]name"
    };
    static inline const QStringList kInfoLabels = {
        QStringLiteral("Open Hole Ratio [%]"), QStringLiteral("Part Area [m^2]"), QStringLiteral("Part Mass [kg]"),
        QStringLiteral("Part Cover Ratio [%]"), QStringLiteral("Supplier")};

    using CL6GraphDoc::CL6GraphDoc;

    bool IsLocked(int slot) const { return m_locked[Slot(slot)]; }
    const PARTVALUES& GetPartValues(int slot) const { return m_values[Slot(slot)]; }
    const std::vector<LAYER>& GetLayers(int slot) const { return m_layers[Slot(slot)]; }
    /// The five value texts of the information grid (empty without a part result).
    QStringList GetInfoCells(int slot) const;
    /// Name, type, density, unit and thickness texts of a layer row; five empty texts outside.
    QStringList GetLayerCells(int slot, int row) const;
    /// Stores an edited supplier in the slot's part result (the caller marks the project
    /// modified); false without one.
    bool SetSupplier(int slot, const QString& text);

    void UpdateData() override;
    QString WriteText() const override;

    /// A thickness as the table writes it: "%.2f" from 0.1 mm, else "%.2e".
    static QString ThicknessText(double mm);

private:
    /// The slot's result of the part: target side, else source side.
    CMirelData* FindPartResult(int slot, const QString& name) const;
    /// The part datum of the SYSTEM's "Parts" group with that name (its "[tag]" stripped).
    CTakPart* FindPartData(int slot, const QString& name) const;
    void MakeLayers(int slot, const CMirelData& result, const CTakPart& part);

    bool m_locked[2] = {true, true};
    PARTVALUES m_values[2];
    std::vector<LAYER> m_layers[2];
};
