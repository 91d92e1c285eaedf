/*
 * Gathers one function per result of a model into a single table whose rows are the union of the
 * results' band frequencies. Build collects the results and their bands, makes the axis with
 * UnionAxis and hands each function to AddColumns, which creates the table on the first call and
 * widens it on later ones. The run state is a pointer and two counters, where -1 means idle. The
 * table gets the model as its parent; the builder holds a plain pointer and does not delete it.
 */
#include "shell/CComparisonBuilder.h"

#include "model/CDBFunc.h"
#include "model/CHSEAProject.h"

#include "element/CZoData.h"
#include "element/CZoSubsystemTable.h"
#include "element/ElementTypes.h"

#include <QDateTime>

#include <algorithm>

void CComparisonBuilder::Start()
{
    m_pComparison = nullptr;
    m_nComparedResults = 0;
    m_nComparisonColumns = 0;
}

// Forgets the table without deleting it, so the next column added starts a new one.
void CComparisonBuilder::End()
{
    m_pComparison = nullptr;
    m_nComparedResults = -1;
    m_nComparisonColumns = -1;
}

// Equality is exact, so 100 and 100.001 become two rows. For example, {100, 200} and {125, 200}
// give {100, 125, 200}, because lower_bound finds the second 200 already in place.
std::vector<double> CComparisonBuilder::UnionAxis(const std::vector<std::vector<double>>& frequencies)
{
    std::vector<double> axis;
    for (const auto& list : frequencies)
        for (double f : list) {
            auto at = std::lower_bound(axis.begin(), axis.end(), f);
            if (at == axis.end() || *at != f)
                axis.insert(at, f);
        }
    return axis;
}

QString CComparisonBuilder::ComparisonName(int command, const QString& name1, const QString& name2)
{
    switch (command) {
    case 9000: return QStringLiteral("Energy: [%1]").arg(name1);
    case 9100: return QStringLiteral("Energy Ratio: [%1] [%2]").arg(name1, name2);
    case 9200: return QStringLiteral("Vibration Level: [%1]").arg(name1);
    case 9300: return QStringLiteral("SPL: [%1]").arg(name1);
    default: return QString();
    }
}

int CComparisonBuilder::ComparisonType(int command)
{
    switch (command) {
    case 9000: return ElementType::EnergyFunc;
    case 9100: return ElementType::EnergyRatio;
    case 9200: return ElementType::VelocityLevels;
    case 9300: return ElementType::CavitySpl;
    default: return 0;
    }
}

// The mode matters for the two level commands alone; 9000 and 9100 give one column whatever it is.
bool CComparisonBuilder::HasFourColumns(int command, int showDataMode)
{
    return (command == 9200 || command == 9300) && showDataMode != 0;
}

QString CComparisonBuilder::SnapshotText(const CMElement* element)
{
    const auto* comparison = DynamicDowncast<CMultiDBFunc>(element);
    const int64_t taken = comparison ? comparison->GetSnapshotTime() : 0;
    if (taken <= 0)
        return QString();
    return QStringLiteral("All Results, taken %1")
        .arg(QDateTime::fromSecsSinceEpoch(taken).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// Does not reset the run: if one is already open, the columns are appended to its table, so End or
// Start has to come first when a new table is wanted.
CMultiDBFunc* CComparisonBuilder::Build(CHSEAProject* model, int command, const QString& name1,
                                        const QString& name2, int showDataMode, const FunctionOf& functionOf)
{
    if (!model || !functionOf)
        return nullptr;
    CMElementList found;
    model->Find(ElementType::ResultData, found, true);
    std::vector<CMElement*> results;
    std::vector<std::vector<double>> bands;
    for (CMElement* e : found) {
        if (int(results.size()) >= kMaxResults)
            break;
        results.push_back(e);
        std::vector<double> freqs;
        // A result that is not a CZoData adds no bands to the axis but stays in the list, so its
        // function can still fill rows that other results supply.
        if (const auto* data = DynamicDowncast<CZoData>(e))
            for (int i = 0; i < data->GetFreqCount(); ++i)
                freqs.push_back(data->GetFreq(i));
        bands.push_back(std::move(freqs));
    }
    const std::vector<double> axis = UnionAxis(bands);
    for (CMElement* result : results)
        if (const CZoFuncElement* function = functionOf(result))
            AddColumns(function, result, model, command, name1, name2, showDataMode, axis);
    return m_pComparison;
}

void CComparisonBuilder::AddColumns(const CZoFuncElement* function, const CMElement* result, CMElement* model,
                                    int command, const QString& name1, const QString& name2, int showDataMode,
                                    const std::vector<double>& axis)
{
    // Returning before Start means that a call without rows does not open a run.
    if (!function || !result || axis.empty())
        return;
    if (!IsRunning())
        Start();
    const bool four = HasFourColumns(command, showDataMode);
    const int added = four ? 4 : 1;
    const int rows = int(axis.size());

    CZoSubsystemTable table;
    int oldColumns = 0;
    if (m_pComparison) {
        table = m_pComparison->GetSubsystemTable();
        oldColumns = table.GetCount();
    }
    const QString owner = result->GetName();
    if (four) {
        table.Add(QStringLiteral("This Result :%1").arg(owner));
        table.Add(QStringLiteral("base Result :%1").arg(owner));
        table.Add(QStringLiteral("Diff."));
        table.Add(QStringLiteral("Ext. Diff."));
    } else {
        table.Add(owner);
    }
    const int columns = table.GetCount();

    if (!m_pComparison) {
        m_pComparison = new CMultiDBFunc(ComparisonName(command, name1, name2), table, rows, model,
                                         ComparisonType(command));
        m_pComparison->SetAllValues(kNoData);
        m_pComparison->SetSnapshotTime(QDateTime::currentSecsSinceEpoch());
    } else {
        // Column names repeat ("Diff."), so the old values are carried over by position.
        std::vector<double> old = m_pComparison->GetValues();
        const int oldRows = m_pComparison->GetDataCount();
        m_pComparison->SetSubsystemTable(table);
        m_pComparison->SetDataCount(rows);
        // The copy is row by row at the old width: with 4 old columns, row 2, column 1 is at 2 * 4
        // + 1 = 9. Old values stay at the right frequency only if the axis is the same on each
        // call, as it is within Build.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                m_pComparison->DataValue(r, c) =
                    r < oldRows && c < oldColumns ? old[size_t(r) * size_t(oldColumns) + size_t(c)] : kNoData;
    }

    const int points = function->GetDataCount();
    const int width = function->GetValuesPerPoint();
    // Axis and function are walked together once, so the function's frequencies must ascend too.
    // With points at 100 and 200 on the axis 100, 125, 200, row 125 finds 200 waiting, gets -307
    // and leaves that point for the next row.
    int next = 0; // the function's next frequency not yet taken
    for (int r = 0; r < rows; ++r) {
        m_pComparison->DataIndex(r) = axis[size_t(r)];
        // A frequency below the row can match no later row of the ascending axis.
        while (next < points && function->DataIndex(next) < axis[size_t(r)])
            ++next;
        const bool match = next < points && function->DataIndex(next) == axis[size_t(r)];
        // A function with fewer values per point than columns leaves the rest without data: at
        // width 1, columns 1 to 3 of four get -307.
        for (int k = 0; k < added; ++k)
            m_pComparison->DataValue(r, oldColumns + k) =
                match && k < width ? function->GetPointData(next)[k] : kNoData;
        if (match)
            ++next;
    }
    m_nComparisonColumns += added;
    ++m_nComparedResults;
}
