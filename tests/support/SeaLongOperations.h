// The table of long operations (docs/long-operations.md), read as the long-operation tests of
// both programs read it: each row's operation, what each interruption expects, and whether the
// row has its case yet. The tests take their cases from it, so a row marked tested there is a case
// (or a failure naming the missing case) here.
#pragma once

#include "SeaDocTable.h"
#include "SeaTestPaths.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace sea_long_operations {

/// The interruptions, the table's columns after the first two.
inline const QStringList& Columns()
{
    static const QStringList columns = {QStringLiteral("its window"), QStringLiteral("main window"),
                                        QStringLiteral("toolbar"), QStringLiteral("modeless"),
                                        QStringLiteral("script"), QStringLiteral("keyboard")};
    return columns;
}

struct Row {
    QString program;               ///< "revo" or "harlo"
    QString operation;             ///< the first cell, the case's key
    QMap<QString, QString> expect; ///< column -> "blocked", "busy", "cancels" or "-"
    bool tested = false;           ///< the last cell says "tested" (else "open")
    int line = 0;                  ///< 1-based line in the file
};

inline QString TablePath() { return SeaSourceDir() + QStringLiteral("/docs/long-operations.md"); }

/// Every row of both programs' tables; empty when the file cannot be read.
inline std::vector<Row> ReadRows()
{
    std::vector<Row> rows;
    for (const sea_doc_table::Line& line : sea_doc_table::ProgramTableLines(TablePath())) {
        const QStringList& cells = line.cells;
        if (cells.size() != 3 + Columns().size() || cells[0] == QLatin1String("operation") || cells[0].startsWith(QLatin1Char('-')))
            continue;
        Row row;
        row.program = line.program;
        row.operation = cells[0];
        for (int c = 0; c < Columns().size(); ++c)
            row.expect.insert(Columns()[c], cells[2 + c]);
        row.tested = cells.last() == QLatin1String("tested");
        row.line = line.line;
        rows.push_back(row);
    }
    return rows;
}

/// The rows of one program.
inline std::vector<Row> RowsOf(const QString& program)
{
    std::vector<Row> picked;
    for (const Row& row : ReadRows())
        if (row.program == program)
            picked.push_back(row);
    return picked;
}

/// What a test's cases lack or have beyond the rows: "missing: ...; unknown: ...", or empty when
/// each tested row has a case and each case a row. A row marked open may have its case already
/// (waiting for the fix its row needs); the tests run only the tested rows.
inline QString Mismatch(const std::vector<Row>& rows, const QSet<QString>& cases)
{
    QStringList missing, unknown;
    QSet<QString> named;
    for (const Row& row : rows) {
        named.insert(row.operation);
        if (row.tested && !cases.contains(row.operation))
            missing << QStringLiteral("%1 (line %2)").arg(row.operation).arg(row.line);
    }
    for (const QString& key : cases)
        if (!named.contains(key))
            unknown << key;
    unknown.sort();
    if (missing.isEmpty() && unknown.isEmpty())
        return {};
    return QStringLiteral("missing: %1; unknown: %2").arg(missing.join(QStringLiteral(", ")), unknown.join(QStringLiteral(", ")));
}

/// The row of an operation, or null where none names it.
inline const Row* RowOf(const std::vector<Row>& rows, const QString& operation)
{
    for (const Row& row : rows)
        if (row.operation == operation)
            return &row;
    return nullptr;
}

} // namespace sea_long_operations
