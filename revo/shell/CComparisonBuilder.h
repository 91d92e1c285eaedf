// The comparison of all results of a model in one function: one column (or four, for a level
// shown against the base model) per result, rows on the sorted union of the results' band
// frequencies, -307 (no data) where a result has no value at a row's frequency. It is a snapshot:
// it keeps the values and the time it was taken, and a result solved again later is not in it.
// The project window starts it, feeds it the first result of a comparison command, and shows
// what it made.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class CHSEAProject;
class CMElement;
class CMultiDBFunc;
class CZoFuncElement;

class CComparisonBuilder {
public:
    /// At most this many results go into one comparison.
    static constexpr int kMaxResults = 99;
    static constexpr double kNoData = -307.0;

    /// The function of one result to compare; null skips the result. Its columns are read by
    /// position (the first one or four values of each point).
    using FunctionOf = std::function<CZoFuncElement*(CMElement* result)>;

    /// Nothing running.
    void Start();
    void End();
    bool IsRunning() const { return m_nComparedResults >= 0; }
    int GetComparedResults() const { return m_nComparedResults; }
    int GetColumnCount() const { return m_nComparisonColumns; }
    /// The function being built; null before the first column.
    CMultiDBFunc* GetFunction() const { return m_pComparison; }

    /// The sorted union of the given frequency lists: each value goes in at its place unless an
    /// equal value is already there.
    static std::vector<double> UnionAxis(const std::vector<std::vector<double>>& frequencies);
    /// The comparison's name for a command (9000, 9100, 9200, 9300) and names.
    static QString ComparisonName(int command, const QString& name1, const QString& name2);
    /// The comparison's element type for a command: 5, 57, 53, 54; 0 for another command.
    static int ComparisonType(int command);
    /// Whether a command in that show-data mode gives four columns per result (else one).
    static bool HasFourColumns(int command, int showDataMode);
    /// What a window showing `element` says of it when it is a comparison of all results: "All
    /// Results, taken <local date and time>"; empty for anything else.
    static QString SnapshotText(const CMElement* element);

    /// Compares every result (type 51, searched below `model`, at most 99) with the function
    /// `functionOf` gives, on the union axis of their bands. The comparison function is made on
    /// the first column added, as a child of `model`; null when no result gave a function.
    CMultiDBFunc* Build(CHSEAProject* model, int command, const QString& name1, const QString& name2,
                        int showDataMode, const FunctionOf& functionOf);

    /// Adds the columns of `function` (owned by `result`) on `axis` to the comparison, making it
    /// under `model` the first time. Values already present stay.
    void AddColumns(const CZoFuncElement* function, const CMElement* result, CMElement* model, int command,
                    const QString& name1, const QString& name2, int showDataMode, const std::vector<double>& axis);

private:
    CMultiDBFunc* m_pComparison = nullptr;
    int m_nComparedResults = -1;
    int m_nComparisonColumns = -1;
};
