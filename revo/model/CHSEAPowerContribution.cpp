/*
 * Holds per-band power, leak and rate tables as flat arrays, and serves them as grid cells,
 * colours and export text. Power and leak are the inputs; rates, totals, counts and rankings are
 * derived from the power by Recalculate. After writing through GetDataPointer, call Recalculate
 * before reading derived values or the grid, since nothing updates them on write. Loading does
 * this itself, as only the inputs are stored.
 */
#include "model/CHSEAPowerContribution.h"

#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <cmath>

IMPLEMENT_SERIAL(CHSEAPowerContribution, CZoFuncElement)

CHSEAPowerContribution::CHSEAPowerContribution()
    : CZoFuncElement(QString(), 0, nullptr, ElementType::ContributionTable, 0)
{
}

CHSEAPowerContribution::CHSEAPowerContribution(const QString& subsystem, const CZoSubsystemTable& table,
                                               int bandCount, CMElement* parent)
    : CZoFuncElement(RevoContext().FormatString(RevoStr::PowerContributionName, {subsystem}), bandCount, parent,
                     ElementType::ContributionTable, 0),
      m_subsystems(table), m_count(table.GetCount())
{
    // The base constructor has set the band count and the initializer list m_count; Allocate sizes
    // everything from these two.
    Allocate();
}

void CHSEAPowerContribution::Allocate()
{
    const size_t bands = size_t(GetDataCount());
    // Each band has m_count + 1 cells, the last for the subsystem's own input power. With 4
    // subsystems a band takes 5 cells, and band 2, column 1 is cell 11.
    const size_t cells = bands * size_t(m_count + 1);
    m_power.assign(cells, 0.0);
    m_leak.assign(cells, 0.0);
    m_rate.assign(cells, 0.0);
    m_inTotal.assign(bands, 0.0);
    m_outTotal.assign(bands, 0.0);
    // -1 marks an empty rank position, since 0 is a valid column.
    m_inRank.assign(cells, -1);
    m_outRank.assign(cells, -1);
    m_inCount.assign(bands, 0);
    m_outCount.assign(bands, 0);
}

int CHSEAPowerContribution::FindSubsystemIndex(const CHSEAPowerContribution* table, const QString& name)
{
    return table ? table->m_subsystems.GetIndex(name) : -1;
}

double* CHSEAPowerContribution::GetDataPointer(int band, int column, int table)
{
    // Any table number other than kPower and kLeak selects the rates. The pointer is good only
    // until Allocate or a load replaces the vectors.
    std::vector<double>& v = table == kPower ? m_power : table == kLeak ? m_leak : m_rate;
    return &v[Cell(band, column)];
}

double CHSEAPowerContribution::GetValue(int band, int column, int table) const
{
    const std::vector<double>& v = table == kPower ? m_power : table == kLeak ? m_leak : m_rate;
    return v[Cell(band, column)];
}

void CHSEAPowerContribution::Recalculate()
{
    for (int b = 0; b < GetDataCount(); ++b) {
        double in = 0.0;
        double out = 0.0;
        int inCount = 0;
        int outCount = 0;
        // The loop includes column m_count, so the own input power counts as a flow. Zero power
        // belongs to neither direction.
        for (int j = 0; j <= m_count; ++j) {
            const double p = m_power[Cell(b, j)];
            if (p > 0.0) {
                in += p;
                ++inCount;
            } else if (p < 0.0) {
                out += -p;
                ++outCount;
            }
        }
        m_inTotal[size_t(b)] = in;
        m_outTotal[size_t(b)] = out;
        m_inCount[size_t(b)] = inCount;
        m_outCount[size_t(b)] = outCount;
        // Both directions share one base, so their rates compare directly. Powers 6, 2 and -4 give
        // in 8 and out 4, hence rates 75, 25 and -50; outflow rates keep their sign.
        const double m = in > out ? in : out;
        for (int j = 0; j <= m_count; ++j) {
            const double r = m != 0.0 ? m_power[Cell(b, j)] * 100.0 / m : 0.0;
            // A NaN or infinite quotient, as from a non-finite power, is stored as 0 so that it
            // does not reach the cells or colours.
            m_rate[Cell(b, j)] = std::isfinite(r) ? r : 0.0;
        }
        RankFlows(b);
    }
}

void CHSEAPowerContribution::RankFlows(int band)
{
    // Both pointers address this band's row of m_count + 1 entries, enough even if every column
    // flows the same way.
    int32_t* in = &m_inRank[Cell(band, 0)];
    int32_t* out = &m_outRank[Cell(band, 0)];
    std::fill_n(in, m_count + 1, -1);
    std::fill_n(out, m_count + 1, -1);
    int ni = 0;
    int no = 0;
    for (int j = 0; j <= m_count; ++j) {
        const double p = m_power[Cell(band, j)];
        if (p > 0.0)
            in[ni++] = j;
        else if (p < 0.0)
            out[no++] = j;
    }
    const auto power = [&](int j) { return m_power[Cell(band, j)]; };
    // Selection sort of column indices, largest inflow first. Powers 2, -4, 6, -1 collect in = {0,
    // 2}, which becomes {2, 0}; the power table itself is not moved.
    for (int k = 0; k < ni; ++k) {
        int best = k;
        for (int l = k + 1; l < ni; ++l)
            if (power(in[l]) > power(in[best]))
                best = l;
        std::swap(in[k], in[best]);
    }
    // Outflows are negative, so the smallest value is the strongest flow and comes first: -4 ranks
    // before -1.
    for (int k = 0; k < no; ++k) {
        int best = k;
        for (int l = k + 1; l < no; ++l)
            if (power(out[l]) < power(out[best]))
                best = l;
        std::swap(out[k], out[best]);
    }
}

double CHSEAPowerContribution::GetInflowTotal(int band) const
{
    return band >= 0 && band < GetDataCount() ? m_inTotal[size_t(band)] : 0.0;
}

double CHSEAPowerContribution::GetOutflowTotal(int band) const
{
    return band >= 0 && band < GetDataCount() ? m_outTotal[size_t(band)] : 0.0;
}

int CHSEAPowerContribution::GetInflowCount(int band) const
{
    return band >= 0 && band < GetDataCount() ? m_inCount[size_t(band)] : 0;
}

int CHSEAPowerContribution::GetOutflowCount(int band) const
{
    return band >= 0 && band < GetDataCount() ? m_outCount[size_t(band)] : 0;
}

QString CHSEAPowerContribution::GetSubsystemLabel(int j) const
{
    if (j >= 0 && j < m_count)
        return m_subsystems.GetAt(j);
    // Column m_count has no entry in the subsystem table, so its label comes from the string
    // resources.
    if (j == m_count)
        return RevoContext().LoadString(RevoStr::PathExtraEntry);
    return QString();
}

int CHSEAPowerContribution::GetRankedIndex(int band, int position) const
{
    if (band < 0 || band >= GetDataCount() || position < 0 || position >= m_count)
        return -1;
    return m_inRank[Cell(band, position)];
}

int CHSEAPowerContribution::GetRankedOutflowIndex(int band, int position) const
{
    if (band < 0 || band >= GetDataCount() || position < 0 || position >= m_count)
        return -1;
    return m_outRank[Cell(band, position)];
}

void CHSEAPowerContribution::SelectSubsystemInModel(int row, int col, int band, const SubsystemMarker& mark) const
{
    if (!mark || band < 0 || band >= GetDataCount())
        return;
    // Name columns mark just the one subsystem of the clicked cell; -1 is passed in place of a
    // palette index.
    if (col == 1 || col == 4) {
        QString name = GetTableCellData(row, col, band, 0);
        CGfxUtil::RemoveWaveSign(name);
        if (!name.isEmpty())
            mark(name, -1);
        return;
    }
    const bool outflow = col == 5 || col == 6;
    if (!outflow && col != 2 && col != 3)
        return;
    const int32_t* rank = outflow ? &m_outRank[Cell(band, 0)] : &m_inRank[Cell(band, 0)];
    // Entries fill from the front, so an empty first position means there is no flow in this
    // direction.
    if (rank[0] < 0)
        return;
    // The strongest flow sets the top of the colour scale. For outflows both this rate and the
    // ones compared with it are negative.
    const double top = m_rate[Cell(band, rank[0])];
    for (int p = 0; p <= m_count; ++p) {
        const int e = rank[p];
        QString label = e >= 0 ? GetSubsystemLabel(e) : QString();
        const int wave = CGfxUtil::GetWaveType(label, 1);
        // Only subsystems whose label gives a flexural or cavity wave are marked; the sign is
        // removed afterwards because the wave type is read from it.
        if (wave != CGfxUtil::kWaveFlexural && wave != CGfxUtil::kWaveCavity)
            continue;
        CGfxUtil::RemoveWaveSign(label);
        mark(label, RankPaletteIndex(m_rate[Cell(band, e)], top));
    }
}

uint32_t CHSEAPowerContribution::GetTableCellColor(int row, int col, int band) const
{
    if (row <= 0 || (col != 3 && col != 6) || band < 0 || band >= GetDataCount() || row - 1 > m_count)
        return 0;
    const int32_t* rank = col == 3 ? &m_inRank[Cell(band, 0)] : &m_outRank[Cell(band, 0)];
    // Grid row 1 shows rank position 0, as row 0 is the heading.
    const int e = rank[row - 1];
    if (e < 0)
        return 0;
    return RankPaletteColor(RankPaletteIndex(m_rate[Cell(band, e)], m_rate[Cell(band, rank[0])]));
}

void CHSEAPowerContribution::GetSelection(int row, int col, int band, QStringList& list) const
{
    list.append(GetTableCellData(row, col, band, 0));
}

int CHSEAPowerContribution::GetTableRowCount(int band) const
{
    if (band < 0 || band >= GetDataCount())
        return 2;
    // The longer of the two lists sets the height, plus a heading and a totals row: 3 inflows and
    // 5 outflows give 7 rows.
    return std::max(m_inCount[size_t(band)], m_outCount[size_t(band)]) + 2;
}

int CHSEAPowerContribution::GetTableColCount(int) const
{
    return 7;
}

QString CHSEAPowerContribution::GetFreqIndicator(int band) const
{
    return band >= 0 && band < GetDataCount() ? CGfxUtil::GetManipulatedFrequencyString(DataIndex(band)) : QString();
}

QString CHSEAPowerContribution::FlowCell(int entry, int band, int precision, bool outflow, int what) const
{
    // The shorter list runs out before the last data row; its remaining cells have entry -1 and
    // stay blank.
    if (entry < 0)
        return QString();
    double p = m_power[Cell(band, entry)];
    double l = m_leak[Cell(band, entry)];
    double r = m_rate[Cell(band, entry)];
    // The heading already tells the direction, so outflows are shown as magnitudes.
    if (outflow) {
        p = std::fabs(p);
        l = std::fabs(l);
        r = std::fabs(r);
    }
    switch (what) {
    case 0:
        return GetSubsystemLabel(entry);
    case 1: {
        // The leak part is split off the total: power 5 with leak 2 reads as 3 + 2, and without a
        // leak just the one number is shown.
        QString text = CNumberText::Significant(p - l, precision + 1);
        if (l > 0.0)
            text += QStringLiteral(" + ") + CNumberText::Significant(l, precision + 1);
        return text;
    }
    default:
        return CGfxUtil::GenFormat(r, precision);
    }
}

QString CHSEAPowerContribution::GetTableCellData(int row, int col, int band, int precision) const
{
    if (band < 0 || band >= GetDataCount() || row < 0 || col < 0 || col > 6)
        return QString();
    const int last = GetTableRowCount(band) - 1;
    if (row == 0) {
        static const char* const kHeads[] = {"",         "Flow in from",      "Inflow Power (W)", "Rate (%)",
                                             "Flow out to", "Outflow Power (W)", "Rate (%)"};
        return col == 0 ? GetFreqIndicator(band) : QString::fromLatin1(kHeads[col]);
    }
    // Totals are handled before the rank lookup because this row has no rank position of its own.
    if (row == last) {
        switch (col) {
        case 1:
            return QStringLiteral("<<Inflow>>");
        case 2:
            return CNumberText::Significant(m_inTotal[size_t(band)], precision + 1);
        case 4:
            return QStringLiteral("<<Outflow>>");
        case 5:
            return CNumberText::Significant(m_outTotal[size_t(band)], precision + 1);
        default:
            return QString();
        }
    }
    if (row > last || row - 1 > m_count)
        return QString();
    if (col == 0)
        return QString::number(row);
    const bool outflow = col >= 4;
    const int entry = outflow ? m_outRank[Cell(band, row - 1)] : m_inRank[Cell(band, row - 1)];
    // Columns 1 to 3 and 4 to 6 both map to what = 0, 1, 2 for name, power and rate; column 5
    // gives outflow with what = 1.
    return FlowCell(entry, band, precision, outflow, outflow ? col - 4 : col - 1);
}

QString CHSEAPowerContribution::GetExportText() const
{
    QString text;
    for (int b = 0; b < GetDataCount(); ++b) {
        if (b > 0)
            text += QStringLiteral("\n\n");
        text += ExportFrequencyText(DataIndex(b)) + QStringLiteral("\tPower(W)\tLeak(W)\tRate(%)");
        for (int j = 0; j < m_count; ++j) {
            const double p = m_power[Cell(b, j)];
            const double l = m_leak[Cell(b, j)];
            if (p - l == 0.0)
                continue;
            text += QLatin1Char('\n') + GetSubsystemLabel(j);
            if (l != 0.0)
                text += QString::asprintf("\t%e\t%e\t%e", p - l, l, m_rate[Cell(b, j)]);
            else
                text += QString::asprintf("\t%e\t\t%e", p - l, m_rate[Cell(b, j)]);
        }
    }
    text += QLatin1Char('\n');
    return text;
}

bool CHSEAPowerContribution::CopyToClipboard(QString& out, int, int, const CZoTableRect*) const
{
    // Flag, band and rectangle are ignored: the text of all bands is appended to whatever out
    // already holds.
    out += GetExportText();
    return true;
}

void CHSEAPowerContribution::Serialize(CArchive& ar)
{
    // The base part goes first in both directions; on loading, GetDataCount() is needed below to
    // work out the number of cells.
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << int32_t(m_count);
        // The whole power table is written before the whole leak table, and loading reads them in
        // the same order.
        for (const std::vector<double>* table : {&m_power, &m_leak})
            for (double v : *table)
                ar << v;
        return;
    }
    ar.ReadSchema(kSchema, "CHSEAPowerContribution");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        ar.Fail(QStringLiteral("power contribution \"%1\" with a negative column count").arg(GetName().left(64)));
    const uint64_t cells = uint64_t(GetDataCount()) * (uint64_t(count) + 1);
    // Checked before allocating: 10 bands with a count of 4 make 50 cells, so two tables need 800
    // bytes.
    if (2 * cells * sizeof(double) > ar.Remaining())
        ar.Fail(QStringLiteral("power contribution \"%1\": %2 values do not fit in what is left")
                    .arg(GetName().left(64))
                    .arg(2 * cells));
    std::vector<double> power(static_cast<size_t>(cells), 0.0);
    std::vector<double> leak(static_cast<size_t>(cells), 0.0);
    for (double& v : power)
        ar >> v;
    for (double& v : leak)
        ar >> v;
    m_count = count;
    // Allocate reads the new m_count and zeroes all tables, so it must run before the loaded
    // vectors are moved in and before Recalculate rebuilds the rest.
    Allocate();
    m_power = std::move(power);
    m_leak = std::move(leak);
    Recalculate();
}
