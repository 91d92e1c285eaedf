/*
 * Edits the layers of a trim, and of an optional partner trim in step with it, on copies that OnOK
 * assigns back to the originals. ShowLayer and ChooseMaterial fill the field texts and the layer
 * type; ReadLayer turns them into a checked layer, which Add appends and Apply puts over an
 * existing one. Which fields count depends on the layer type and on the database's calculation
 * method. The originals may disappear while the copies are being edited, so Undo and OnOK fetch
 * them anew through Trim and Partner instead of relying on the pointers given at the start.
 */
#include "modify/CDlgModifyLayer.h"

#include "modify/CFuncTableEdit.h"

#include "modify/CTrimEditSession.h"
#include "modify/RevoModifyStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "gfx/CNumberText.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelMaterial.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimEng.h"
#include "trim/CZoTrimGap.h"
#include "trim/CZoTrimMap.h"

namespace {
using UI = IRevoUserInteraction;
using ENumber = CTrimEditSession::ENumber;

void Warn(int id, const QStringList& args = {})
{
    RevoContext().UserInteraction().ShowMessage(RevoModifyText(id, args), UI::kOk | UI::kIconWarning);
}

// The moduli and characteristic lengths keep their three significant digits; e-notation only
// where the magnitude needs it (a steel plate's modulus, a fibre's micrometre lengths).
QString Sci(double v)
{
    return CNumberText::Significant(v, 3);
}

QString Num(double v)
{
    return QString::number(v, 'g', 6);
}

// Compares addresses only and never reads through `trim`, so it can also be asked about a pointer
// whose object may already be deleted. Trims and trim gaps are held in separate lists, and both
// are searched.
bool MapHolds(const CZoTrimMap& map, const CZoTrim* trim)
{
    for (int i = 0; i < map.GetTrimCount(); ++i)
        if (map.GetTrim(i) == trim)
            return true;
    for (int i = 0; i < map.GetTrimGapCount(); ++i)
        if (map.GetTrimGap(i) == trim)
            return true;
    return false;
}

/// The trim map below `root` that holds `trim`; null when none does.
CZoTrimMap* MapOf(const CMElement* root, const CZoTrim* trim)
{
    if (!root || !trim)
        return nullptr;
    // Depth first: a child map that does not hold the trim is still searched for maps below it.
    // The root itself is not tested.
    for (CMElement* child : root->GetChildren()) {
        if (auto* map = dynamic_cast<CZoTrimMap*>(child); map && MapHolds(*map, trim))
            return map;
        if (CZoTrimMap* found = MapOf(child, trim))
            return found;
    }
    return nullptr;
}

} // namespace

CDlgModifyLayer::CDlgModifyLayer(CModelData* model, CZoTrimDatabase* database, const QString& cavity,
                                 const QString& shell, CZoTrim* trim, CZoTrim* partner)
    : m_model(model)
    , m_database(database)
    , m_cavity(cavity)
    , m_shell(shell)
    , m_trim(trim)
    , m_partner(partner)
    , m_trimMap(MapOf(database, trim))
    , m_partnerMap(MapOf(database, partner))
    , m_copy(std::make_unique<CZoTrim>(trim ? *trim : CZoTrim()))
    , m_partnerCopy(partner ? std::make_unique<CZoTrim>(*partner) : nullptr)
{
    // These flags record what was there at the start. Later a null pointer alone could not tell a
    // map, model or database that has gone from one that was never given.
    m_trimInMap = m_trimMap.Get() != nullptr;
    m_partnerInMap = m_partnerMap.Get() != nullptr;
    m_hadModel = model != nullptr;
    m_hadDatabase = database != nullptr;
    // m_copy exists even without a trim, as a default one, so the methods here use it without a
    // null check.
    m_functionTrim = !m_copy->IsLayered();
    m_tDist = CZoTrimEng::TDistCheck(*m_copy, m_database && m_database->DoAutoUnpeak());
    // Each field gets a text up front, so the fields read as zero when the trim has no layer to
    // show.
    for (int field : Fields())
        m_text[field] = QStringLiteral("0");
    if (m_copy->GetLayerCount() > 0)
        ShowLayer(0);
}

CDlgModifyLayer::~CDlgModifyLayer() = default;

// The same notice is set on all four pointers, since losing any one of them can make IsTargetAlive
// false.
void CDlgModifyLayer::SetGone(const std::function<void()>& gone)
{
    m_model.SetNotice(gone);
    m_database.SetNotice(gone);
    m_trimMap.SetNotice(gone);
    m_partnerMap.SetNotice(gone);
}

// Something that was null at the start does not count as lost. With no partner, for example, the
// last condition holds at once.
bool CDlgModifyLayer::IsTargetAlive() const
{
    return (!m_hadModel || m_model) && (!m_hadDatabase || m_database) && (!m_trim || Trim())
           && (!m_partner || Partner());
}

// Gives the trim back only while it can still be used. A trim found in a map at the start must
// still be in that map; for one outside the maps, the database, if there was one, must still
// exist.
CZoTrim* CDlgModifyLayer::Held(CZoTrim* trim, const CMElementPtr<CZoTrimMap>& map, bool inMap) const
{
    if (!trim)
        return nullptr;
    if (!inMap) // not one of the database's: the caller keeps it
        return m_hadDatabase && !m_database ? nullptr : trim;
    CZoTrimMap* holder = map.Get();
    // The map may outlive the trim, so a live map is not enough: the trim's address must still be
    // in its lists.
    return holder && MapHolds(*holder, trim) ? trim : nullptr;
}

int CDlgModifyLayer::TypeIndexOfCode(int code)
{
    switch (code) {
    case CZoTrimLayer::fibre: return kFibre;
    case CZoTrimLayer::foam: return kFoam;
    case CZoTrimLayer::plate: return kPlate;
    case CZoTrimLayer::gap: return kGap;
    default: return kNoType;
    }
}

// The inverse of TypeIndexOfCode. The -1 for an index without a type is what GetMaterials tests
// for before it compares kinds.
int CDlgModifyLayer::CodeOfTypeIndex(int index)
{
    switch (index) {
    case kFibre: return CZoTrimLayer::fibre;
    case kFoam: return CZoTrimLayer::foam;
    case kPlate: return CZoTrimLayer::plate;
    case kGap: return CZoTrimLayer::gap;
    default: return -1;
    }
}

QString CDlgModifyLayer::TypeName(int code)
{
    switch (code) {
    case CZoTrimLayer::fibre: return QStringLiteral("Fiber");
    case CZoTrimLayer::foam: return QStringLiteral("Foam");
    case CZoTrimLayer::plate: return QStringLiteral("Plate");
    case CZoTrimLayer::gap: return QStringLiteral("Gap");
    default: return QStringLiteral("!!Unsupported!!");
    }
}

const std::vector<int>& CDlgModifyLayer::Fields()
{
    static const std::vector<int> fields{kThickness, kDensity,  kYoung,   kShear,         kFlowRes,       kLossFactor,
                                         kPorosity,  kTortuosity, kPoisson, kViscousLength, kThermalLength, kLossFactorMass};
    return fields;
}

QString CDlgModifyLayer::FieldName(int field)
{
    switch (field) {
    case kThickness: return QStringLiteral("Thickness (mm)");
    case kDensity: return QStringLiteral("Density (kg/m^3)");
    case kYoung: return QStringLiteral("Young's modulus (Pa)");
    case kShear: return QStringLiteral("Shear modulus (Pa)");
    case kFlowRes: return QStringLiteral("Flow resistivity (N s/m^4)");
    case kLossFactor: return QStringLiteral("Loss factor");
    case kPorosity: return QStringLiteral("Porosity");
    case kTortuosity: return QStringLiteral("Tortuosity");
    case kPoisson: return QStringLiteral("Poisson's ratio");
    case kViscousLength: return QStringLiteral("Viscous characteristic length (m)");
    case kThermalLength: return QStringLiteral("Thermal characteristic length (m)");
    case kLossFactorMass: return QStringLiteral("Loss factor for mass");
    default: return QString();
    }
}

// ReadLayer uses this rule as well as the display, so a field hidden here is not parsed and counts
// as 0. Changing a case therefore also changes which values a layer is built from.
bool CDlgModifyLayer::IsFieldVisible(int field, int typeIndex, int method)
{
    if (field == kThickness)
        return true;
    const bool m0 = method == 0;
    switch (typeIndex) {
    case kFibre:
        // Method 0 needs four more fibre properties: a fibre shows thickness, density and flow
        // resistivity with another method, and seven fields with method 0.
        return field == kDensity || field == kFlowRes
            || (m0 && (field == kPorosity || field == kTortuosity || field == kViscousLength || field == kThermalLength));
    case kFoam:
        // A foam has every field, except that the two characteristic lengths appear with method 0
        // only.
        return field != kViscousLength && field != kThermalLength ? true : m0;
    case kPlate:
        return field == kDensity || field == kYoung || field == kShear || field == kLossFactor || field == kPoisson
            || field == kLossFactorMass;
    case kGap:
        return field == kDensity || field == kFlowRes;
    default:
        return false;
    }
}

int CDlgModifyLayer::GetMethod() const
{
    // Without a database the method is 1, which leaves out the additional fields of method 0.
    return m_database ? m_database->GetTrimCalcMethod() : 1;
}

bool CDlgModifyLayer::IsTDistEnabled() const
{
    // FindDoubleLayer gives a layer index, so 0 is a hit and only a negative result means there is
    // none.
    return CZoTrimEng::FindDoubleLayer(*m_copy) >= 0;
}

std::vector<CDlgModifyLayer::GridRow> CDlgModifyLayer::GetGridRows() const
{
    std::vector<GridRow> rows;
    for (int i = 0; i < m_copy->GetLayerCount(); ++i) {
        const CZoTrimLayer* layer = m_copy->GetLayer(i);
        GridRow row;
        // Rows are numbered from 1 while the layer indices start at 0: row "1" is layer 0.
        row.number = QString::number(i + 1);
        row.locked = m_database && m_database->GetTrimPartsList().IsLockedLayer(*layer);
        row.type = row.locked ? QStringLiteral("Locked") : TypeName(layer->GetType());
        row.thickness = QString::asprintf("%g", layer->m_dThickness * 1000.0);
        rows.push_back(row);
    }
    return rows;
}

// Thickness is the one value converted, from metres to millimetres: 0.0254 becomes "25.4".
// ReadLayer and ChooseMaterial apply the factor 0.001 on the way back.
void CDlgModifyLayer::SetTexts(const CZoTrimLayer& l)
{
    m_text[kThickness] = Num(l.m_dThickness * 1000.0);
    m_text[kDensity] = Num(l.m_dDensity);
    m_text[kYoung] = Sci(l.m_dE);
    m_text[kShear] = Sci(l.m_dG);
    m_text[kFlowRes] = Num(l.m_dFlowRes);
    m_text[kLossFactor] = Num(l.m_dEta);
    m_text[kPorosity] = Num(l.m_dPorosity);
    m_text[kTortuosity] = Num(l.m_dTortuosity);
    m_text[kPoisson] = Num(l.m_dPoisson);
    m_text[kViscousLength] = Sci(l.m_dVCL);
    m_text[kThermalLength] = Sci(l.m_dTCL);
    m_text[kLossFactorMass] = Num(l.m_dEtaMass);
}

bool CDlgModifyLayer::ShowLayer(int index)
{
    const CZoTrimLayer* layer = m_copy->GetLayer(index);
    if (!layer)
        return false;
    // Kept for the caller until the next successful ShowLayer; a failed call leaves the flag, the
    // texts and the type as they were.
    m_shownLocked = m_database && m_database->GetTrimPartsList().IsLockedLayer(*layer);
    if (m_shownLocked) {
        // A locked part is not read out: its thickness and identity only.
        CZoTrimLayer shown;
        shown.m_dThickness = layer->m_dThickness;
        SetTexts(shown);
        m_layerText = QStringLiteral("%1;%2").arg(layer->GetNameLine(0), layer->GetNameLine(1));
        // With no type set, ReadLayer refuses the fields, so Add cannot make a new layer out of a
        // locked one's display until a type is chosen.
        m_typeIndex = kNoType;
        return true;
    }
    SetTexts(*layer);
    m_layerText = QString(layer->GetName()).replace(QLatin1Char('\n'), QLatin1Char(';'));
    m_typeIndex = TypeIndexOfCode(layer->GetType());
    return true;
}

QStringList CDlgModifyLayer::GetMaterials() const
{
    QStringList names;
    const int kind = CodeOfTypeIndex(m_typeIndex);
    const CModelMaterialSet* set = m_model ? m_model->GetMaterialSet() : nullptr;
    // A material's kind is compared with the layer type code, so the list is empty until a type is
    // chosen, and also without a model or material set.
    if (!set || kind < 0)
        return names;
    for (CMElement* child : set->GetChildren())
        if (auto* m = dynamic_cast<const CModelMaterial*>(child); m && m->GetKind() == kind)
            names << m->GetName();
    return names;
}

// Fills the fields from a material without touching any layer; Add or Apply must follow to use the
// values. An unknown name or an unsupported material returns false before any text is changed.
bool CDlgModifyLayer::ChooseMaterial(const QString& name)
{
    const CModelMaterial* material = m_model ? m_model->GetMaterial(name, 1) : nullptr;
    if (!material)
        return false;
    CZoTrimLayer l;
    l.m_dThickness = m_text[kThickness].toDouble() * 0.001;
    l.m_dDensity = material->GetDensity();
    if (auto* solid = dynamic_cast<const CModelIsotropicSolid*>(material)) {
        l.m_dE = solid->GetYoungsModulus();
        l.m_dG = solid->GetShearModulus();
        l.m_dEta = 0.01;
        // A material without a shear modulus gives no ratio rather than a division by zero.
        l.m_dPoisson = l.m_dG > 0.0 ? l.m_dE * 0.5 / l.m_dG - 1.0 : 0.0;
    } else if (auto* porous = dynamic_cast<const CModelPorousMaterial*>(material)) {
        const bool fibre = material->GetKind() == CZoTrimLayer::fibre;
        l.m_dFlowRes = porous->GetFlowResistivity();
        l.m_dPorosity = porous->GetPorosity();
        l.m_dTortuosity = porous->GetTortuosity();
        l.m_dEta = porous->GetLossFactor();
        // Both lengths must be above 0 when ReadLayer checks a porous layer for method 0, so a
        // material without them gets these defaults.
        l.m_dVCL = porous->GetViscousLength() > 0.0 ? porous->GetViscousLength() : 0.000065;
        l.m_dTCL = porous->GetThermalLength() > 0.0 ? porous->GetThermalLength() : 0.00039;
        if (auto* foam = dynamic_cast<const CModelFoam*>(material)) {
            l.m_dE = foam->GetYoungsModulus();
            l.m_dG = foam->GetShearModulus();
            l.m_dPoisson = foam->GetPoissonRatio();
        } else if (fibre) {
            // The fallbacks serve the same check for fibres. A foam takes the branch above and
            // keeps its porosity and tortuosity as they are.
            if (l.m_dPorosity <= 0.0)
                l.m_dPorosity = 0.92;
            if (l.m_dTortuosity <= 0.0)
                l.m_dTortuosity = 1.5;
        }
    } else if (material->GetKind() != CZoTrimLayer::gap) {
        // A gap material gets this far with its density alone, which is enough; any other kind has
        // no known source for its properties.
        return false;
    }
    // The typed text is put back unchanged, because SetTexts would rewrite it from the parsed
    // number. A text that is not a number, for instance, would turn into "0".
    const QString thickness = m_text[kThickness];
    SetTexts(l);
    m_text[kThickness] = thickness;
    m_typeIndex = TypeIndexOfCode(material->GetKind());
    return true;
}

// Works in stages: parse the visible fields, check the rules of the type, build a new layer and
// validate it. `layer` supplies the name and is overwritten only at the end, so on false it is
// unchanged.
bool CDlgModifyLayer::ReadLayer(CZoTrimLayer& layer) const
{
    if (m_typeIndex == kNoType) {
        Warn(RevoModifyStr::MsgChooseLayerType);
        return false;
    }
    const int method = GetMethod();
    std::map<int, double> v;
    for (int field : Fields()) {
        v[field] = 0.0;
        // The shear modulus is never read from its text, as it is computed below from Young's
        // modulus and Poisson's ratio. Skipped fields keep the 0 set above.
        if (field == kShear || !IsFieldVisible(field, m_typeIndex, method))
            continue;
        // Loss factors and flow resistivity below 0 have no physical meaning.
        const ENumber rule = field == kThickness || field == kDensity                               ? ENumber::Positive
                             : field == kLossFactor || field == kLossFactorMass || field == kFlowRes ? ENumber::NotNegative
                                                                                                     : ENumber::Any;
        auto it = m_text.find(field);
        if (!CTrimEditSession::ReadNumber(it == m_text.end() ? QString() : it->second, FieldName(field), rule, v[field]))
            return false;
    }
    // The first field that breaks its type's rule, named after the rule's own message.
    int broken = 0;
    auto positive = [&](std::initializer_list<int> fields) {
        for (int f : fields)
            if (!(v[f] > 0.0)) {
                broken = f;
                return false;
            }
        return true;
    };
    bool valid = true;
    switch (m_typeIndex) {
    case kFibre:
        valid = positive({kFlowRes}) && (method != 0 || positive({kPorosity, kTortuosity, kViscousLength, kThermalLength}));
        break;
    case kFoam:
        // Stricter than the parsing rule above: a loss factor of 0 is read without complaint but
        // refused for a foam, while a plate accepts it.
        valid = positive({kYoung, kFlowRes, kPorosity, kTortuosity, kLossFactor, kPoisson})
            && (method != 0 || positive({kViscousLength, kThermalLength}));
        break;
    case kPlate:
        valid = positive({kYoung, kPoisson});
        break;
    case kGap:
        valid = method == 0 || v[kFlowRes] >= 0.0;
        break;
    default:
        break;
    }
    if (!valid) {
        // The gap case is the one that can fail without going through positive(), so `broken` is
        // still 0 there and the message names the flow resistivity.
        const QString why = broken ? RevoModifyText(RevoModifyStr::MsgNotPositive, {FieldName(broken)})
                                   : RevoModifyText(RevoModifyStr::MsgNegativeValue, {FieldName(kFlowRes)});
        RevoContext().UserInteraction().ShowMessage(RevoModifyText(RevoModifyStr::MsgInvalidProperties)
                                                        + QLatin1Char('\n') + why,
                                                    UI::kOk | UI::kIconWarning);
        return false;
    }
    // Starting from a new layer keeps values of the former type from lingering: a foam changed to
    // a gap does not carry its moduli along.
    CZoTrimLayer l(CodeOfTypeIndex(m_typeIndex));
    l.SetName(layer.GetName());
    l.m_dThickness = v[kThickness] * 0.001;
    l.m_dDensity = v[kDensity];
    switch (m_typeIndex) {
    case kFibre:
        l.m_dFlowRes = v[kFlowRes];
        l.m_dPorosity = v[kPorosity];
        l.m_dTortuosity = v[kTortuosity];
        l.m_dVCL = v[kViscousLength];
        l.m_dTCL = v[kThermalLength];
        break;
    case kFoam:
        l.m_dE = v[kYoung];
        l.m_dFlowRes = v[kFlowRes];
        l.m_dPorosity = v[kPorosity];
        l.m_dTortuosity = v[kTortuosity];
        l.m_dPoisson = v[kPoisson];
        l.m_dEta = v[kLossFactor];
        l.m_dVCL = v[kViscousLength];
        l.m_dTCL = v[kThermalLength];
        // The shear modulus of an isotropic material, E / (2 (1 + ratio)): E = 2.0e5 and a ratio
        // of 0.25 give 8.0e4. The ratio was checked to be above 0, so the divisor is greater than
        // 1.
        l.m_dG = l.m_dE * 0.5 / (l.m_dPoisson + 1.0);
        l.m_dEtaMass = v[kLossFactorMass];
        break;
    case kPlate:
        l.m_dE = v[kYoung];
        l.m_dPoisson = v[kPoisson];
        l.m_dG = l.m_dE * 0.5 / (l.m_dPoisson + 1.0);
        l.m_dEta = v[kLossFactor];
        l.m_dEtaMass = v[kLossFactorMass];
        break;
    case kGap:
        l.m_dFlowRes = v[kFlowRes];
        break;
    default:
        break;
    }
    // What the trim engine cannot compute with is refused here, not found at the next solve.
    const QString problem = l.Validate();
    if (!problem.isEmpty()) {
        Warn(RevoModifyStr::MsgLayersNotComputable, {problem});
        return false;
    }
    layer = l;
    return true;
}

// A missing layer fails silently and a locked one with a message, so callers need no warning of
// their own.
bool CDlgModifyLayer::CheckUnlocked(int index) const
{
    const CZoTrimLayer* layer = m_copy->GetLayer(index);
    if (!layer)
        return false;
    if (m_database && m_database->GetTrimPartsList().IsLockedLayer(*layer)) {
        Warn(RevoModifyStr::MsgLayerLocked);
        return false;
    }
    return true;
}

bool CDlgModifyLayer::Add()
{
    if (m_functionTrim)
        return false;
    CZoTrimLayer values;
    if (!ReadLayer(values))
        return false;
    // Each copy gets its own layer object, so a later change to one does not reach the other.
    m_copy->AddLayer(new CZoTrimLayer(values));
    if (m_partnerCopy)
        m_partnerCopy->AddLayer(new CZoTrimLayer(values));
    m_okEnabled = true;
    return true;
}

bool CDlgModifyLayer::Apply(int index)
{
    if (m_functionTrim || !CheckUnlocked(index))
        return false;
    CZoTrimLayer values;
    // ReadLayer takes the name from the layer passed in, so its validation sees the real name and
    // not that of an empty layer.
    values.SetName(m_copy->GetLayer(index)->GetName());
    if (!ReadLayer(values))
        return false;
    // The frequency tables of the layer stay; its name stays with the part it belongs to.
    CZoTrimLayer* layer = m_copy->GetLayer(index);
    // The layer from ReadLayer has no frequency tables of its own. They are taken from each target
    // separately, because the partner's layer may have a different name and different tables.
    auto applyTo = [&](CZoTrimLayer* target) {
        const QString name = target->GetName();
        CZoTrimLayer updated = values;
        updated.SetName(name);
        updated.SetEDependsOnFreq(target->IsEDependsOnFreq());
        updated.SetEFreqCount(target->GetEFreqCount());
        for (int i = 0; i < target->GetEFreqCount(); ++i) {
            updated.EFreq(i) = target->EFreq(i);
            updated.Ef(i) = target->Ef(i);
        }
        updated.SetEtaDependsOnFreq(target->IsEtaDependsOnFreq());
        updated.SetEtaFreqCount(target->GetEtaFreqCount());
        for (int i = 0; i < target->GetEtaFreqCount(); ++i) {
            updated.EtaFreq(i) = target->EtaFreq(i);
            updated.Etaf(i) = target->Etaf(i);
        }
        *target = updated;
    };
    applyTo(layer);
    // The partner may have fewer layers, in which case only the main copy changes.
    if (m_partnerCopy && m_partnerCopy->GetLayer(index))
        applyTo(m_partnerCopy->GetLayer(index));
    // Reads the stored layer back into the texts, so the shear modulus shown is the computed one
    // and not what stood in the field.
    ShowLayer(index);
    m_okEnabled = true;
    return true;
}

bool CDlgModifyLayer::Delete(int index)
{
    if (m_functionTrim || !CheckUnlocked(index))
        return false;
    m_copy->DeleteLayer(index);
    if (m_partnerCopy)
        m_partnerCopy->DeleteLayer(index);
    m_okEnabled = true;
    return true;
}

bool CDlgModifyLayer::MoveUp(int index)
{
    // The first layer has nothing above it, so index 0 is refused together with those out of
    // range.
    if (m_functionTrim || index <= 0 || index >= m_copy->GetLayerCount())
        return false;
    // A swap moves both layers, so neither may be locked. The test stops at the first locked one,
    // which gives a single message.
    if (!CheckUnlocked(index) || !CheckUnlocked(index - 1))
        return false;
    m_copy->SwapLayer(index, index - 1);
    // The partner swaps only when it has the lower of the two rows as well; otherwise its order
    // stays.
    if (m_partnerCopy && index < m_partnerCopy->GetLayerCount())
        m_partnerCopy->SwapLayer(index, index - 1);
    m_okEnabled = true;
    return true;
}

bool CDlgModifyLayer::MoveDown(int index)
{
    // With three layers, indices 0 and 1 can move down and index 2 cannot.
    if (m_functionTrim || index < 0 || index >= m_copy->GetLayerCount() - 1)
        return false;
    if (!CheckUnlocked(index) || !CheckUnlocked(index + 1))
        return false;
    m_copy->SwapLayer(index, index + 1);
    // Here the lower row is index + 1, so that is the one the partner must have.
    if (m_partnerCopy && index + 1 < m_partnerCopy->GetLayerCount())
        m_partnerCopy->SwapLayer(index, index + 1);
    m_okEnabled = true;
    return true;
}

// Takes both copies from the originals again; an original that has gone leaves its copy as it is.
// The field texts are not refreshed here, so the caller has to show a layer afterwards.
void CDlgModifyLayer::Undo()
{
    if (CZoTrim* trim = Trim())
        *m_copy = *trim;
    if (CZoTrim* partner = Partner(); partner && m_partnerCopy)
        *m_partnerCopy = *partner;
    m_functionTrim = !m_copy->IsLayered();
    m_okEnabled = false;
}

// Kind 0 is the function trim and 1 the layered one. The flag must change together with the kind,
// because Add, Apply, Delete and the moves look only at the flag.
void CDlgModifyLayer::SetFunctionTrim(bool on)
{
    m_functionTrim = on;
    m_copy->SetKind(on ? 0 : 1);
    if (m_partnerCopy)
        m_partnerCopy->SetKind(on ? 0 : 1);
    m_okEnabled = true;
}

// Covers the whole list, including layers that were never edited here and so did not pass through
// ReadLayer. It stops at the first problem, so one message appears.
bool CDlgModifyLayer::LayerListComputable(const CZoTrim& trim) const
{
    for (int i = 0; i < trim.GetLayerCount(); ++i) {
        const QString problem = trim.GetLayer(i)->Validate();
        if (!problem.isEmpty()) {
            Warn(RevoModifyStr::MsgLayersNotComputable, {problem});
            return false;
        }
    }
    return true;
}

bool CDlgModifyLayer::OnOK()
{
    // What it edits went (its model, database or trim map): nothing to put the copies into.
    CZoTrim* trim = Trim();
    CZoTrim* partner = Partner();
    // A lost partner also stops the whole OK, so the main trim is not changed without it.
    if (!trim || !IsTargetAlive())
        return false;
    // Both lists are checked before either is stored, so a problem in the partner's layers leaves
    // the main trim unchanged as well.
    if (!LayerListComputable(*m_copy) || (m_partnerCopy && !LayerListComputable(*m_partnerCopy)))
        return false;
    const bool autoUnpeak = m_database && m_database->DoAutoUnpeak();
    auto store = [&](CZoTrim* target, const CZoTrim& copy) {
        *target = copy;
        for (int i = 0; i < target->GetLayerCount(); ++i) {
            CZoTrimLayer* layer = target->GetLayer(i);
            const bool soft = layer->GetType() == CZoTrimLayer::gap || layer->IsPorous();
            // Only gaps and porous layers get an offset. m_tDist takes precedence with 0.001, then
            // automatic unpeak gives -0.001, and with neither it is 0; a plate ends up with 0 in
            // each case.
            layer->m_dUnpeakOffset = !soft ? 0.0 : m_tDist ? 0.001 : autoUnpeak ? -0.001 : 0.0;
        }
    };
    store(trim, *m_copy);
    if (partner && m_partnerCopy)
        store(partner, *m_partnerCopy);
    return true;
}

// A layered trim ignores this call, so OK stays as it was.
void CDlgModifyLayer::OnTrimFuncOk()
{
    if (m_functionTrim)
        m_okEnabled = true;
}

// Needs both the dependence flag and at least one entry, so a table that is switched off or empty
// does not count. A locked layer gives false without a message.
bool CDlgModifyLayer::HasModulusTable(int index, bool young) const
{
    const CZoTrimLayer* layer = m_copy->GetLayer(index);
    if (!layer || (m_database && m_database->GetTrimPartsList().IsLockedLayer(*layer)))
        return false;
    return young ? layer->IsEDependsOnFreq() && layer->GetEFreqCount() > 0
                 : layer->IsEtaDependsOnFreq() && layer->GetEtaFreqCount() > 0;
}

bool CDlgModifyLayer::MakeModulusTable(int index, bool young, CFuncTableEdit& table) const
{
    // CheckUnlocked comes first so that a locked layer is reported; HasModulusTable alone would
    // refuse it silently. `table` is assigned only on success.
    if (!CheckUnlocked(index) || !HasModulusTable(index, young))
        return false;
    const CZoTrimLayer* layer = m_copy->GetLayer(index);
    std::vector<double> freqs, values;
    const int n = young ? layer->GetEFreqCount() : layer->GetEtaFreqCount();
    for (int i = 0; i < n; ++i) {
        freqs.push_back(young ? layer->EFreq(i) : layer->EtaFreq(i));
        values.push_back(young ? layer->Ef(i) : layer->Etaf(i));
    }
    // A modulus must stay above 0 for the layer to be computed; a loss factor may be 0.
    table = young ? CFuncTableEdit(QStringLiteral("Young's Modulus [Pa]"), freqs, values, CFuncTableEdit::ERule::Positive)
                  : CFuncTableEdit(QStringLiteral("Loss Factor of Stiffness"), freqs, values,
                                   CFuncTableEdit::ERule::NotNegative);
    return true;
}

// Writes back the values alone, matched by position; the frequencies stay as they are in the
// layer.
bool CDlgModifyLayer::ApplyModulusTable(int index, bool young, const CFuncTableEdit& table)
{
    if (!HasModulusTable(index, young))
        return false;
    auto write = [&](CZoTrimLayer* layer) {
        const int n = young ? layer->GetEFreqCount() : layer->GetEtaFreqCount();
        // Without equal lengths the positions would not correspond, so the layer is left alone: a
        // table of five values does not change a partner layer with four entries.
        if (n != int(table.GetValues().size()))
            return;
        for (int i = 0; i < n; ++i)
            (young ? layer->Ef(i) : layer->Etaf(i)) = table.GetValues()[size_t(i)];
    };
    write(m_copy->GetLayer(index));
    // A locked layer of the symmetric shell keeps its values.
    CZoTrimLayer* partner = m_partnerCopy ? m_partnerCopy->GetLayer(index) : nullptr;
    // The partner's lock is checked separately, since HasModulusTable looked only at the layer of
    // the main copy.
    if (partner && !(m_database && m_database->GetTrimPartsList().IsLockedLayer(*partner)))
        write(partner);
    m_okEnabled = true;
    return true;
}
