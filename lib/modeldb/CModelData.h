// The geometry model of a model project: the SEA subsystems (shells, cavities), the faces
// between cavities, junctions, materials, cross-sections, functions, noise control
// treatments and leaks, with the model's own band settings. Read from and written to the
// model files (".ntf" text, ".xml"); see docs/model-files.md.
#pragma once

#include "element/CMElement.h"
#include "gfx/COctaveManager.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

class CModelSubsystemSet;
class CModelSubsystem;
class CModelShell;
class CModelCavity;
class CModelFace;
class CModelJunctionSet;
class CModelMaterialSet;
class CModelMaterial;
class CModelXSectionSet;
class CModelXSection;
class CModelFunctionSet;
class CModelFunction;
class CNoiseControlTreatmentSet;
class CNoiseControlTreatment;
class CModelLeakSet;
class CModelGeometry;

class CModelData : public CMElement {
    DECLARE_SERIAL(CModelData)
public:
    explicit CModelData(CMElement* parent = nullptr);

    // --- model files ----------------------------------------------------------------------
    /// Reads a model file (".xml" by its extension or content, else ".ntf") into this model.
    /// On success the model's former content is replaced and the file name and kind are set;
    /// on failure the model is left as it was and GetLastError names the file, line or element.
    /// `flags` is accepted for the callers' form and has no effect.
    bool ReadModelInfo(const QString& path, int flags = 0);
    /// Reads an XML model file; the same as ReadModelInfo for our own XML format.
    bool ReadVaoXmlModelInfo(const QString& path, bool flag = true);
    /// Writes the model file: XML when `xml`, else ".ntf" text. `versionStamp` goes into the
    /// file's header. Written through a temporary file; false with GetLastError on failure.
    bool ExportFor206(const QString& path, const QString& versionStamp, bool xml);
    /// The text of the last failure of a read or write.
    const QString& GetLastError() const { return m_lastError; }

    /// The file the model was read from (empty for a model built in memory).
    const QString& GetFileName() const { return m_fileName; }
    void SetFileName(const QString& path) { m_fileName = path; }
    /// ModelFileKind: 1 when read from an XML model file, else 0.
    int GetFileType() const { return m_fileType; }
    void SetFileType(int kind) { m_fileType = kind; }
    bool IsXmlModel() const { return m_fileType == 1; }
    /// The version text an XML model file carries.
    const QString& GetXmlVersion() const { return m_xmlVersion; }
    void SetXmlVersion(const QString& v) { m_xmlVersion = v; }

    // --- bands ----------------------------------------------------------------------------
    /// Domain type (COctaveManager: 0 third octave, 1 octave) and first and last band centres.
    void SetFreqInfo(int domainType, double firstFreq, double lastFreq);
    int GetFreqDomainType() const { return m_bands.GetDomainType(); }
    double GetStartFreq() const { return m_bands.GetStartFreq(); }
    double GetEndFreq() const { return m_bands.GetEndFreq(); }
    const COctaveManager& GetOctaveManager() const { return m_bands; }
    int GetFreqCount() const { return m_bands.GetFreqCount(); }
    double GetFreq(int i) const { return m_bands.GetFreq(i); }
    /// Centre frequencies of every band.
    std::vector<double> GetFreqList() const;

    // --- sets (with `create` a missing set is added) ----------------------------------------
    CModelSubsystemSet* GetSubsystemSet(int create = 0);
    CModelSubsystemSet* GetSubsystemSet() const;
    CModelJunctionSet* GetJunctionSet(int create = 0);
    CModelJunctionSet* GetJunctionSet() const;
    CModelMaterialSet* GetMaterialSet(int create = 0);
    CModelMaterialSet* GetMaterialSet() const;
    CModelXSectionSet* GetXSectionSet(int create = 0);
    CModelXSectionSet* GetXSectionSet() const;
    CModelFunctionSet* GetFunctionSet(int create = 0);
    CModelFunctionSet* GetFunctionSet() const;
    CNoiseControlTreatmentSet* GetNoiseControlTreatmentSet(int create = 0);
    CNoiseControlTreatmentSet* GetNoiseControlTreatmentSet() const;
    CModelLeakSet* GetLeakSet(int create = 0);
    CModelLeakSet* GetLeakSet() const;
    /// The drawn geometry (vertices and the facets of the faces); null when the model has none.
    CModelGeometry* GetGeometry(int create = 0);
    CModelGeometry* GetGeometry() const;

    // --- lookups by name (null when absent) ------------------------------------------------
    /// The shell or cavity of that name; a name carrying a wave mark ("-F", "-E", "-S", "-")
    /// that matches no subsystem as it is, is looked up again without the mark.
    /// The flags are accepted for the callers' form and have no effect.
    CModelSubsystem* GetSubsystem(const QString& name, int flag1 = 1, int flag2 = 0) const;
    CModelShell* GetShell(const QString& name) const;
    CModelCavity* GetCavity(const QString& name) const;
    CModelMaterial* GetMaterial(const QString& name, int flags = 0) const;
    CModelXSection* GetXSection(const QString& name, int flags = 0) const;
    CModelFunction* GetFunction(const QString& name) const;
    CNoiseControlTreatment* GetTreatment(const QString& name) const;
    /// Centre point of a subsystem in m; false when there is no such subsystem.
    bool GetCenter(const QString& subsystem, double& x, double& y, double& z) const;

    // --- topology ---------------------------------------------------------------------------
    /// The two cavities a shell separates (positive side first); both empty unless the shell's
    /// faces name exactly two different cavities. Returns whether two were found.
    bool FindConnectedCavities(const QString& shell, QString& cavity1, QString& cavity2) const;
    /// Which face of the panel looks at the cavity: 0 the positive (normal) side, 1 the
    /// negative side, -1 when it cannot tell. `signedDistance` is the distance of the cavity's
    /// centre from the panel's plane along the normal (0 when the geometry is missing).
    /// A cavity the panel's faces name answers from the topology; any other from the geometry.
    int GetFaceToCavity(const QString& panel, const QString& cavity, double& signedDistance) const;
    /// Two vectors of a shell: its centre point and its unit normal. False for no shell.
    bool GetNormalVec(const QString& shell, double center[3], double normal[3]) const;
    /// The panels between two cavities, in face-number order: the shell of each face whose sides
    /// are the two cavities (either way round), "Face %d" for such a face without a shell, then
    /// the user-defined junctions whose subsystems include both cavities.
    QStringList GetPlatesBetweenCavities(const QString& cavity1, const QString& cavity2) const;
    /// The faces of a cavity in face-number order.
    std::vector<CModelFace*> GetFacesOfCavity(const QString& cavity) const;

    /// The CAD models imported beside the model in its 3D window (the 3D model library's
    /// container record with every group's state); empty when none. Kept as the record so that
    /// the model holds no scene nodes and copies with its bytes.
    const QByteArray& GetCADRecord() const { return m_cadRecord; }
    void SetCADRecord(const QByteArray& record) { m_cadRecord = record; }

    /// Checks the whole model: names, references and physical values. Returns an empty text
    /// when the model is sound, else the first fault found.
    QString Validate() const;

    /// Content and settings of another model (a deep copy; the element's own parent is kept).
    void CopyFrom(const CModelData& other);
    /// True when both hold the same content (same archive bytes), file name and kind aside.
    bool IsEqualContent(const CModelData& other) const;

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    template <class T> T* FindSet() const;
    template <class T> T* FindOrCreateSet(int create);

    QString m_fileName;
    int m_fileType = 0;
    QString m_xmlVersion;
    COctaveManager m_bands;
    QByteArray m_cadRecord;
    QString m_lastError;
};
