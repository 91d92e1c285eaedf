/*
 * Holds a model as a tree of typed sets and answers questions about it by name. The sets are found
 * among the children by class at each call, so replacing the children needs no cached pointers to
 * be refreshed. Lookups go through the sets, and the topology methods build on those lookups by
 * comparing the cavity names on the two sides of each face. Reading a file and copying another
 * model both prepare a complete second model first, then empty this one and move the children
 * over.
 */
#include "modeldb/CModelData.h"

#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelFile.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelGeometry.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelLeak.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/CModelXSection.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "modeldb/ModelTypes.h"

#include <memory>

IMPLEMENT_SERIAL(CModelData, CMElement)

namespace {
// The newest layout Serialize writes. A field added to the archive needs a higher number here and
// a check on the schema when reading.
constexpr uint16_t kSchema = 2;
/// The first schema that carries the imported CAD record.
constexpr uint16_t kSchemaCAD = 2;

/// Moves every child of `from` to `to` (which has been emptied).
void MoveChildren(CMElement& from, CMElement& to)
{
    // Detaching with false keeps the child alive for its new parent. Each pass shortens the list
    // by one, so index 0 is the next child and the order is kept.
    while (from.GetChildCount() > 0) {
        CMElement* child = from.GetChild(0);
        from.DeleteChild(child, false);
        to.AddChild(child);
    }
}
} // namespace

CModelData::CModelData(CMElement* parent)
    : CMElement(QStringLiteral("Geometry Model"), parent, ModelType::ModelData)
{
}

// --- model files ------------------------------------------------------------------------------

bool CModelData::ReadModelInfo(const QString& path, int /*flags*/)
{
    // Read into a model of its own, so that a failure leaves this one untouched.
    CModelData fresh;
    QString error;
    if (!CModelFile::Read(path, fresh, &error)) {
        m_lastError = error;
        return false;
    }
    // Reached only after a complete read; from here on the former content is gone.
    RemoveAll();
    MoveChildren(fresh, *this);
    // The settings are members, not children, so they have to be carried over separately.
    m_bands = fresh.m_bands;
    m_xmlVersion = fresh.m_xmlVersion;
    m_fileType = fresh.m_fileType;
    m_fileName = path;
    m_lastError.clear();
    return true;
}

bool CModelData::ReadVaoXmlModelInfo(const QString& path, bool /*flag*/)
{
    return ReadModelInfo(path, 0);
}

bool CModelData::ExportFor206(const QString& path, const QString& versionStamp, bool xml)
{
    QString error;
    if (!CModelFile::Write(path, *this, versionStamp, xml, &error)) {
        m_lastError = error;
        return false;
    }
    m_lastError.clear();
    return true;
}

// --- bands ------------------------------------------------------------------------------------

void CModelData::SetFreqInfo(int domainType, double firstFreq, double lastFreq)
{
    m_bands.Set(domainType, firstFreq, lastFreq);
}

std::vector<double> CModelData::GetFreqList() const
{
    std::vector<double> out(size_t(m_bands.GetFreqCount()));
    for (int i = 0; i < m_bands.GetFreqCount(); ++i)
        out[size_t(i)] = m_bands.GetFreq(i);
    return out;
}

// --- sets -------------------------------------------------------------------------------------

template <class T>
T* CModelData::FindSet() const
{
    // Returns the first child of the class. A second set of the same class would not be seen by
    // the getters.
    for (CMElement* child : GetChildren())
        if (auto* set = DynamicDowncast<T>(child))
            return set;
    return nullptr;
}

template <class T>
T* CModelData::FindOrCreateSet(int create)
{
    T* set = FindSet<T>();
    // With create at 0 a missing set stays missing and the result is null, so callers without
    // create must check for it.
    if (!set && create)
        set = static_cast<T*>(AddChild(new T()));
    return set;
}

// The overloads with create default to 0, so a plain call on a non-const model does not add a set
// either. The const overloads have no means to add one.
CModelSubsystemSet* CModelData::GetSubsystemSet(int create) { return FindOrCreateSet<CModelSubsystemSet>(create); }
CModelSubsystemSet* CModelData::GetSubsystemSet() const { return FindSet<CModelSubsystemSet>(); }
CModelJunctionSet* CModelData::GetJunctionSet(int create) { return FindOrCreateSet<CModelJunctionSet>(create); }
CModelJunctionSet* CModelData::GetJunctionSet() const { return FindSet<CModelJunctionSet>(); }
CModelMaterialSet* CModelData::GetMaterialSet(int create) { return FindOrCreateSet<CModelMaterialSet>(create); }
CModelMaterialSet* CModelData::GetMaterialSet() const { return FindSet<CModelMaterialSet>(); }
CModelXSectionSet* CModelData::GetXSectionSet(int create) { return FindOrCreateSet<CModelXSectionSet>(create); }
CModelXSectionSet* CModelData::GetXSectionSet() const { return FindSet<CModelXSectionSet>(); }
CModelFunctionSet* CModelData::GetFunctionSet(int create) { return FindOrCreateSet<CModelFunctionSet>(create); }
CModelFunctionSet* CModelData::GetFunctionSet() const { return FindSet<CModelFunctionSet>(); }
CNoiseControlTreatmentSet* CModelData::GetNoiseControlTreatmentSet(int create)
{
    return FindOrCreateSet<CNoiseControlTreatmentSet>(create);
}
CNoiseControlTreatmentSet* CModelData::GetNoiseControlTreatmentSet() const { return FindSet<CNoiseControlTreatmentSet>(); }
CModelLeakSet* CModelData::GetLeakSet(int create) { return FindOrCreateSet<CModelLeakSet>(create); }
CModelLeakSet* CModelData::GetLeakSet() const { return FindSet<CModelLeakSet>(); }
CModelGeometry* CModelData::GetGeometry(int create) { return FindOrCreateSet<CModelGeometry>(create); }
CModelGeometry* CModelData::GetGeometry() const { return FindSet<CModelGeometry>(); }

// --- lookups ----------------------------------------------------------------------------------

CModelSubsystem* CModelData::GetSubsystem(const QString& name, int /*flag1*/, int /*flag2*/) const
{
    const CModelSubsystemSet* set = GetSubsystemSet();
    if (!set)
        return nullptr;
    // The name is tried as given first, so a subsystem whose real name ends like a wave mark is
    // still found.
    if (CModelSubsystem* s = set->GetSubsystem(name))
        return s;
    // Works on a copy, because RemoveWaveSign edits its argument. With no subsystem "Roof-F", the
    // second lookup asks for "Roof".
    QString bare = name;
    if (CGfxUtil::RemoveWaveSign(bare).isEmpty())
        return nullptr;
    return set->GetSubsystem(bare);
}

CModelShell* CModelData::GetShell(const QString& name) const
{
    // The name of a cavity gives null here, just as the name of a shell does in GetCavity.
    return DynamicDowncast<CModelShell>(GetSubsystem(name));
}

CModelCavity* CModelData::GetCavity(const QString& name) const
{
    return DynamicDowncast<CModelCavity>(GetSubsystem(name));
}

CModelMaterial* CModelData::GetMaterial(const QString& name, int /*flags*/) const
{
    const CModelMaterialSet* set = GetMaterialSet();
    return set ? set->GetMaterial(name) : nullptr;
}

CModelXSection* CModelData::GetXSection(const QString& name, int /*flags*/) const
{
    const CModelXSectionSet* set = GetXSectionSet();
    return set ? set->GetXSection(name) : nullptr;
}

CModelFunction* CModelData::GetFunction(const QString& name) const
{
    const CModelFunctionSet* set = GetFunctionSet();
    return set ? set->GetFunction(name) : nullptr;
}

CNoiseControlTreatment* CModelData::GetTreatment(const QString& name) const
{
    const CNoiseControlTreatmentSet* set = GetNoiseControlTreatmentSet();
    return set ? set->GetTreatment(name) : nullptr;
}

bool CModelData::GetCenter(const QString& subsystem, double& x, double& y, double& z) const
{
    const CModelSubsystem* s = GetSubsystem(subsystem);
    if (!s)
        return false;
    s->GetCenter(x, y, z);
    return true;
}

// --- topology ---------------------------------------------------------------------------------

bool CModelData::FindConnectedCavities(const QString& shellName, QString& cavity1, QString& cavity2) const
{
    // Cleared before any return, so a failure does not leave names from an earlier call.
    cavity1.clear();
    cavity2.clear();
    const CModelShell* shell = GetShell(shellName);
    if (!shell)
        return false;
    QStringList found;
    for (const CModelFace* f : shell->GetFaces()) {
        // Compared with the shell's own name and not the argument, which may carry a wave mark
        // that GetShell has looked past.
        if (f->GetShell() != shell->GetName())
            continue;
        // Gathers distinct names, the positive side of a face before its negative side. Faces with
        // A/B and B/A give two names; a further face touching C gives three, and the search then
        // fails.
        for (const QString& c : {f->GetCavityPositive(), f->GetCavityNegative()})
            if (!c.isEmpty() && !found.contains(c))
                found << c;
    }
    if (found.size() != 2)
        return false;
    cavity1 = found[0];
    cavity2 = found[1];
    return true;
}

int CModelData::GetFaceToCavity(const QString& panel, const QString& cavityName, double& signedDistance) const
{
    // Set first, so that the early return and a panel without a normal both report 0.
    signedDistance = 0.0;
    const CModelShell* shell = GetShell(panel);
    const CModelCavity* cavity = GetCavity(cavityName);
    if (!shell || !cavity)
        return -1;
    double n[3], p[3], c[3];
    shell->GetNormal(n[0], n[1], n[2]);
    shell->GetCenter(p[0], p[1], p[2]);
    cavity->GetCenter(c[0], c[1], c[2]);
    const bool hasNormal = n[0] != 0.0 || n[1] != 0.0 || n[2] != 0.0;
    // Projects the vector from panel centre to cavity centre onto the normal. Panel centre (0, 0,
    // 1), normal (0, 0, 1) and cavity centre (0, 0, 3) give 2, which is the positive side.
    if (hasNormal)
        signedDistance = (c[0] - p[0]) * n[0] + (c[1] - p[1]) * n[1] + (c[2] - p[2]) * n[2];
    // What the faces say wins over the sign of the distance, since the centre of an oddly shaped
    // cavity can lie on the other side of the panel's plane. The distance is still reported as
    // computed.
    for (const CModelFace* f : shell->GetFaces()) {
        if (f->GetShell() != shell->GetName())
            continue;
        if (f->GetCavityPositive() == cavity->GetName())
            return 0;
        if (f->GetCavityNegative() == cavity->GetName())
            return 1;
    }
    // Without a normal, or with the cavity's centre exactly in the plane, the geometry gives no
    // side.
    if (!hasNormal || signedDistance == 0.0)
        return -1;
    return signedDistance > 0.0 ? 0 : 1;
}

bool CModelData::GetNormalVec(const QString& shellName, double center[3], double normal[3]) const
{
    const CModelShell* shell = GetShell(shellName);
    // For an unknown shell the two arrays are left as the caller passed them.
    if (!shell)
        return false;
    shell->GetCenter(center[0], center[1], center[2]);
    shell->GetNormal(normal[0], normal[1], normal[2]);
    return true;
}

QStringList CModelData::GetPlatesBetweenCavities(const QString& cavity1, const QString& cavity2) const
{
    QStringList out;
    const CModelCavity* c1 = GetCavity(cavity1);
    const CModelCavity* c2 = GetCavity(cavity2);
    // Compares the objects found, not the texts, so two spellings that lead to the same cavity
    // also give an empty list.
    if (!c1 || !c2 || c1 == c2)
        return out;
    const QString& a = c1->GetName();
    const QString& b = c2->GetName();
    if (const CModelSubsystemSet* set = GetSubsystemSet()) {
        for (const CModelFace* f : set->GetFacesList()) {
            const bool between = (f->GetCavityPositive() == a && f->GetCavityNegative() == b)
                || (f->GetCavityPositive() == b && f->GetCavityNegative() == a);
            if (!between)
                continue;
            // An opening has no shell name to list, so its face number stands in. A shell with
            // several faces between the two cavities is listed once.
            const QString name = f->IsOpening() ? QStringLiteral("Face %1").arg(f->GetNumber()) : f->GetShell();
            if (!out.contains(name))
                out << name;
        }
    }
    if (const CModelJunctionSet* set = GetJunctionSet()) {
        for (int i = 0; i < set->GetJunctionCount(); ++i) {
            const CModelJunction* j = set->GetJunction(i);
            // Other kinds of junction are passed over even if they contain both cavities.
            if (DynamicDowncast<CModelUserDefinedJunction>(j) && j->Contains(a) && j->Contains(b))
                out << j->GetName();
        }
    }
    return out;
}

std::vector<CModelFace*> CModelData::GetFacesOfCavity(const QString& cavityName) const
{
    const CModelCavity* cavity = GetCavity(cavityName);
    // The pointers refer to the model's own faces; an unknown cavity gives an empty vector.
    return cavity ? cavity->GetFaces() : std::vector<CModelFace*>{};
}

// --- whole-model operations ----------------------------------------------------------------------

QString CModelData::Validate() const
{
    // Turns the model into records and builds a scratch model from them, so the checks are those
    // made when building from records. The scratch model is discarded.
    CModelData check;
    try {
        // Only CModelFile::Error becomes a returned text; other exceptions pass through to the
        // caller.
        CModelFile::Build(CModelFile::ToRecords(*this, QString()), QStringLiteral("model"), false, check);
    } catch (const CModelFile::Error& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

void CModelData::CopyFrom(const CModelData& other)
{
    if (&other == this)
        return;
    // The duplicate is made before anything is removed, so an exception while copying leaves this
    // model as it was. The unique_ptr then frees the duplicate after its children have moved out.
    std::unique_ptr<CObject> copy(DuplicateSerializable(other));
    auto* model = static_cast<CModelData*>(copy.get());
    RemoveAll();
    MoveChildren(*model, *this);
    m_fileName = model->m_fileName;
    m_fileType = model->m_fileType;
    m_xmlVersion = model->m_xmlVersion;
    m_bands = model->m_bands;
    m_cadRecord = model->m_cadRecord;
}

bool CModelData::IsEqualContent(const CModelData& other) const
{
    // Writes the compared content to a buffer in memory. Children are written in order, so two
    // models with equal sets in a different order count as different.
    auto content = [](const CModelData& m) {
        QByteArray buf;
        CArchive ar(CArchive::store, &buf);
        ar.SetFiniteOnly(false); // compared in memory, never a file
        ar << m.m_xmlVersion;
        // Serialize is one non-const method for both directions, hence the cast; here the archive
        // is storing.
        const_cast<COctaveManager&>(m.m_bands).Serialize(ar);
        ar.WriteCount(m.GetChildren().size());
        for (const CMElement* child : m.GetChildren())
            ar.WriteObject(child);
        return buf;
    };
    return content(*this) == content(other);
}

void CModelData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_fileName << int32_t(m_fileType) << m_xmlVersion;
        m_bands.Serialize(ar);
        // The length goes before the bytes, so that reading knows how much to take.
        ar.WriteCount(uint64_t(m_cadRecord.size()));
        ar.WriteBytes(m_cadRecord.constData(), size_t(m_cadRecord.size()));
        return;
    }
    const uint16_t schema = ar.ReadSchema(kSchema, "CModelData");
    // Reads into locals and assigns at the end, so an archive that fails midway does not leave
    // these members half replaced.
    QString fileName, xmlVersion;
    int32_t fileType = 0;
    ar >> fileName >> fileType >> xmlVersion;
    COctaveManager bands;
    bands.Serialize(ar);
    QByteArray cadRecord;
    // Schema 1 has no CAD record. Reading one there would consume bytes that belong to whatever
    // follows, so the record stays empty.
    if (schema >= kSchemaCAD) {
        cadRecord.resize(qsizetype(ar.ReadCount(1)));
        ar.ReadBytes(cadRecord.data(), size_t(cadRecord.size()));
    }
    m_cadRecord = cadRecord;
    m_fileName = fileName;
    m_fileType = fileType;
    m_xmlVersion = xmlVersion;
    m_bands = bands;
}

// Names the same eight classes that the set getters look for. A new kind of set needs an entry
// here as well as its getters.
CClassAllowList CModelData::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelSubsystemSet), RUNTIME_CLASS(CModelJunctionSet),
                           RUNTIME_CLASS(CModelMaterialSet),  RUNTIME_CLASS(CModelXSectionSet),
                           RUNTIME_CLASS(CModelFunctionSet),  RUNTIME_CLASS(CNoiseControlTreatmentSet),
                           RUNTIME_CLASS(CModelLeakSet),      RUNTIME_CLASS(CModelGeometry)};
}
