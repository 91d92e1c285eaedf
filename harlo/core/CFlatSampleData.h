// A flat sample of one material part of a SYSTEM: the candidate trim layers the post-processor
// lists for the part and the cases the user stacks from them (FS01, FS02, ...), each with its
// thicknesses, its note, its own post-processor file in the project's work folder and the
// insertion loss and absorption a calculation stores in it. Owned by the part's result element
// of the TL/IL/absorption analysis and saved with it. Everything here is what the user typed or
// chose; a calculation only adds or clears a case's IL and Alpha.
#pragma once

#include "archive/CObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CFlatSampleData : public CObject {
    DECLARE_SERIAL(CFlatSampleData)
public:
    static constexpr uint8_t kSchema = 3;

    /// One candidate layer, as a post-processor worksheet lists it.
    struct CLayer {
        QString partNo;        ///< may begin with a "[tag]", which comparisons and displays strip
        QString materialNo;
        QString type;
        QString materialName1;
        QString materialName2;
        double thickness = 0.0; ///< mm
        QString worksheetPart; ///< the SYSTEM part whose worksheet listed the layer
        QString groupNo;
    };

    /// One case: a stack of layers (indexes into the layer list) with the user's thicknesses.
    struct CCase {
        QString name;
        std::vector<int> layers;
        std::vector<double> thicknesses; ///< mm, one per layer index
        std::vector<double> il;          ///< per frequency point; empty until calculated
        std::vector<double> alpha;       ///< as many as il
        QString note;
        bool IsCalculated() const { return !il.empty(); }
    };

    CFlatSampleData();
    CFlatSampleData(const QString& partNo, const QString& partName, const QString& mainPart,
                    const QString& modelName, const QString& systemName);
    ~CFlatSampleData() override;

    const QStringList& GetPartNumbers() const { return m_partNumbers; }
    const QStringList& GetPartNames() const { return m_partNames; }
    const QString& GetModelName() const { return m_modelName; }
    const QString& GetSystemName() const { return m_systemName; }
    const QString& GetMainPart() const { return m_mainPart; }
    const QString& GetQuillProject() const { return m_quillProject; }
    void SetQuillProject(const QString& path) { m_quillProject = path; }

    /// Index of the part number (a leading "[tag]" stripped), -1 when absent.
    int FindPart(const QString& text) const;
    bool HasPart(const QString& text) const { return FindPart(text) != -1; }

    int GetLayerCount() const { return int(m_layers.size()); }
    const CLayer& GetLayer(int i) const { return m_layers[size_t(i)]; }
    QString GetLayerPartNo(int i, bool strip) const;
    QString GetLayerMaterialNo(int i) const { return m_layers[size_t(i)].materialNo; }
    QString GetLayerType(int i) const { return m_layers[size_t(i)].type; }
    double GetLayerThickness(int i) const { return m_layers[size_t(i)].thickness; }
    QString GetLayerWorksheetPart(int i) const { return m_layers[size_t(i)].worksheetPart; }
    /// "%s / %s" of both names, else whichever is not empty.
    QString GetLayerMaterialName(int i) const;
    void AddLayer(const CLayer& layer) { m_layers.push_back(layer); }
    void RemoveAllLayers() { m_layers.clear(); }
    /// Appends a copy of layer i; its index.
    int DuplicateLayer(int i);

    int GetCaseCount() const { return int(m_cases.size()); }
    CCase* GetCase(int i) const { return m_cases[size_t(i)].get(); }
    /// A new case "FS%02d" with the first number no case carries and no file on disk takes,
    /// inserted in name order; its index. Throws CHarloUserException (after the message) when
    /// the case folder cannot be made.
    int AddCase(const std::vector<int>& layers, const std::vector<double>& thicknesses);
    int FindCase(const QString& name) const;
    /// "<project>/Work/Flat Samples/<SYSTEM>/<model>/<main part>/<name>.quill", the folder made.
    /// Each name becomes one safe folder name, so the path stays under the work folder.
    QString GetCaseFilePath(const QString& name) const;
    /// Deletes the case's file (when it can) and the case; an index outside does nothing.
    void DeleteCase(int i);

    /// A name as one folder name: separators and reserved characters become "_", and "", "."
    /// and ".." become "_".
    static QString SafeFolderName(const QString& name);

    void Serialize(CArchive& ar) override;

private:
    QStringList m_partNumbers;
    QStringList m_partNames;
    QString m_modelName;
    QString m_systemName;
    QString m_mainPart;
    QString m_quillProject;
    std::vector<CLayer> m_layers;
    std::vector<std::unique_ptr<CCase>> m_cases;
};
