// The table of what the windows hold (docs/window-holds.md), read as the window tables of both
// programs read it: each row's window classes, the folder they live in, the paths that destroy
// what they hold and the row's state. The tests take their cases from it, so a row added there is
// a case (or a failure naming the missing case) here.
#pragma once

#include "SeaDocTable.h"
#include "SeaTestPaths.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace sea_window_holds {

struct Row {
    QString program;    ///< "revo" or "harlo"
    QString label;      ///< the first cell as written
    QStringList classes; ///< the classes named in the first cell
    QString folder;     ///< the first path named in the first cell, e.g. "revo/shell/ui/"
    QStringList paths;  ///< the destroying paths the row names (see PathNames)
    bool answeredBusy = false; ///< the row says its paths are answered busy while it runs
    QString state;      ///< the last cell
    int line = 0;       ///< 1-based line in the file
};

/// The path names of the table, longest first so that "Remove Model" is not read as "Remove".
inline const QStringList& PathNames()
{
    static const QStringList names = {
        QStringLiteral("Delete SYSTEM"), QStringLiteral("Delete Models"), QStringLiteral("Set As Default"),
        QStringLiteral("Remove Model"),  QStringLiteral("Delete"),        QStringLiteral("Remove"),
        QStringLiteral("Reopen"),        QStringLiteral("Close"),         QStringLiteral("Import"),
        QStringLiteral("Recalc"),        QStringLiteral("Inputs"),
    };
    return names;
}

inline QString TablePath() { return SeaSourceDir() + QStringLiteral("/docs/window-holds.md"); }

using sea_doc_table::SplitCells;

inline QStringList PathsIn(QString cell)
{
    QStringList found;
    cell.remove(QRegularExpression(QStringLiteral("`[^`]*`"))); // member names are no paths
    for (const QString& name : PathNames()) {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
        if (cell.contains(word)) {
            found << name;
            cell.replace(word, QStringLiteral(" "));
        }
    }
    return found;
}

/// Every row of both programs' tables; empty when the file cannot be read.
inline std::vector<Row> ReadRows()
{
    std::vector<Row> rows;
    const QRegularExpression ticked(QStringLiteral("`([^`]*)`"));
    for (const sea_doc_table::Line& line : sea_doc_table::ProgramTableLines(TablePath())) {
        const QStringList& cells = line.cells;
        if (cells.size() < 6 || cells[0].startsWith(QStringLiteral("window class")) || cells[0].startsWith(QLatin1Char('-')))
            continue;
        Row row;
        row.program = line.program;
        row.label = cells[0];
        row.line = line.line;
        for (auto it = ticked.globalMatch(cells[0]); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (name.contains(QLatin1Char('/'))) {
                if (row.folder.isEmpty())
                    row.folder = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
            } else if (name.startsWith(QLatin1Char('C'))) {
                row.classes << name;
            }
        }
        row.paths = PathsIn(cells[4]);
        row.answeredBusy = cells[4].contains(QStringLiteral("answered busy"))
                           || cells[2].contains(QStringLiteral("for its own modal run"))
                           || cells[2].contains(QStringLiteral("for the modal run"));
        row.state = cells[5];
        rows.push_back(row);
    }
    return rows;
}

/// The rows of one program whose first named folder starts with one of `folders`.
inline std::vector<Row> RowsIn(const QString& program, const QStringList& folders)
{
    std::vector<Row> picked;
    for (const Row& row : ReadRows()) {
        if (row.program != program)
            continue;
        for (const QString& folder : folders)
            if (row.folder.startsWith(folder)) {
                picked.push_back(row);
                break;
            }
    }
    return picked;
}

/// A row's key in a test's table of cases: its first class, or its label where it names none.
inline QString KeyOf(const Row& row) { return row.classes.isEmpty() ? row.label : row.classes.first(); }

/// What a test's table of cases lacks or has beyond the rows: "missing: ...; unknown: ...", or
/// empty when each row's key has a case and each case a row.
inline QString Mismatch(const std::vector<Row>& rows, const QSet<QString>& cases)
{
    QStringList missing;
    QSet<QString> keys;
    for (const Row& row : rows) {
        keys.insert(KeyOf(row));
        if (!cases.contains(KeyOf(row)))
            missing << QStringLiteral("%1 (line %2)").arg(KeyOf(row)).arg(row.line);
    }
    QStringList unknown;
    for (const QString& key : cases)
        if (!keys.contains(key))
            unknown << key;
    unknown.sort();
    if (missing.isEmpty() && unknown.isEmpty())
        return {};
    return QStringLiteral("missing: %1; unknown: %2").arg(missing.join(QStringLiteral(", ")), unknown.join(QStringLiteral(", ")));
}

/// What a test's table of cases (anything with a `key` per case) lacks or has beyond the rows;
/// see Mismatch.
template <class Cases>
QString CasesMismatch(const std::vector<Row>& rows, const Cases& cases)
{
    QSet<QString> keys;
    for (const auto& c : cases)
        keys.insert(c.key);
    return Mismatch(rows, keys);
}

/// The case of a row in a test's table of cases, or null where it has none.
template <class Case>
const Case* CaseOf(const std::vector<Case>& cases, const Row& row)
{
    for (const Case& c : cases)
        if (c.key == KeyOf(row))
            return &c;
    return nullptr;
}

/// The row a case's key names, or null where none does.
inline const Row* RowOf(const std::vector<Row>& rows, const QString& key)
{
    for (const Row& row : rows)
        if (KeyOf(row) == key)
            return &row;
    return nullptr;
}

} // namespace sea_window_holds
