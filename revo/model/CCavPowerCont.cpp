/*
 * Splits the power balance of one cavity over its faces and leaks, band by band, into transmitted
 * and dissipated watts. Calculate first builds the sorted rows, then sizes the tables, and then
 * fills them from the energies of the result and the loss factors of the base model. Transmission
 * is the sum of a non-resonant part (mass law, leaks and global CLFs) and a resonant part through
 * the bending fields. Two band numberings run side by side: energies and tables use the bands of
 * the result, while loss factors use the base model's bands, reached through MapBand. The
 * dissipation total of a band is the reference for the percentages in the table view and the text
 * export.
 */
#include "model/CCavPowerCont.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystemSet.h"
#include "model/CASEAModelData.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"
#include "model/CSolver.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <cmath>

IMPLEMENT_SERIAL(CCavPowerCont, CZoFuncElement)

namespace {

constexpr double kTwoPi = 6.28318530717959;

// Takes the name by value because RemoveWaveSign edits its argument in place, so the caller's
// string stays as it was.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// Energies, intrinsic loss factors and net power are looked up under this key, so "Cabin" becomes
// "Cabin-". It expects a name that already went through Plain.
QString CavityField(const QString& plain)
{
    return plain + QLatin1Char('-');
}

double SumOfFaces(const CZoVecFunc& f, int point)
{
    double sum = 0.0;
    for (int s = 0; s < f.GetSubsystemCount(); ++s)
        sum += f.DataValue(point, s);
    return sum;
}

} // namespace

CCavPowerCont::CCavPowerCont() : CZoFuncElement(QString(), 0, nullptr, ElementType::ContributionTable, 0) {}

CCavPowerCont::CCavPowerCont(const QString& cavity, int bandCount, CMElement* parent)
    : CZoFuncElement(RevoContext().FormatString(RevoStr::CavityPowerContName, {cavity}), bandCount, parent,
                     ElementType::ContributionTable, 0),
      m_cavity(cavity)
{
}

// Angular frequency of the band: 100 Hz gives about 628.3 rad/s. DataIndex must hold the
// frequencies by then, which is why Calculate copies them before any power is worked out.
double CCavPowerCont::Omega(int band) const
{
    return kTwoPi * DataIndex(band);
}

// The order matters: the table size depends on the number of rows, each power needs the band
// frequencies, and the totals need the dissipation. On failure after the allocation the object
// keeps its new rows and partly filled tables, so callers have to heed the return value.
bool CCavPowerCont::Calculate(CHSEAResultData* result, CASEAModelData* analytical)
{
    if (!result || !analytical)
        return false;
    CollectSubsystems(analytical);
    AllocateTables();
    for (int b = 0; b < GetDataCount(); ++b)
        DataIndex(b) = result->GetFreq(b);
    if (!CalcTransmission(result, analytical))
        return false;
    const CZoVecFunc* q = analytical->FindCavityFunc(m_cavity);
    if (!q || !CalcDissipation(result, *q))
        return false;
    CalcTotals();
    return true;
}

void CCavPowerCont::CollectSubsystems(CASEAModelData* analytical)
{
    m_rows.Clear();
    if (!analytical)
        return;
    if (const CZoVecFunc* q = analytical->FindCavityFunc(m_cavity))
        for (int s = 0; s < q->GetSubsystemCount(); ++s)
            m_rows.Add(q->GetSubsystem(s));
    // Leaks name their cavities without the wave sign, so the comparison uses the stripped name,
    // whereas the face lookup above takes m_cavity as it is.
    const QString c0 = Plain(m_cavity);
    const CMElement* folder = analytical->GetDataFolder(RevoStr::LeakClfFolder);
    for (const CMElement* child : folder->GetChildren()) {
        const auto* leak = DynamicDowncast<CZoCavity2Func>(child);
        if (!leak || leak->Cavity1() != c0)
            continue;
        // A leak may carry the name of a subsystem that already has a row; both then share that
        // row and their powers add up in it.
        for (int s = 0; s < leak->GetSubsystemCount(); ++s)
            if (m_rows.GetIndex(leak->GetSubsystem(s)) < 0)
                m_rows.Add(leak->GetSubsystem(s));
    }
    SortSubsystems();
}

// Puts the rows in case-sensitive order by character code, so "Z" comes before "a" and "P10"
// before "P2". The row index addresses the table cells, so sorting has to be finished before any
// power is stored.
void CCavPowerCont::SortSubsystems()
{
    std::vector<QString> names = m_rows.Names();
    const size_t n = names.size();
    if (n < 2)
        return;
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (QString::compare(names[i], names[j], Qt::CaseSensitive) > 0)
                std::swap(names[i], names[j]);
    m_rows.Clear();
    for (const QString& name : names)
        m_rows.Add(name);
}

void CCavPowerCont::AllocateTables()
{
    // Each band gets one cell more than there are rows: 3 bands and 4 rows make 15 cells. No
    // calculation step writes the extra cell, but it is part of the saved layout. Assigning zeros
    // also matters because the transmission steps add to what a cell already holds.
    const size_t bands = size_t(GetDataCount());
    const size_t cells = bands * size_t(m_rows.GetCount() + 1);
    m_total.assign(bands, 0.0);
    for (auto& table : m_table)
        table.assign(cells, 0.0);
}

bool CCavPowerCont::CalcTransmission(CHSEAResultData* result, CASEAModelData* analytical)
{
    // Both parts accumulate into their own tables with +=, so they must start from the zeros of
    // AllocateTables; a second run without it would count the power twice.
    if (!CalcNonResonantTransmission(result, analytical) || !CalcResonantTransmission(result))
        return false;
    for (size_t k = 0; k < m_table[kTransmission].size(); ++k)
        m_table[kTransmission][k] = m_table[kNonResonant][k] + m_table[kResonant][k];
    return true;
}

bool CCavPowerCont::CalcResonantTransmission(CHSEAResultData* result)
{
    CSEAModelData* base = result->FindBaseModelData(0);
    const CZoMatFunc* M = base ? base->GetEtaMatrix() : nullptr;
    const CZoVecFunc* e = result->GetModalEnergyData(0);
    if (!M || !e)
        return false;
    // The energy table and the loss factor matrix number their subsystems separately, so each name
    // is looked up in both and the two positions must not be mixed.
    const int c = e->GetIndex(m_cavity);
    const int mc = M->GetRowIndex(m_cavity);
    if (c < 0 || mc < 0)
        return false;
    for (int i = 0; i < m_rows.GetCount(); ++i) {
        // The resonant path runs through the bending field of the row, for example "Floor-F" for
        // the row "Floor". A row without that field in either table is skipped and keeps 0.
        const QString bending = m_rows.GetAt(i) + QStringLiteral("-F");
        const int p = e->GetIndex(bending);
        const int mp = M->GetRowIndex(bending);
        if (p < 0 || mp < 0)
            continue;
        // The two couplings are found once for all bands; one that is not stored holds 0.
        const int toPanel = M->FindCoupling(mp, mc);
        const int toCavity = M->FindCoupling(mc, mp);
        for (int b = 0; b < GetDataCount() && b < e->GetDataCount(); ++b) {
            // The energies are read with b and the couplings with g. A band without a counterpart
            // in the matrix adds nothing.
            const int g = result->MapBand(b);
            if (g < 0 || g >= M->GetDataCount())
                continue;
            const double mpc = toPanel < 0 ? 0.0 : M->GetCouplingValues(toPanel)[g];
            const double mcp = toCavity < 0 ? 0.0 : M->GetCouplingValues(toCavity)[g];
            m_table[kResonant][Cell(b, i)] += Omega(b) * (e->DataValue(b, c) * mpc - e->DataValue(b, p) * mcp);
        }
    }
    return true;
}

// Without a subsystem set the list is empty. The non-resonant part then stays 0 and the
// calculation still goes on.
QStringList CCavPowerCont::ListConnectedCavities(CASEAModelData* analytical) const
{
    QStringList out;
    CModelData* model = analytical->GetModelData(true);
    const CModelSubsystemSet* set = model ? model->GetSubsystemSet() : nullptr;
    if (!set)
        return out;
    const QString c0 = Plain(m_cavity);
    for (const CMElement* e : set->GetSubsystemsList(6, 0)) {
        const QString& name = e->GetName();
        if (name != c0 && analytical->IsConnectedInAnyBand(name, c0))
            out << name;
    }
    return out;
}

bool CCavPowerCont::CalcNonResonantTransmission(CHSEAResultData* result, CASEAModelData* analytical)
{
    CSEAModelData* base = result->FindBaseModelData(0);
    if (!base)
        return false;
    const QString c0 = Plain(m_cavity);
    for (const QString& other : ListConnectedCavities(analytical)) {
        // The CLFs are needed in both directions, since the net power is the flow one way minus
        // the flow back.
        CZoCavity2Func* f = base->GetMassLawClfData(other, c0);
        CZoCavity2Func* g = f ? base->GetMassLawClfData(c0, other) : nullptr;
        if (!f || !g)
            continue;
        // The shares have the faces of f but the bands of the result, because the net power they
        // are split from is indexed that way.
        CZoCavity2Func shares(QString(), f->Cavity1(), f->Cavity2(), f->GetSubsystemTable(), GetDataCount());
        CalcGlobalClfShares(result, shares);
        AddMassLawPower(result, *f, *g, shares);
        CZoCavity2Func* l1 = base->GetLeakClfData(other, c0);
        CZoCavity2Func* l2 = l1 ? base->GetLeakClfData(c0, other) : nullptr;
        if (l1 && l2)
            AddLeakPower(result, *l1, *l2);
    }
    return true;
}

// Splits the global-CLF power between two cavities over their common faces in proportion to the
// mass-law CLFs of the analytical model. With a face value of 0.001, a total of 0.004 and an
// inflow of 2 W, the face gets 0.5 W. Each early return leaves the shares as the caller
// constructed them.
void CCavPowerCont::CalcGlobalClfShares(CHSEAResultData* result, CZoCavity2Func& shares)
{
    // A one-watt result kept outside the tree finds its project through its data set.
    CHSEAProject* project = result->GetProject();
    CASEAModelData* analytical = project ? project->GetASEAData(false) : nullptr;
    const CZoCavity2Func* h = analytical ? analytical->FindMassLawClfData(shares.Cavity1(), shares.Cavity2()) : nullptr;
    if (!h)
        return;
    CGcNetPowerData* net = result->FindNetPowerData();
    if (!net) {
        // Net power is solved for only when the result has none yet. It is looked up again
        // afterwards, so the pairs that follow can find it without another solve.
        CSolver solver;
        solver.SetModelData(result->FindBaseModelData(0));
        solver.SetResultData(result);
        if (!solver.SolveOneWattOnly())
            return;
        net = result->FindNetPowerData();
        if (!net)
            return;
    }
    // The global-CLF power that arrives in this cavity from the other one (rows receive). A solve
    // puts global CLFs off the diagonal only, so a cavity loses nothing through them: its balance
    // holds with this inflow, not with the power flowing the other way.
    const int row = net->GetRowIndex(CavityField(shares.Cavity2()));
    const int col = net->GetColIndex(CavityField(shares.Cavity1()));
    if (row < 0 || col < 0)
        return;
    // A negative index means that no such coupling is stored; the inflow then counts as 0 below.
    const int inflow = net->FindCoupling(row, col);
    for (int s = 0; s < shares.GetSubsystemCount(); ++s) {
        const int hs = h->GetIndex(shares.GetSubsystem(s));
        for (int b = 0; b < GetDataCount() && b < net->GetDataCount(); ++b) {
            const int g = result->MapBand(b);
            if (hs < 0 || g < 0 || g >= h->GetDataCount())
                continue;
            const double total = h->GetTotal(g);
            // No mass-law CLF in the band: nothing to split the power by.
            if (!(total != 0.0) || !std::isfinite(total))
                continue;
            shares.DataValue(b, s) = h->DataValue(g, hs) / total * (inflow < 0 ? 0.0 : net->GetCouplingValues(inflow)[b]);
        }
    }
}

// Fills one energy per result band. A single band without a value fails the whole cavity: the
// callers that add transmission then leave out the pair, while CalcDissipation gives up the
// calculation.
bool CCavPowerCont::CavityEnergies(CHSEAResultData* result, const QString& plainCavity,
                                   std::vector<double>& out) const
{
    out.assign(size_t(GetDataCount()), 0.0);
    const QString name = CavityField(plainCavity);
    for (int b = 0; b < GetDataCount(); ++b) {
        const double e = result->GetEnergyValue(name, b, 0);
        if (e == CZoData::kNoValue)
            return false;
        out[size_t(b)] = e;
    }
    return true;
}

void CCavPowerCont::AddMassLawPower(CHSEAResultData* result, const CZoCavity2Func& f, const CZoCavity2Func& g,
                                    const CZoCavity2Func& shares)
{
    std::vector<double> e1;
    std::vector<double> e2;
    if (!CavityEnergies(result, f.Cavity1(), e1) || !CavityEnergies(result, g.Cavity1(), e2))
        return;
    for (int s = 0; s < f.GetSubsystemCount(); ++s) {
        // The face is found by name because g may list its faces in another order than f.
        const int k = g.GetIndex(f.GetSubsystem(s));
        const int i = m_rows.GetIndex(f.GetSubsystem(s));
        if (k < 0 || i < 0)
            return;
        // For 100 Hz, a CLF of 0.002 with energy 0.5 one way and 0.001 with 0.4 back give 628.3 *
        // (0.001 - 0.0004), about 0.377 W, to which the share of the face is added. CLFs are read
        // with bb, but energies and shares with b.
        for (int b = 0; b < GetDataCount(); ++b) {
            const int bb = result->MapBand(b);
            if (bb < 0 || bb >= f.GetDataCount() || bb >= g.GetDataCount())
                continue;
            m_table[kNonResonant][Cell(b, i)] +=
                Omega(b) * (f.DataValue(bb, s) * e1[size_t(b)] - g.DataValue(bb, k) * e2[size_t(b)])
                + shares.DataValue(b, s);
        }
    }
}

void CCavPowerCont::AddLeakPower(CHSEAResultData* result, const CZoCavity2Func& l1, const CZoCavity2Func& l2)
{
    std::vector<double> e1;
    std::vector<double> e2;
    if (!CavityEnergies(result, l1.Cavity1(), e1) || !CavityEnergies(result, l2.Cavity1(), e2))
        return;
    for (int s = 0; s < l1.GetSubsystemCount(); ++s) {
        const QString& name = l1.GetSubsystem(s);
        const int i = m_rows.GetIndex(name);
        // Both directions are read at the same position s below, so the names at that position
        // have to agree.
        if (s >= l2.GetSubsystemCount() || l2.GetSubsystem(s) != name || i < 0)
            return;
        for (int b = 0; b < GetDataCount(); ++b) {
            const int bb = result->MapBand(b);
            if (bb < 0 || bb >= l1.GetDataCount() || bb >= l2.GetDataCount())
                continue;
            m_table[kNonResonant][Cell(b, i)] +=
                Omega(b) * (l1.DataValue(bb, s) * e1[size_t(b)] - l2.DataValue(bb, s) * e2[size_t(b)]);
        }
    }
}

// The cavity loses eta * energy * omega in each band, and the faces divide this by their part of
// the sum in q. A face with 2 of 8, eta 0.01, energy 0.5 and 100 Hz gets 0.25 * 0.01 * 0.5 *
// 628.3, about 0.785 W.
bool CCavPowerCont::CalcDissipation(CHSEAResultData* result, const CZoVecFunc& q)
{
    CSEAModelData* base = result->FindBaseModelData(0);
    if (!base)
        return false;
    // A cavity function that names its own cavity takes precedence over m_cavity for both the loss
    // factor and the energy.
    QString cavity = m_cavity;
    if (const auto* faces = dynamic_cast<const CZoCavityFunc*>(&q); faces && !faces->Cavity().isEmpty())
        cavity = faces->Cavity();
    const QString field = CavityField(Plain(cavity));
    const int baseBands = base->GetFreqCount();
    std::vector<double> eta(size_t(baseBands), 0.0);
    if (baseBands > 0 && !base->ExtractIntrinsicDlf(field, eta.data(), baseBands))
        return false;
    std::vector<double> energy;
    if (!CavityEnergies(result, Plain(cavity), energy))
        return false;
    for (int i = 0; i < m_rows.GetCount(); ++i) {
        const int face = q.GetIndex(m_rows.GetAt(i));
        if (face < 0)
            continue; // a leak has no face of its own
        for (int b = 0; b < GetDataCount(); ++b) {
            const int g = result->MapBand(b);
            if (g < 0 || g >= q.GetDataCount() || g >= baseBands)
                continue;
            // The sum covers the faces in q, not the rows, so leaks do not thin out the shares. A
            // sum of zero, infinity or NaN cannot be divided by, and the cell stays 0.
            const double total = SumOfFaces(q, g);
            if (!(total != 0.0) || !std::isfinite(total))
                continue;
            const double v = q.DataValue(g, face) * eta[size_t(g)] / total * energy[size_t(b)] * Omega(b);
            // One non-finite cell would spoil the total of its band and with it every rate, so it
            // is stored as 0.
            m_table[kDissipation][Cell(b, i)] = std::isfinite(v) ? v : 0.0;
        }
    }
    return true;
}

// Only dissipation is summed. The totals are not saved, so Serialize calls this again after
// loading.
void CCavPowerCont::CalcTotals()
{
    m_total.assign(size_t(GetDataCount()), 0.0);
    for (int b = 0; b < GetDataCount(); ++b)
        for (int i = 0; i < m_rows.GetCount(); ++i)
            m_total[size_t(b)] += m_table[kDissipation][Cell(b, i)];
}

// A kind out of range falls back to the resonant table, whereas band and row are not checked here.
// The pointer holds only until Calculate or a load replaces the tables.
double* CCavPowerCont::GetDataPointer(int band, int row, int kind)
{
    const int k = kind >= kTransmission && kind <= kResonant ? kind : kResonant;
    return &m_table[k][Cell(band, row)];
}

double CCavPowerCont::GetValue(int band, int row, int kind) const
{
    const int k = kind >= kTransmission && kind <= kResonant ? kind : kResonant;
    return m_table[k][Cell(band, row)];
}

double CCavPowerCont::GetTotal(int band) const
{
    return band >= 0 && size_t(band) < m_total.size() ? m_total[size_t(band)] : 0.0;
}

// Adds up only the rows with positive transmission: 3, -1 and 2 W give 5 W, not the net 4 W.
double CCavPowerCont::GetPositiveSum(int band) const
{
    double sum = 0.0;
    for (int i = 0; i < m_rows.GetCount(); ++i) {
        const double t = m_table[kTransmission][Cell(band, i)];
        if (t > 0.0)
            sum += t;
    }
    return sum;
}

QString CCavPowerCont::GetFreqIndicator(int band) const
{
    return band >= 0 && band < GetDataCount() ? CGfxUtil::GetManipulatedFrequencyString(DataIndex(band)) : QString();
}

QString CCavPowerCont::GetTableCellData(int row, int col, int band, int precision) const
{
    // Row 0 is the heading, so the last valid row equals the number of subsystems and table row 1
    // shows subsystem 0.
    if (band < 0 || band >= GetDataCount() || row < 0 || row > m_rows.GetCount() || col < 0 || col > 4)
        return QString();
    if (row == 0) {
        static const char* const kHeads[] = {"", "Transmission (W)", "Rate (%)", "Absorption (W)", "Rate (%)"};
        return col == 0 ? GetFreqIndicator(band) + QStringLiteral("[Hz]") : QString::fromLatin1(kHeads[col]);
    }
    const int i = row - 1;
    // Transmission is also measured against the dissipation total, so its rate can be negative or
    // exceed 100: 5 W against a total of 4 W shows as 125 %.
    const double total = m_total[size_t(band)];
    // Without dissipation in the band there is no share to show.
    const auto rate = [&](double v) {
        return total != 0.0 ? CNumberText::Significant(v * 100.0 / total, precision + 1) : QStringLiteral("---");
    };
    switch (col) {
    case 0:
        return m_rows.GetAt(i);
    case 1:
        return CNumberText::Significant(m_table[kTransmission][Cell(band, i)], precision + 1);
    case 2:
        return rate(m_table[kTransmission][Cell(band, i)]);
    case 3:
        return CNumberText::Significant(m_table[kDissipation][Cell(band, i)], precision + 1);
    default:
        return rate(m_table[kDissipation][Cell(band, i)]);
    }
}

QString CCavPowerCont::GetExportText() const
{
    QString text;
    for (int b = 0; b < GetDataCount(); ++b) {
        const double total = m_total[size_t(b)];
        // The export writes 0 where the table view shows dashes, which keeps the column numeric.
        const auto rate = [&](double v) { return total != 0.0 ? v * 100.0 / total : 0.0; };
        text += QString::asprintf("%g\tTransmission (W)\tRate (%%)\tDissipation (W)\tRate (%%)\n", DataIndex(b));
        for (int i = 0; i < m_rows.GetCount(); ++i) {
            const double t = m_table[kTransmission][Cell(b, i)];
            const double d = m_table[kDissipation][Cell(b, i)];
            text += m_rows.GetAt(i) + QString::asprintf("\t%e\t%e\t%e\t%e\n", t, rate(t), d, rate(d));
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

// The selection arguments are ignored: the text of all bands is appended to what out already
// holds.
bool CCavPowerCont::CopyToClipboard(QString& out, int, int, const CZoTableRect*) const
{
    out += GetExportText();
    return true;
}

void CCavPowerCont::Serialize(CArchive& ar)
{
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << m_cavity;
        ar.WriteObject(&m_rows);
        // Values go out band by band, with the extra cell of each band included. The reader fills
        // its tables straight through, so this order has to match the layout of Cell.
        for (int b = 0; b < GetDataCount(); ++b)
            for (int j = 0; j <= m_rows.GetCount(); ++j)
                ar << m_table[kDissipation][Cell(b, j)] << m_table[kTransmission][Cell(b, j)]
                   << m_table[kNonResonant][Cell(b, j)] << m_table[kResonant][Cell(b, j)];
        return;
    }
    const uint16_t schema = ar.ReadSchema(kSchema, "CCavPowerCont");
    QString cavity;
    ar >> cavity;
    std::unique_ptr<CZoSubsystemTable> rows(ar.ReadObjectAs<CZoSubsystemTable>({RUNTIME_CLASS(CZoSubsystemTable)}));
    if (!rows)
        ar.Fail(QStringLiteral("cavity power contribution \"%1\" without its rows").arg(GetName().left(64)));
    // Records before schema 2 hold only dissipation and transmission; the two partial tables are
    // then left at 0.
    const int perCell = schema < 2 ? 2 : 4;
    // The size is computed in 64 bits and compared with the remaining data before anything is
    // allocated, so a damaged count cannot ask for huge tables. For 3 bands, 4 rows and schema 2
    // it is 15 * 4 * 8 = 480 bytes.
    const uint64_t cells = uint64_t(GetDataCount()) * uint64_t(rows->GetCount() + 1);
    if (cells * uint64_t(perCell) * sizeof(double) > ar.Remaining())
        ar.Fail(QStringLiteral("cavity power contribution \"%1\": %2 values do not fit in what is left")
                    .arg(GetName().left(64))
                    .arg(cells * uint64_t(perCell)));
    // Values are read into local tables, and the members are replaced only after the last value
    // has arrived.
    std::vector<double> tables[4];
    for (auto& t : tables)
        t.assign(size_t(cells), 0.0);
    for (size_t k = 0; k < size_t(cells); ++k) {
        ar >> tables[kDissipation][k] >> tables[kTransmission][k];
        if (perCell == 4)
            ar >> tables[kNonResonant][k] >> tables[kResonant][k];
    }
    m_cavity = cavity;
    m_rows = *rows;
    for (int k = 0; k < 4; ++k)
        m_table[k] = std::move(tables[k]);
    CalcTotals();
}
