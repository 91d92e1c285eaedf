/*
 * Edits a private list of layers and two damping settings, then writes them to as many as four
 * trims. Undo fills the list from the first target, and the constructor loads through it as well.
 * The field texts sit between the caller and the list: ShowEntry writes them, ReadValues parses
 * them, and Add and Apply turn the numbers into layer properties. OnOK takes the list as it
 * stands, so layer texts that were typed but neither added nor applied are not stored; only the
 * percentage is read at that point.
 */
#include "modify/CDlgModifyDampingLayers.h"

#include "modify/CTrimEditSession.h"
#include "modify/RevoModifyStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "gfx/CNumberText.h"

#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"

namespace {
using UI = IRevoUserInteraction;
using ENumber = CTrimEditSession::ENumber;

void Warn(int id, const QStringList& args = {})
{
    RevoContext().UserInteraction().ShowMessage(RevoModifyText(id, args), UI::kOk | UI::kIconWarning);
}
} // namespace

CDlgModifyDampingLayers::CDlgModifyDampingLayers(CZoTrimDatabase* database, const QString& shell, CZoTrim* trim,
                                                 CZoTrim* otherFace, CZoTrim* partner, CZoTrim* partnerOtherFace)
    : m_database(database)
    , m_shell(shell)
    , m_targets{trim, otherFace, partner, partnerOtherFace}
{
    // Every field needs an entry from the start, because ReadValues looks the texts up with at(),
    // which throws for a missing key.
    for (int f : {kThickness, kDensity, kYoung, kShear, kLossFactor, kPercent})
        m_text[f] = QStringLiteral("0");
    Undo();
    // Entry 0 is the plate, so a damping layer is shown only when the list has at least two
    // entries; otherwise the layer fields keep their zeros.
    if (m_list.size() > 1)
        ShowEntry(1);
}

CDlgModifyDampingLayers::~CDlgModifyDampingLayers() = default;

QString CDlgModifyDampingLayers::FieldName(int field)
{
    switch (field) {
    case kThickness: return QStringLiteral("Thickness (mm)");
    case kDensity: return QStringLiteral("Density (kg/m^3)");
    case kYoung: return QStringLiteral("Young's modulus (Pa)");
    case kShear: return QStringLiteral("Shear modulus (Pa)");
    case kLossFactor: return QStringLiteral("Loss factor");
    case kPercent: return QStringLiteral("Damping (%)");
    default: return QString();
    }
}

bool CDlgModifyDampingLayers::IsLocked(const CZoTrimLayer* layer) const
{
    return layer && m_database && m_database->GetTrimPartsList().IsLockedLayer(*layer);
}

std::vector<CDlgModifyDampingLayers::GridRow> CDlgModifyDampingLayers::GetGridRows() const
{
    std::vector<GridRow> rows;
    for (size_t i = 0; i < m_list.size(); ++i) {
        GridRow row;
        // The number matches the list index because the plate takes index 0, so row "2" is entry 2
        // for Apply and Delete.
        row.number = i == 0 ? QStringLiteral("shell") : QString::number(i);
        row.locked = IsLocked(m_list[i].get());
        row.type = row.locked ? QStringLiteral("Locked") : QStringLiteral("Plate");
        row.thickness = QString::asprintf("%g", m_list[i]->m_dThickness * 1000.0);
        rows.push_back(row);
    }
    return rows;
}

bool CDlgModifyDampingLayers::ShowEntry(int index)
{
    if (index < 0 || index >= GetEntryCount())
        return false;
    const CZoTrimLayer& l = *m_list[size_t(index)];
    m_shownLocked = IsLocked(&l);
    m_text[kThickness] = QString::number(l.m_dThickness * 1000.0, 'g', 6);
    if (m_shownLocked) {
        // Only the thickness and two name lines of a locked layer are given. The zeros also
        // replace what an earlier entry left in the fields.
        m_layerText = QStringLiteral("%1;%2").arg(l.GetNameLine(0), l.GetNameLine(1));
        for (int f : {kDensity, kYoung, kShear, kLossFactor})
            m_text[f] = QStringLiteral("0");
        return true;
    }
    m_layerText = QString(l.GetName()).replace(QLatin1Char('\n'), QLatin1Char(';'));
    m_text[kDensity] = QString::number(l.m_dDensity, 'g', 6);
    m_text[kYoung] = CNumberText::Significant(l.m_dE, 3);
    m_text[kShear] = CNumberText::Significant(l.m_dG, 3);
    m_text[kLossFactor] = QString::number(l.m_dEta, 'g', 6);
    return true;
}

// Any value but 1 counts as mode 0. OK becomes enabled once the mode differs from the first
// trim's; going back to that trim's own mode does not disable it again.
void CDlgModifyDampingLayers::SetMode(int mode)
{
    m_mode = mode == 1 ? 1 : 0;
    if (m_mode == 1)
        m_percentOn = false;
    if (m_targets[0] && m_mode != m_targets[0]->GetDampingMode())
        m_okEnabled = true;
}

// Stops at the first refused field, so after false the map may be partly filled and the caller
// must drop it. OnOK passes withLayer as false because it needs the percentage alone.
bool CDlgModifyDampingLayers::ReadValues(std::map<int, double>& v, bool withLayer) const
{
    if (withLayer) {
        for (int f : {kThickness, kDensity, kYoung, kShear, kLossFactor}) {
            const ENumber rule = f == kLossFactor ? ENumber::NotNegative : ENumber::Positive;
            if (!CTrimEditSession::ReadNumber(m_text.at(f), FieldName(f), rule, v[f]))
                return false;
        }
    }
    v[kPercent] = 0.0;
    if (m_percentOn) {
        // The NotNegative rule alone would let 0.5 through; the range check below refuses it,
        // while 1 and 100 both pass.
        if (!CTrimEditSession::ReadNumber(m_text.at(kPercent), FieldName(kPercent), ENumber::NotNegative, v[kPercent]))
            return false;
        // A setting of 1 % is valid and comes back set when the dialog opens again.
        if (v[kPercent] < 1.0 || v[kPercent] > 100.0) {
            Warn(RevoModifyStr::MsgValueOutOfRange, {FieldName(kPercent), QStringLiteral("1"), QStringLiteral("100")});
            return false;
        }
    }
    return true;
}

bool CDlgModifyDampingLayers::Add()
{
    if (!m_targets[0])
        return false;
    // The length is tested before the texts, so a full list of three entries is reported even when
    // a field is invalid too.
    if (!CanAdd()) {
        Warn(RevoModifyStr::MsgTooManyDampingLayers, {m_shell});
        return false;
    }
    std::map<int, double> v;
    if (!ReadValues(v, true))
        return false;
    auto layer = std::make_unique<CZoTrimLayer>(CZoTrimLayer::plate);
    // A typed 1.5 mm is stored as 0.0015 m.
    layer->m_dThickness = v[kThickness] * 0.001;
    layer->m_dDensity = v[kDensity];
    layer->m_dE = v[kYoung];
    layer->m_dG = v[kShear];
    layer->m_dEta = v[kLossFactor];
    m_list.push_back(std::move(layer));
    m_okEnabled = true;
    return true;
}

// Unlike Delete, this accepts entry 0, the plate. All fields are parsed before the first
// assignment, so a refused number leaves the layer as it was.
bool CDlgModifyDampingLayers::Apply(int index)
{
    if (index < 0 || index >= GetEntryCount())
        return false;
    CZoTrimLayer& l = *m_list[size_t(index)];
    if (IsLocked(&l)) {
        Warn(RevoModifyStr::MsgLayerLocked);
        return false;
    }
    std::map<int, double> v;
    if (!ReadValues(v, true))
        return false;
    l.m_dThickness = v[kThickness] * 0.001;
    l.m_dDensity = v[kDensity];
    l.m_dE = v[kYoung];
    l.m_dG = v[kShear];
    l.m_dEta = v[kLossFactor];
    // The layer is changed in place, so these properties, which have no field here, are zeroed
    // explicitly. Its name and frequency spectra are not touched.
    l.m_dUnpeakOffset = l.m_dFlowRes = l.m_dPoisson = l.m_dTortuosity = l.m_dPorosity = l.m_dVCL = l.m_dTCL = 0.0;
    m_okEnabled = true;
    return true;
}

bool CDlgModifyDampingLayers::Delete(int index)
{
    // Index 0 is refused because the list must keep the plate as its first entry.
    if (index < 1 || index >= GetEntryCount())
        return false;
    if (IsLocked(m_list[size_t(index)].get())) {
        Warn(RevoModifyStr::MsgLayerLocked);
        return false;
    }
    m_list.erase(m_list.begin() + index);
    m_okEnabled = true;
    return true;
}

void CDlgModifyDampingLayers::Undo()
{
    m_list.clear();
    if (const CZoTrim* trim = m_targets[0]) {
        m_list = CopyTrimLayers(trim->GetBaseLayers());
        // OnOK stores 0.0 for a percentage that is switched off, so a stored value below 1 reads
        // back as off.
        m_percentOn = trim->GetDampingPercent() >= 1.0;
        m_text[kPercent] = QString::number(trim->GetDampingPercent());
        m_mode = trim->GetDampingMode() == 1 ? 1 : 0;
    }
    m_okEnabled = false;
}

bool CDlgModifyDampingLayers::OnOK()
{
    if (!m_targets[0])
        return false;
    if (GetEntryCount() > kMaxEntries) {
        Warn(RevoModifyStr::MsgTooManyDampingLayers, {m_shell});
        return false;
    }
    std::map<int, double> v;
    if (!ReadValues(v, false))
        return false;
    // All checks are done before this loop, so a refusal leaves every target unchanged. The same
    // list and settings go to each trim, and a null slot is skipped.
    for (CZoTrim* trim : m_targets) {
        if (!trim)
            continue;
        trim->CopyTrimLayerList(m_list);
        trim->SetDampingPercent(m_percentOn ? v[kPercent] : 0.0);
        trim->SetDampingMode(m_mode == 1 ? 1 : 0);
    }
    return true;
}

bool CDlgModifyDampingLayers::HasFrequencyListing(int index, bool young) const
{
    // Entry 0 is the plate, whose spectra the shell dialog lists.
    if (index < 1 || index >= GetEntryCount())
        return false;
    const CZoTrimLayer* layer = m_list[size_t(index)].get();
    if (IsLocked(layer))
        return false;
    return young ? layer->IsEDependsOnFreq() && layer->GetEFreqCount() > 0
                 : layer->IsEtaDependsOnFreq() && layer->GetEtaFreqCount() > 0;
}

QString CDlgModifyDampingLayers::FrequencyListing(int index, bool young) const
{
    if (!HasFrequencyListing(index, young))
        return QString();
    const CZoTrimLayer* layer = m_list[size_t(index)].get();
    const int count = young ? layer->GetEFreqCount() : layer->GetEtaFreqCount();
    QString text;
    // A frequency of 100 with the value 2.1e9 gives the line "100", a tab and "2.100000e+09".
    for (int i = 0; i < count; ++i)
        text += young ? QString::asprintf("%g\t%e\r\n", layer->EFreq(i), layer->Ef(i))
                      : QString::asprintf("%g\t%e\r\n", layer->EtaFreq(i), layer->Etaf(i));
    return text;
}
