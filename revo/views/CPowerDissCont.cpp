/*
 * Keeps a flat array of dissipations, n + 1 cells per band for n subsystems, and derives from it
 * percentages and a ranking in the same layout. Recalculate fills both derived arrays, so it must
 * run after a write through Dissipation before rates, order or table cells are read. The table
 * methods show headings in row 0 and the subsystems below it by rank, while the clipboard text
 * keeps table order. Only the subsystem table and the dissipations are stored beyond the base
 * class's data.
 */
#include "views/CPowerDissCont.h"

#include "archive/CArchive.h"
#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"

#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(CPowerDissCont, CZoFuncElement)

CPowerDissCont::CPowerDissCont() : CZoFuncElement(QString(), 0, nullptr, 0, 0) {}

CPowerDissCont::CPowerDissCont(const QString& name, const CZoSubsystemTable& table, int bandCount, CMElement* parent)
    : CZoFuncElement(name, bandCount, parent, 0, 0), m_subsystems(table)
{
    const size_t cells = size_t(bandCount) * size_t(table.GetCount() + 1);
    m_diss.assign(cells, 0.0);
    Recalculate();
}

// The extra entry at j = n counts neither toward the total nor in the ranking: its rate stays 0
// and position n keeps index n. Dissipations 1, 3 and 2 give rates of about 16.7, 50 and 33.3 and
// the order 1, 2, 0.
void CPowerDissCont::Recalculate()
{
    const int n = GetCount();
    const size_t cells = size_t(GetDataCount()) * size_t(n + 1);
    m_rate.assign(cells, 0.0);
    m_order.assign(cells, 0);
    for (int b = 0; b < GetDataCount(); ++b) {
        double total = 0.0;
        for (int j = 0; j < n; ++j)
            total += m_diss[Cell(b, j)];
        for (int j = 0; j < n; ++j) {
            // A band that dissipates nothing has no shares to give.
            const double r = total != 0.0 ? m_diss[Cell(b, j)] * 100.0 / total : 0.0;
            // An infinite or NaN dissipation, or an overflow in the product, can make the rate
            // non-finite; it is then kept as 0.
            m_rate[Cell(b, j)] = std::isfinite(r) ? r : 0.0;
        }
        int32_t* order = &m_order[Cell(b, 0)];
        for (int j = 0; j <= n; ++j)
            order[j] = j;
        for (int p = 0; p + 1 < n; ++p)
            for (int q = p + 1; q < n; ++q)
                if (m_diss[Cell(b, order[q])] > m_diss[Cell(b, order[p])])
                    std::swap(order[p], order[q]);
    }
}

int CPowerDissCont::GetTableRowCount(int band) const
{
    return band >= 0 && band < GetDataCount() ? GetCount() + 1 : 0;
}

int CPowerDissCont::GetTableColCount(int band) const
{
    return band >= 0 && band < GetDataCount() ? 4 : 0;
}

QString CPowerDissCont::GetFreqIndicator(int band) const
{
    return band >= 0 && band < GetDataCount() ? CGfxUtil::GetManipulatedFrequencyString(DataIndex(band)) : QString();
}

QString CPowerDissCont::GetTableCellData(int row, int col, int band, int precision) const
{
    if (band < 0 || band >= GetDataCount() || row < 0 || row > GetCount() || col < 0 || col > 3)
        return QString();
    if (row == 0) {
        switch (col) {
        case 0: return CGfxUtil::GetManipulatedFrequencyString(DataIndex(band)) + QStringLiteral("[Hz]");
        case 1: return QStringLiteral("Shells");
        case 2: return QStringLiteral("Dissipation (W)");
        default: return QStringLiteral("Rate (%)");
        }
    }
    // Row 1 is display position 0, the largest. The last row is position n - 1, so the extra entry
    // is not shown.
    const int j = GetOrder(band, row - 1);
    switch (col) {
    case 0: return QString::number(row);
    case 1: return m_subsystems.GetAt(j);
    case 2: return CNumberText::Significant(GetDissipation(band, j), precision + 1);
    default: return CNumberText::Significant(GetRate(band, j), precision + 1);
    }
}

bool CPowerDissCont::CopyToClipboard(QString& out, int, int, const CZoTableRect*) const
{
    // QString::asprintf writes numbers without the locale.
    for (int b = 0; b < GetDataCount(); ++b) {
        out += QString::asprintf("%g\tDissipation (W)\tRate (%%)\n", DataIndex(b));
        for (int j = 0; j < GetCount(); ++j)
            out += m_subsystems.GetAt(j) + QString::asprintf("\t%e\t%e\n", GetDissipation(b, j), GetRate(b, j));
        out += QStringLiteral("\r\n");
    }
    return true;
}

void CPowerDissCont::Serialize(CArchive& ar)
{
    CZoFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar.WriteObject(&m_subsystems);
        // No count is written: the loader works it out as bands times (subsystems + 1).
        for (double v : m_diss)
            ar << v;
        return;
    }
    ar.ReadSchema(kSchema, "CPowerDissCont");
    std::unique_ptr<CZoSubsystemTable> table(ar.ReadObjectAs<CZoSubsystemTable>(CClassAllowList{RUNTIME_CLASS(CZoSubsystemTable)}));
    if (!table)
        ar.Fail(QStringLiteral("dissipated power \"%1\" without its subsystem table").arg(GetName().left(64)));
    // With 3 bands and 4 subsystems this is 15 values, 120 bytes. The size is compared before the
    // vector is allocated, so that a count the archive cannot back does not ask for that memory.
    const uint64_t cells = uint64_t(GetDataCount()) * (uint64_t(table->GetCount()) + 1);
    if (cells * sizeof(double) > ar.Remaining())
        ar.Fail(QStringLiteral("dissipated power \"%1\": %2 values do not fit in what is left")
                    .arg(GetName().left(64))
                    .arg(cells));
    std::vector<double> diss(static_cast<size_t>(cells), 0.0);
    for (double& v : diss)
        ar >> v;
    // These members change only after every value has been read; rates and ranking are not in the
    // archive and are rebuilt.
    m_subsystems = *table;
    m_diss = std::move(diss);
    Recalculate();
}
