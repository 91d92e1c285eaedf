/*
 * Turns per-band energies of single sources into weighted energies, percentage rates and a
 * ranking, and serves them as a grid, a text export and a selection in the model. The raw table is
 * the input, written through GetDataPointer; Recalculate derives the overall column, energies,
 * rates and ranks from it and the weights. Writing raw cells does not trigger that step, so
 * whoever fills them must call Recalculate or a weight setter before reading results. The four
 * tables share the layout of Cell, one column per source plus a final overall column, so a change
 * of m_sources calls for Allocate.
 */
#include "model/CInputContribution.h"

#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(CInputContribution, CZoFuncElement)

CInputContribution::CInputContribution() : CZoFuncElement(QString(), 0, nullptr, ElementType::ContributionTable, 0) {}

CInputContribution::CInputContribution(const QString& name, const CZoSubsystemTable& sources, int bandCount,
                                       CMElement* parent)
    : CZoFuncElement(name, bandCount, parent, ElementType::ContributionTable, 0), m_sources(sources)
{
    Allocate();
    m_weights.assign(size_t(m_sources.GetCount()), 1.0);
}

// Discards whatever the tables held. Ranks start in source order, so the grid can look up its rows
// before the first Recalculate.
void CInputContribution::Allocate()
{
    const size_t cells = size_t(GetDataCount()) * size_t(m_sources.GetCount() + 1);
    m_raw.assign(cells, 0.0);
    m_rate.assign(cells, 0.0);
    m_energy.assign(cells, 0.0);
    m_rank.assign(cells, 0);
    const int n = m_sources.GetCount();
    for (int b = 0; b < GetDataCount(); ++b)
        for (int k = 0; k <= n; ++k)
            m_rank[Cell(b, k)] = k;
}

// A table number other than kRaw or kRate selects the energies. The pointer reaches into a vector,
// so it must not be kept across a load, which replaces the tables.
double* CInputContribution::GetDataPointer(int band, int source, int table)
{
    std::vector<double>& v = table == kRaw ? m_raw : table == kRate ? m_rate : m_energy;
    return &v[Cell(band, source)];
}

double CInputContribution::GetValue(int band, int source, int table) const
{
    const std::vector<double>& v = table == kRaw ? m_raw : table == kRate ? m_rate : m_energy;
    return v[Cell(band, source)];
}

// An index outside the weights yields 1.0, which leaves a product unchanged.
double CInputContribution::GetWeight(int source) const
{
    return source >= 0 && size_t(source) < m_weights.size() ? m_weights[size_t(source)] : 1.0;
}

void CInputContribution::SetWeights(const double* values, int count)
{
    // With fewer values than sources the remaining weights keep their old setting; surplus values
    // are ignored.
    for (int k = 0; k < count && size_t(k) < m_weights.size(); ++k)
        m_weights[size_t(k)] = values[k];
    Recalculate();
}

void CInputContribution::ResetWeights()
{
    m_weights.assign(size_t(m_sources.GetCount()), 1.0);
    Recalculate();
}

// Spreads the negative contributions of a group over its positive ones, so that the positive
// energies add up to the group's net sum. Example for one group with weighted values 6, 2 and -2:
// positive is 8, negative 2, the factor 1 - 2/8 = 0.75. The energies become 4.5, 1.5 and -1.5, the
// total is 6, and the rates are 75, 25 and 0.
void CInputContribution::Recalculate()
{
    const int n = m_sources.GetCount();
    for (int b = 0; b < GetDataCount(); ++b) {
        double total = 0.0;
        // Group 0: sources other than cavities; group 1: cavities.
        double positive[2] = {0.0, 0.0};
        double negative[2] = {0.0, 0.0};
        for (int k = 0; k < n; ++k) {
            // The weight is applied on the fly and the source cells of m_raw stay unweighted, so
            // repeated calls do not compound it. Only the overall raw cell holds a weighted
            // figure.
            const double c = m_raw[Cell(b, k)] * GetWeight(k);
            total += c;
            const int g = CGfxUtil::GetWaveType(m_sources.GetAt(k), 1) == CGfxUtil::kWaveCavity ? 1 : 0;
            if (c >= 0.0)
                positive[g] += c;
            else
                negative[g] += std::fabs(c);
        }
        m_raw[Cell(b, n)] = total;
        m_rate[Cell(b, n)] = 1.0;
        double factor[2];
        // A group without positive contributions gets factor 0, which avoids the division and
        // gives its sources zero energy.
        for (int g = 0; g < 2; ++g)
            factor[g] = positive[g] > 0.0 ? 1.0 - negative[g] / positive[g] : 0.0;
        for (int k = 0; k < n; ++k) {
            const int g = CGfxUtil::GetWaveType(m_sources.GetAt(k), 1) == CGfxUtil::kWaveCavity ? 1 : 0;
            const double e = GetWeight(k) * m_raw[Cell(b, k)] * factor[g];
            m_energy[Cell(b, k)] = e;
            const double r = total != 0.0 ? e * 100.0 / total : 0.0;
            // Negative and non-finite rates are shown as 0; the energy cell keeps its sign.
            m_rate[Cell(b, k)] = r > 0.0 && std::isfinite(r) ? r : 0.0;
        }
        // The overall energy cell shows the weighted total.
        m_energy[Cell(b, n)] = total;
        RankSources(b);
    }
}

// Sorts source indices by falling energy with pairwise exchanges. Energies 1, 3, 2 give the ranks
// 1, 2, 0. The loops stop before column n, so the overall column stays last whatever its size.
void CInputContribution::RankSources(int band)
{
    const int n = m_sources.GetCount();
    int32_t* rank = &m_rank[Cell(band, 0)];
    for (int k = 0; k <= n; ++k)
        rank[k] = k;
    for (int p = 0; p + 1 < n; ++p)
        for (int k = p + 1; k < n; ++k)
            if (m_energy[Cell(band, rank[k])] > m_energy[Cell(band, rank[p])])
                std::swap(rank[p], rank[k]);
}

QString CInputContribution::GetSourceLabel(int i) const
{
    if (i >= 0 && i < m_sources.GetCount())
        return m_sources.GetAt(i);
    if (i == m_sources.GetCount())
        return RevoContext().LoadString(RevoStr::TotalColumn);
    return QString();
}

int CInputContribution::GetRankedIndex(int band, int position) const
{
    if (band < 0 || band >= GetDataCount() || position < 0 || position >= m_sources.GetCount())
        return -1;
    return m_rank[Cell(band, position)];
}

// A click in the source column selects that one source; a click in the energy or rate column
// colours the band's flexural and cavity sources by rank, whatever the row. Other columns do
// nothing.
void CInputContribution::SelectSubsystemInModel(int row, int col, int band, const SubsystemMarker& mark) const
{
    if (!mark || band < 0 || band >= GetDataCount())
        return;
    if (col == 1) {
        QString name = GetTableCellData(row, col, band, 0);
        CGfxUtil::RemoveWaveSign(name);
        if (!name.isEmpty())
            mark(name, -1);
        return;
    }
    if (col != 2 && col != 3)
        return;
    const int first = GetRankedIndex(band, 0);
    if (first < 0)
        return;
    // The rate of the top-ranked source is the reference against which RankPaletteIndex places the
    // others.
    const double top = m_rate[Cell(band, first)];
    for (int p = 0; p < m_sources.GetCount(); ++p) {
        const int k = GetRankedIndex(band, p);
        QString label = k >= 0 ? GetSourceLabel(k) : QString();
        const int wave = CGfxUtil::GetWaveType(label, 1);
        if (wave != CGfxUtil::kWaveFlexural && wave != CGfxUtil::kWaveCavity)
            continue;
        CGfxUtil::RemoveWaveSign(label);
        mark(label, RankPaletteIndex(m_rate[Cell(band, k)], top));
    }
}

void CInputContribution::GetSelection(int row, int col, int band, QStringList& list) const
{
    list.append(GetTableCellData(row, col, band, 0));
}

int CInputContribution::GetTableRowCount(int) const
{
    // One header row and one overall row are added to the sources.
    return m_sources.GetCount() + 2;
}

int CInputContribution::GetTableColCount(int) const
{
    return 4;
}

QString CInputContribution::GetFreqIndicator(int band) const
{
    return band >= 0 && band < GetDataCount() ? CGfxUtil::GetManipulatedFrequencyString(DataIndex(band)) : QString();
}

// Rows follow the ranking, not the source table. With three sources, row 0 is the header, rows 1
// to 3 are rank positions 0 to 2, row 4 is the overall line, and anything beyond is empty.
QString CInputContribution::GetTableCellData(int row, int col, int band, int precision) const
{
    const int n = m_sources.GetCount();
    if (band < 0 || band >= GetDataCount() || row < 0 || row > n + 1 || col < 0 || col > 3)
        return QString();
    if (row == 0) {
        static const char* const kHeads[] = {"", "Source", "Energy (J)", "Rate (%)"};
        return col == 0 ? GetFreqIndicator(band) : QString::fromLatin1(kHeads[col]);
    }
    if (row == n + 1) {
        if (col == 1)
            return QStringLiteral("<<O.A.>>");
        if (col == 2)
            return CNumberText::Significant(m_energy[Cell(band, n)], precision + 1);
        return QString();
    }
    const int i = m_rank[Cell(band, row - 1)];
    switch (col) {
    case 0:
        return QString::number(row);
    case 1:
        return GetSourceLabel(i);
    case 2:
        return CNumberText::Significant(m_energy[Cell(band, i)], precision + 1);
    default:
        return CGfxUtil::GenFormat(m_rate[Cell(band, i)], precision);
    }
}

// Unlike the grid, lists sources in table order and leaves out those with zero energy as well as
// the overall line.
QString CInputContribution::GetExportText() const
{
    const int n = m_sources.GetCount();
    QString text;
    for (int b = 0; b < GetDataCount(); ++b) {
        if (b > 0)
            text += QStringLiteral("\n\n");
        text += ExportFrequencyText(DataIndex(b)) + QStringLiteral("\tEnergy(J)\tRate(%)");
        for (int i = 0; i < n; ++i) {
            const double e = m_energy[Cell(b, i)];
            if (e == 0.0)
                continue;
            text += QLatin1Char('\n') + GetSourceLabel(i) + QString::asprintf("\t%e\t\t%e", e, m_rate[Cell(b, i)]);
        }
    }
    text += QLatin1Char('\n');
    return text;
}

bool CInputContribution::CopyToClipboard(QString& out, int, int, const CZoTableRect*) const
{
    out += GetExportText();
    return true;
}

// Only the sources and the raw table are stored. Weights are not, so a loaded object starts with
// all weights at 1 and has its other tables recalculated.
void CInputContribution::Serialize(CArchive& ar)
{
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar.WriteObject(&m_sources);
        for (int b = 0; b < GetDataCount(); ++b)
            for (int k = 0; k <= m_sources.GetCount(); ++k)
                ar << m_raw[Cell(b, k)];
        return;
    }
    ar.ReadSchema(kSchema, "CInputContribution");
    std::unique_ptr<CZoSubsystemTable> sources(ar.ReadObjectAs<CZoSubsystemTable>({RUNTIME_CLASS(CZoSubsystemTable)}));
    if (!sources)
        ar.Fail(QStringLiteral("input contribution \"%1\" without its source table").arg(GetName().left(64)));
    const uint64_t cells = uint64_t(GetDataCount()) * uint64_t(sources->GetCount() + 1);
    // Tested before the vector is sized, so a damaged count ends here and not in a huge
    // allocation. 10 bands with 4 sources need 10 x 5 x 8 = 400 bytes.
    if (cells * sizeof(double) > ar.Remaining())
        ar.Fail(QStringLiteral("input contribution \"%1\": %2 values do not fit in what is left")
                    .arg(GetName().left(64))
                    .arg(cells));
    std::vector<double> raw(size_t(cells), 0.0);
    for (double& v : raw)
        ar >> v;
    // The order matters: Allocate and Cell take their width from m_sources, and Allocate zeroes
    // m_raw, so the values read are moved in afterwards.
    m_sources = *sources;
    Allocate();
    m_raw = std::move(raw);
    ResetWeights();
}
