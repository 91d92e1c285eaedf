// The VA One XML model import: a model of the other firm's SEA program, read through the model
// library into a model of the importer's own, whose noise control treatments become the trims of
// a model project's trim database. Each shell's face is cut into area pieces that pair one
// positive-side with one negative-side treatment; each piece becomes a trim on both trim maps of
// the shell's trim set (base layers from a composite cross-section, trim layers from a layered
// treatment, spectra from a user-defined one).
//
// The import works on the trim import base's working copy and copies the imported shells' trim
// sets back only when every shell was read: a failed import leaves the model's trim database as it
// was. The default-layer answers and the trim helpers are the base's.
#pragma once

#include "exchange/CImportQuillDatabase.h"

#include <QString>

#include <memory>
#include <vector>

class CASEAModelData;
class CModelData;
class CModelFace;
class CZoTrim;
class CZoTrimMap;
class CZoTrimMapSet;
class CCalcFaceDirToCavity;

class CVAOneXmlImporter : public CImportQuillDatabase {
public:
    /// One area piece of a face.
    struct LyrArea {
        double area = 0.0;   ///< share of the face
        QString xsection;    ///< composite cross-section (empty unless the shell has one)
        QString positive;    ///< trim name on the positive side
        QString negative;    ///< trim name on the negative side
        bool operator==(const LyrArea&) const = default;
    };

    CVAOneXmlImporter();
    virtual ~CVAOneXmlImporter();
    CVAOneXmlImporter(const CVAOneXmlImporter&) = delete;
    CVAOneXmlImporter& operator=(const CVAOneXmlImporter&) = delete;

    /// Reads the XML model at `path` and turns its treatments into the trims of `target`'s trim
    /// database. `isBaseModel` is not used; `resetAnswers` forgets the remembered answers.
    /// False (the trim database untouched) on failure; the reason has been shown.
    bool ImportFromXml(const QString& path, CASEAModelData* target, bool isBaseModel, bool resetAnswers);

    /// The importer's own model of the XML file (empty before an import).
    const CModelData& GetVaOneModel() const { return *m_vaOne; }
    /// The shells whose trims were imported by the last import, in order.
    const std::vector<QString>& GetImportedShells() const { return m_imported; }
    /// The panels whose face direction could not be decided (their trims were kept).
    const std::vector<QString>& GetUndecidedPanels() const { return m_undecided; }
    /// Why the last import failed (the text shown), empty when it did not.
    const QString& GetLastError() const { return m_error; }

    // --- steps that tests reach directly ------------------------------------------------------
    /// Merges the two sides of a face into pieces of one positive and one negative trim each.
    void BuildFacePieces(const CModelFace& face, std::vector<LyrArea>& pieces) const;
    /// With `extraLayers` above 0, gives every piece the cross-section and adds a bare piece for
    /// the part of the face that the pieces leave uncovered.
    static void AddRemainderPiece(const QString& xsection, int extraLayers, std::vector<LyrArea>& pieces);
    /// The VA One model the steps read (tests fill it in memory).
    CModelData& VaOneModel() { return *m_vaOne; }

protected:
    /// The face direction calculator on the target's geometry model (tests can replace it).
    virtual std::unique_ptr<CCalcFaceDirToCavity> MakeFaceCalculator(const CModelData* model) const;

private:
    bool Prepare(CASEAModelData* target);
    bool Build(CASEAModelData* target);
    void CollectShells(CASEAModelData* target);
    bool MapShells(CASEAModelData* target);
    bool MapShell(CASEAModelData* target, CZoTrimMapSet& set, const QString& shell, CCalcFaceDirToCavity& calc);
    bool GetShellPieces(const QString& shell, std::vector<LyrArea>& pieces);
    bool MapPiece(CASEAModelData* target, int side, const QString& shell, CZoTrimMapSet& set, CZoTrimMap& map, int k,
                  const std::vector<LyrArea>& pieces);
    bool AddCrossSectionLayers(CZoTrim& trim, const QString& xsection);
    bool AddTreatmentLayers(CZoTrim& trim, const QString& treatment);
    bool SetUserDefinedSpectra(CZoTrim& trim, const QString& treatment);
    void Finish(CASEAModelData* target);

    bool Fail(const QString& text);

    std::unique_ptr<CModelData> m_vaOne;
    std::vector<QString> m_imported;
    std::vector<QString> m_undecided;
    QString m_xmlVersion;
    QString m_error;
    QString m_path; ///< the file read, while its model is turned into trims
};
