// Carries a model project's trims into its geometry model before a model file is written: every
// shell's plate (and bonded damping layers) becomes materials, a cross-section and the spectra
// of its moduli; a full export also writes each face's trims as noise-control treatments (with
// their materials) on the side of the face that looks into the trim's cavity. The caller works
// on copies of the model and the trim database, so the model project itself never changes.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CCalcFaceDirToCavity;
class CModelData;
class CModelLayer;
class CModelSpectrum;
class CZoTrim;
class CZoTrimDatabase;
class CZoTrimLayer;
class CZoTrimMap;
class CZoTrimMapSet;

class CExportModel {
public:
    CExportModel(CModelData* model, CZoTrimDatabase* trims);
    ~CExportModel();

    /// Writes the trims into the model (`full`: also the treatments and their materials). False
    /// when a shell cannot be written (the reason in GetLastError; the caller must not write the
    /// file then).
    bool Export(bool full);
    const QString& GetLastError() const { return m_lastError; }

    /// Whether a map carries a treatment: a trim given by spectra, or one with layers.
    static bool HasTreatment(const CZoTrimMap& map);
    /// The damping spectrum of a three-layer shell (base plate, damping core, constraining
    /// layer), one value per point of the set's plate modulus function; false when it cannot be
    /// made (a gap of non-positive values that no neighbour fills).
    static bool CalcCompositeSpectrum(const CZoTrimMapSet& set, const std::vector<const CZoTrimLayer*>& layers,
                                      std::vector<double>& out);

private:
    struct Settings { int s1 = 0; float s2 = 1.0f; int s3 = 0; };

    Settings CurrentSettings(const QString& shell) const;
    CModelSpectrum* GetSpectrum(const QString& name);
    void ReplaceMaterial(const QString& name, const CZoTrimLayer& layer);
    void ExportPlainShell(const QString& shell, const CZoTrimLayer& layer);
    void ExportCompositeShell(const QString& shell, const std::vector<CZoTrimLayer>& layers, double further, bool full);
    bool ExportTreatments(const QString& shell, const CZoTrimMapSet& set);
    bool ExportLayeredTreatment(const QString& name, const CZoTrim& trim, const QString& shell, bool dropMultiple);
    bool ExportUserDefinedTreatment(const QString& name, const CZoTrim& trim, const QString& shell, int& b,
                                    bool dropMultiple);
    bool ExportMultipleTreatment(const QString& name, const CZoTrimMap& map, const QString& shell, int& a, int& b);
    /// The material of a trim layer (empty for a gap); false when no name is free.
    bool GetLayerMaterial(CZoTrimLayer& layer, const QString& shell, QString& name);
    void RemoveTreatment(const QString& name);
    void RemoveUnusedTrimMaterials();

    CModelData* m_model;
    CZoTrimDatabase* m_trims;
    std::unique_ptr<CCalcFaceDirToCavity> m_faceDir;
    QString m_lastError;
};
