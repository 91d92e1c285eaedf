/*
 * Reads and changes plates, cavities, trims and CLF magnifications for an automation client,
 * finding the named item anew on each call. Plate members go through FindPlate, which gathers
 * shell, section, material and trim set from one name, and the plate setters test the lock before
 * they write. Plate values live both in the geometry model and in the trim set, so a change to the
 * model is followed by an update of the set. Magnification members bring both names to plain form
 * with MagPair, and MagObject then wraps the pair as a lookup by name instead of a stored function
 * pointer.
 */
#include "automation/CASEAModelDataAuto.h"

#include "automation/CRevoClfMagAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"

#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"

#include "automation/CAutoVariant.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

namespace {

/// What a plate name leads to in the geometry model; members are null when missing.
struct Plate {
    CModelShell* shell = nullptr;
    CModelXSection* xsection = nullptr;
    // Null as well when the section names a material that is not an isotropic solid, so a plate
    // can have a section here and still no material.
    CModelIsotropicSolid* material = nullptr;
    CZoTrimMapSet* trimSet = nullptr;
};

// Without a geometry model every member stays null, the trim set included, because the return
// comes before the trim database is asked. With a model, shell and trim set are looked up
// independently under the same name, so either can be present without the other. A composite
// section is represented by the material of its layer 0 alone; its other layers play no part in
// density or moduli here.
Plate FindPlate(const CASEAModelData* data, const QString& name)
{
    Plate p;
    CModelData* model = data->GetModelData(false);
    if (!model)
        return p;
    p.shell = model->GetShell(name);
    if (p.shell) {
        p.xsection = model->GetXSection(p.shell->GetXSection());
        QString material;
        if (auto* uniform = dynamic_cast<CModelUniformPlateXSection*>(p.xsection))
            material = uniform->GetMaterial();
        else if (auto* composite = dynamic_cast<CModelCompositPlateXSection*>(p.xsection))
            if (CModelLayer* layer = composite->GetLayer(0))
                material = layer->GetMaterial();
        if (!material.isEmpty())
            p.material = dynamic_cast<CModelIsotropicSolid*>(model->GetMaterial(material));
    }
    if (CZoTrimDatabase* db = data->GetTrimDatabase())
        p.trimSet = db->GetTrimSet(name);
    return p;
}

/// Poisson's ratio from E and G; 0 where G gives none.
double PoissonOf(const CModelIsotropicSolid* m)
{
    // With E = 2.6 and G = 1.0 this gives 2.6 * 0.5 / 1.0 - 1 = 0.3. The test for G = 0 keeps the
    // division from giving infinity.
    return m->GetShearModulus() != 0.0 ? m->GetYoungsModulus() * 0.5 / m->GetShearModulus() - 1.0 : 0.0;
}

/// A locked plate keeps its properties, whoever asks.
void CheckUnlocked(const Plate& p, const QString& member)
{
    // A plate without a trim set counts as unlocked. Setters call this after their lookups and
    // before their first write, so a refused change leaves model and trim set as they were.
    if (p.trimSet && p.trimSet->IsLocked())
        CRevoAutoArgs::ThrowText(QStringLiteral("_%1: ").arg(member) + CRevoAutoArgs::FormatText(7885));
}

/// Refreshes the plate's trim set from the model and gives the shell the set's mass.
void RefreshTrimSet(CASEAModelData* data, const Plate& p)
{
    // The set has to be updated first, since the mass handed to the shell below is read from the
    // updated set. The trim set must not be null; callers test it beforehand.
    data->UpdateTrimSetFromShell(p.trimSet);
    if (p.shell)
        p.shell->SetMass(p.trimSet->GetMass());
}

} // namespace

const CAutoClass& CASEAModelDataAuto::AutoClass()
{
    using D = CASEAModelDataAuto;
    // Built once, on the first call, and shared by all objects of the class. Naming the SEA data
    // set's class as base is what lets this table continue that one.
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("CASEAModelData"), &CSEAModelDataAuto::AutoClass());
        // The order of the entries is the member numbering given at the right, so a new member
        // belongs at the end; one put in between would shift the numbers after it.
        c.GetPut(QStringLiteral("AllowNegativeSEAParams"), &D::GetAllowNegativeSEAParams,
                 &D::SetAllowNegativeSEAParams)                                    // 1
            .Get(QStringLiteral("CavityIDlfData"), &D::CavityIDlfData)             // 2
            .ReadMethod(QStringLiteral("GetPlateDensity"), &D::GetPlateDensity)    // 3
            .WriteMethod(QStringLiteral("SetPlateDensity"), &D::SetPlateDensity)   // 4
            .ReadMethod(QStringLiteral("GetPlateMass"), &D::GetPlateMass)          // 5
            .ReadMethod(QStringLiteral("GetCavityVolume"), &D::GetCavityVolume)    // 6
            .WriteMethod(QStringLiteral("SetCavityVolume"), &D::SetCavityVolume)   // 7
            .ReadMethod(QStringLiteral("GetCavityDensity"), &D::GetCavityDensity)  // 8
            .WriteMethod(QStringLiteral("SetCavityDensity"), &D::SetCavityDensity) // 9
            .WriteMethod(QStringLiteral("AddClfMagData"), &D::AddClfMagData)       // 10
            .WriteMethod(QStringLiteral("ClearClfMagData"), &D::ClearClfMagData)   // 11
            .ReadMethod(QStringLiteral("GetClfMagData"), &D::GetClfMagData)        // 12
            .Get(QStringLiteral("TrimDatabase"), &D::TrimDatabase)                 // 13
            .ReadMethod(QStringLiteral("GetPlateThickness"), &D::GetPlateThickness)    // 14
            .WriteMethod(QStringLiteral("SetPlateThickness"), &D::SetPlateThickness)    // 15
            .ReadMethod(QStringLiteral("GetPlateYoungsModulus1"), &D::GetPlateYoungsModulus1) // 16
            .WriteMethod(QStringLiteral("SetPlateYoungsModulus1"), &D::SetPlateYoungsModulus1) // 17
            .ReadMethod(QStringLiteral("GetPlateYoungsModulus2"), &D::GetPlateYoungsModulus2) // 18
            .WriteMethod(QStringLiteral("SetPlateYoungsModulus2"), &D::SetPlateYoungsModulus2) // 19
            .ReadMethod(QStringLiteral("GetPlateXSectionName"), &D::GetPlateXSectionName) // 20
            .WriteMethod(QStringLiteral("UpdateShellMass"), &D::UpdateShellMass)   // 21
            .ReadMethod(QStringLiteral("GetPlatePoissonsRatio"), &D::GetPlatePoissonsRatio) // 22
            .WriteMethod(QStringLiteral("SetPlatePoissonsRatio"), &D::SetPlatePoissonsRatio) // 23
            .WriteMethod(QStringLiteral("AddTrim"), &D::AddTrim);                  // 24
        return c;
    }();
    return cls;
}

CASEAModelDataAuto::CASEAModelDataAuto(CRevoDocAuto* owner, CASEAModelData* data)
    : CSEAModelDataAuto(owner, data), m_alive(std::make_shared<bool>(true))
{
}

// The flag is shared with the magnification objects made by MagObject, which can outlive this
// object; setting it to false tells them that their source is gone.
CASEAModelDataAuto::~CASEAModelDataAuto()
{
    *m_alive = false;
}

CASEAModelData* CASEAModelDataAuto::ASEAData() const
{
    // The members reach the data set through here, so a data set that is not an analytical one
    // raises code 4 in one place and the callers need no null test of their own.
    CASEAModelData* data = Data()->AsASEAData();
    if (!data)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return data;
}

// --- 1 to 9 --------------------------------------------------------------------------------------

// The flag belongs to the data set: a client's next object of the same data set sees it, and the
// recalculation reads it there.
bool CASEAModelDataAuto::GetAllowNegativeSEAParams() const { return ASEAData()->GetAllowNegativeSEAParams(); }
void CASEAModelDataAuto::SetAllowNegativeSEAParams(bool allow) { ASEAData()->SetAllowNegativeSEAParams(allow); }

CAutoObject* CASEAModelDataAuto::CavityIDlfData(const QString& cavity)
{
    return Hand(ASEAData()->FindCavityFunc(cavity));
}

double CASEAModelDataAuto::GetPlateDensity(const QString& plate)
{
    const Plate p = FindPlate(ASEAData(), plate);
    // A plate that is unknown, or whose material is no isotropic solid, reads as 0 and raises
    // nothing.
    return p.material ? p.material->GetDensity() : 0.0;
}

bool CASEAModelDataAuto::SetPlateDensity(const QString& plate, double value)
{
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // values.
    if (!(value > 0.0))
        return false;
    CASEAModelData* data = ASEAData();
    const Plate p = FindPlate(data, plate);
    if (!p.shell || !p.material || !p.trimSet)
        return false;
    CheckUnlocked(p, QStringLiteral("SetPlateDensity"));
    // The value goes to the material, which is found by name, and not to the plate itself: another
    // plate whose section names the same material reads the new density too. The refresh below
    // covers only the trim set of the plate named in the call.
    p.material->SetDensity(value);
    RefreshTrimSet(data, p);
    return true;
}

double CASEAModelDataAuto::GetPlateMass(const QString& plate)
{
    const Plate p = FindPlate(ASEAData(), plate);
    // This is the mass stored in the shell, not one worked out here. It follows the trim set when
    // a setter runs RefreshTrimSet or the client calls UpdateShellMass.
    return p.shell ? p.shell->GetMass() : 0.0;
}

double CASEAModelDataAuto::GetCavityVolume(const QString& cavity)
{
    CModelData* model = ASEAData()->GetModelData(false);
    CModelCavity* c = model ? model->GetCavity(cavity) : nullptr;
    return c ? c->GetVolume() : 0.0;
}

bool CASEAModelDataAuto::SetCavityVolume(const QString& cavity, double value)
{
    CModelData* model = ASEAData()->GetModelData(false);
    CModelCavity* c = model ? model->GetCavity(cavity) : nullptr;
    // An unknown cavity and a value that is zero, negative or NaN are answered alike, with false
    // and no change.
    if (!(value > 0.0) || !c)
        return false;
    c->SetVolume(value);
    return true;
}

double CASEAModelDataAuto::GetCavityDensity(const QString& cavity)
{
    CModelData* model = ASEAData()->GetModelData(false);
    CModelCavity* c = model ? model->GetCavity(cavity) : nullptr;
    // The cavity holds only the name of its fluid, so the density takes a second lookup among the
    // materials. A cavity that was found implies a model, which is why the model needs no further
    // test here.
    auto* fluid = c ? dynamic_cast<CModelFluid*>(model->GetMaterial(c->GetFluid())) : nullptr;
    return fluid ? fluid->GetDensity() : 0.0;
}

bool CASEAModelDataAuto::SetCavityDensity(const QString& cavity, double value)
{
    CASEAModelData* data = ASEAData();
    CModelData* model = data->GetModelData(false);
    CModelCavity* c = model ? model->GetCavity(cavity) : nullptr;
    auto* fluid = c ? dynamic_cast<CModelFluid*>(model->GetMaterial(c->GetFluid())) : nullptr;
    if (!fluid)
        return false;
    // The density belongs to the fluid material, so it also changes for other cavities that name
    // the same fluid. It is stored before the trim database is looked for; the false below then
    // means that there were no trim maps to mark.
    fluid->SetDensity(value);
    CZoTrimDatabase* db = data->GetTrimDatabase();
    if (!db)
        return false;
    // The trim maps hold no fluid of their own: those facing the cavity are marked for the
    // next calculation, which reads the fluid from the model.
    for (int i = 0; i < db->GetTrimSetCount(); ++i)
        if (CZoTrimMapSet* set = db->GetTrimSet(i))
            for (int face = 0; face < 2; ++face)
                if (CZoTrimMap* map = set->GetTrimMap(face); map && map->GetCavity() == cavity)
                    map->SetModifiedFlag(1);
    return true;
}

// --- CLF magnification ---------------------------------------------------------------------------

void CASEAModelDataAuto::MagPair(const QString& subsystem1, const QString& subsystem2, QString& name1,
                                 QString& name2) const
{
    // The lookups use the table of plain names, so the wave marks have to be removed before
    // GetIndex is asked. The error carries 1 or 2, the position of the name that was not found.
    const CZoSubsystemTable& plain = ASEAData()->GetConnectionTable();
    name1 = subsystem1;
    name2 = subsystem2;
    CGfxUtil::RemoveWaveSign(name1);
    CGfxUtil::RemoveWaveSign(name2);
    if (plain.GetIndex(name1) < 0)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 1);
    if (plain.GetIndex(name2) < 0)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
}

CAutoObject* CASEAModelDataAuto::MagObject(const QString& name1, const QString& name2)
{
    // Data set and owner are copied into locals for the lambda, which thus captures no pointer to
    // this object and can run without it.
    CASEAModelData* data = ASEAData();
    CRevoDocAuto* owner = Owner();
    // The function lives in the data set's magnifications, not in the tree: it is found anew
    // on every call and is gone with its pair, the data set or this object.
    const quint64 life = data->GetLifeId();
    return new CRevoClfMagAuto(
        m_alive,
        [owner, data, life, name1, name2]() -> CMElement* {
            // This test has to come before the data pointer is used, as the data set may have been
            // deleted since. The life id goes with the address so that a newer data set placed at
            // the same address is not taken for the old one.
            if (!owner || !owner->IsLiveElement(data, life))
                return nullptr;
            return data->GetClfMagData().GetFunction(name1, name2);
        },
        name1, name2);
}

CAutoObject* CASEAModelDataAuto::AddClfMagData(const QString& subsystem1, const QString& subsystem2)
{
    QString name1, name2;
    MagPair(subsystem1, subsystem2, name1, name2);
    CClfMagData& mag = ASEAData()->GetClfMagData();
    try {
        // A negative index means that no pair was added, and the client gets null instead of an
        // error.
        const int index = mag.AddPair(name1, name2);
        if (index < 0)
            return nullptr;
        // The names are read back from the pair and not taken from the arguments, so later lookups
        // by name use exactly what the pair holds.
        return MagObject(mag.GetName1(index), mag.GetName2(index));
    } catch (const CClfMagDispatchError& e) {
        // The model's own exception must not reach the client as it is: its code and argument
        // position are carried over into an automation error.
        CRevoAutoArgs::Throw(e.m_code, RevoAutoStr::ArgOutOfRange, e.m_argument);
    }
}

void CASEAModelDataAuto::ClearClfMagData()
{
    ASEAData()->GetClfMagData().RemoveAll();
}

CAutoObject* CASEAModelDataAuto::GetClfMagData(const QString& subsystem1, const QString& subsystem2)
{
    QString name1, name2;
    MagPair(subsystem1, subsystem2, name1, name2);
    const CClfMagData& mag = ASEAData()->GetClfMagData();
    const int index = mag.FindPair(name1, name2);
    // Nothing is created here, unlike in AddClfMagData. A pair can be present without a function,
    // and that also gives null.
    if (index < 0 || !mag.GetFunctionAt(index))
        return nullptr;
    return MagObject(mag.GetName1(index), mag.GetName2(index));
}

CAutoObject* CASEAModelDataAuto::TrimDatabase()
{
    return Hand(ASEAData()->GetTrimDatabase());
}

// --- plate thickness and modulus -----------------------------------------------------------------

double CASEAModelDataAuto::GetPlateThickness(const QString& plate)
{
    // An unknown plate leaves the section null; both casts then give null and the result is 0. For
    // a composite section the thickness is that of layer 0, not the sum of the layers.
    const Plate p = FindPlate(ASEAData(), plate);
    if (auto* uniform = dynamic_cast<CModelUniformPlateXSection*>(p.xsection))
        return uniform->GetThickness();
    if (auto* composite = dynamic_cast<CModelCompositPlateXSection*>(p.xsection))
        if (CModelLayer* layer = composite->GetLayer(0))
            return layer->GetThickness();
    return 0.0;
}

bool CASEAModelDataAuto::SetPlateThickness(const QString& plate, double value)
{
    if (!(value > 0.0))
        return false;
    CASEAModelData* data = ASEAData();
    const Plate p = FindPlate(data, plate);
    auto* uniform = dynamic_cast<CModelUniformPlateXSection*>(p.xsection);
    auto* composite = dynamic_cast<CModelCompositPlateXSection*>(p.xsection);
    CModelLayer* layer = composite ? composite->GetLayer(0) : nullptr;
    // A trim set is not required up to this point: the section alone decides whether there is a
    // thickness to write.
    if (!uniform && !layer)
        return false;
    CheckUnlocked(p, QStringLiteral("SetPlateThickness"));
    if (uniform)
        uniform->SetThickness(value);
    else
        layer->SetThickness(value);
    // The section already has its new thickness here. False tells the client that no trim set was
    // there to take it over, so the shell's mass was not renewed either.
    if (!p.trimSet)
        return false;
    RefreshTrimSet(data, p);
    return true;
}

double CASEAModelDataAuto::GetPlateYoungsModulus1(const QString& plate, const QVariant& band)
{
    // -1 stands for no band. A missing argument and a negative band are therefore treated alike:
    // both mean the material's single modulus.
    int b = -1;
    if (!CAutoVariant::IsEmpty(band)) {
        QVariant converted;
        if (CAutoVariant::ChangeType(band, VT_I4, &converted) != S_OK)
            CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
        b = converted.toInt();
    }
    const Plate p = FindPlate(ASEAData(), plate);
    if (b < 0)
        return p.material ? p.material->GetYoungsModulus() : 0.0;
    // With a band the modulus comes from the trim set's spectrum, not from the material, so the
    // two forms of the call can give different values for one plate.
    const CZoFunc* e = p.trimSet ? p.trimSet->GetEFunc() : nullptr;
    if (!e)
        return 0.0;
    if (b >= e->GetDataCount())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 3);
    return e->DataValue(b);
}

bool CASEAModelDataAuto::SetPlateYoungsModulus1(const QString& plate, double value, const QVariant& band)
{
    int b = -1;
    if (!CAutoVariant::IsEmpty(band)) {
        QVariant converted;
        if (CAutoVariant::ChangeType(band, VT_I4, &converted) != S_OK)
            CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 3);
        b = converted.toInt();
    }
    CASEAModelData* data = ASEAData();
    const Plate p = FindPlate(data, plate);
    // Both forms need the trim set: the band form writes into its spectrum, the other one
    // refreshes it after the material has changed.
    if (!p.trimSet)
        return false;
    if (b >= 0) {
        CZoFunc* e = p.trimSet->GetEFunc();
        if (!e)
            return false;
        if (b >= e->GetDataCount())
            CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 3);
        CheckUnlocked(p, QStringLiteral("SetPlateYoungsModulus1"));
        // Only this one value of the spectrum changes. Material and shell mass are left alone, and
        // no refresh from the model follows.
        e->DataValue(b) = value;
        return true;
    }
    if (!p.shell || !p.material)
        return false;
    CheckUnlocked(p, QStringLiteral("SetPlateYoungsModulus1"));
    // Poisson's ratio stays: G follows E.
    const bool hasG = p.material->GetShearModulus() != 0.0;
    // Poisson's ratio must be taken before the new E is stored, or it would be worked out from the
    // new E and the old G. With E = 2.6 and G = 1.0 it is 0.3; a new E of 5.2 then gives G = 5.2 *
    // 0.5 / 1.3 = 2.0, which is 0.3 again.
    const double nu = PoissonOf(p.material);
    p.material->SetYoungsModulus(value);
    // A G of 0 stays 0, as there is no ratio to keep. An old E of 0 with a G gives a ratio of -1,
    // where the division would be by zero, so G is left as it is.
    if (hasG && nu + 1.0 != 0.0)
        p.material->SetShearModulus(value * 0.5 / (nu + 1.0));
    RefreshTrimSet(data, p);
    return true;
}

QVariant CASEAModelDataAuto::GetPlateYoungsModulus2(const QString& plate)
{
    const Plate p = FindPlate(ASEAData(), plate);
    // Here an unknown plate is an error, while a trim set without a spectrum gives an empty array.
    if (!p.trimSet)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 1);
    QList<double> out;
    if (const CZoFunc* e = p.trimSet->GetEFunc())
        for (int b = 0; b < e->GetDataCount(); ++b)
            out.append(e->DataValue(b));
    return QVariant::fromValue(out);
}

void CASEAModelDataAuto::SetPlateYoungsModulus2(const QString& plate, const QVariant& values)
{
    if (CAutoVariant::IsEmpty(values))
        CRevoAutoArgs::Throw(11, RevoAutoStr::ArgMissing, 2);
    // The type has to match exactly; an array of another element type is refused and not
    // converted.
    if (CAutoVariant::VarTypeOf(values) != (VT_ARRAY | VT_R8))
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 2);
    const QList<double> v = values.value<QList<double>>();
    const Plate p = FindPlate(ASEAData(), plate);
    if (!p.trimSet)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 1);
    CZoFunc* e = p.trimSet->GetEFunc();
    const int count = e ? e->GetDataCount() : 0;
    // Arrays on the wire start at 0: the upper bound is the last element.
    const int upper = int(v.size()) - 1;
    // A shorter array is allowed and changes only the first bands. With 10 bands, 3 values give
    // upper = 2 and write bands 0 to 2, while 11 values give upper = 10 and are refused. An empty
    // array has upper = -1 and is refused too.
    if (count <= 0 || upper < 0 || upper >= count)
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
    CheckUnlocked(p, QStringLiteral("SetPlateYoungsModulus2"));
    for (int b = 0; b <= upper; ++b)
        e->DataValue(b) = v[b];
}

QString CASEAModelDataAuto::GetPlateXSectionName(const QString& plate)
{
    const Plate p = FindPlate(ASEAData(), plate);
    return p.shell ? p.shell->GetXSection() : QString();
}

void CASEAModelDataAuto::UpdateShellMass()
{
    // Masses go from the trim sets to the shells of the whole model, where RefreshTrimSet serves
    // one plate. Without a geometry model the call does nothing.
    CASEAModelData* data = ASEAData();
    if (CModelData* model = data->GetModelData(false))
        data->CopyTrimMassToShells(model);
}

double CASEAModelDataAuto::GetPlatePoissonsRatio(const QString& plate)
{
    const Plate p = FindPlate(ASEAData(), plate);
    // 0 can mean no such plate, no isotropic material or a G of 0; a client cannot tell these
    // apart.
    return p.material ? PoissonOf(p.material) : 0.0;
}

bool CASEAModelDataAuto::SetPlatePoissonsRatio(const QString& plate, double value)
{
    if (!(value > 0.0))
        return false;
    CASEAModelData* data = ASEAData();
    const Plate p = FindPlate(data, plate);
    if (!p.shell || !p.material || !p.trimSet)
        return false;
    CheckUnlocked(p, QStringLiteral("SetPlatePoissonsRatio"));
    // Only G is stored, since the ratio is always derived from E and G. With E = 2.6 and a value
    // of 0.3, G becomes 2.6 * 0.5 / 1.3 = 1.0, from which PoissonOf gives 0.3 back. As the value
    // is above 0, the divisor is above 1.
    p.material->SetShearModulus(p.material->GetYoungsModulus() * 0.5 / (value + 1.0));
    // Only the trim set is brought up to date; unlike after a change of density, the shell's mass
    // is not written.
    data->UpdateTrimSetFromShell(p.trimSet);
    return true;
}

int CASEAModelDataAuto::AddTrim(const QString& trimSet, double area)
{
    CASEAModelData* data = ASEAData();
    CModelData* model = data->GetModelData(true);
    CZoTrimDatabase* db = data->GetTrimDatabase();
    CZoTrimMapSet* set = db ? db->GetTrimSet(trimSet) : nullptr;
    if (!set)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 1);
    // Stays -1 when the set has a map on neither face.
    int k = -1;
    for (int face = 0; face < 2; ++face) {
        CZoTrimMap* map = set->GetTrimMap(face);
        if (!map)
            continue;
        // Each face gets a trim object of its own, so the two can be changed separately later.
        auto* trim = new CZoTrim;
        // The trim takes the set's plate loss-factor spectrum, the one a trim carries.
        trim->CopyFunc(set->GetEp());
        // The index within this map is needed by the calls below, so the trim has to be added
        // before its base plate and area are set. Without a geometry model the base plate step is
        // left out and the area is still set.
        k = map->AddTrim(trim);
        if (model)
            map->SetBasePlateProps(k, *model, set->GetName());
        map->SetAppliedArea(k, area);
    }
    // When both faces have a map, this is the index in the map of face 1, the last one handled.
    return k;
}
