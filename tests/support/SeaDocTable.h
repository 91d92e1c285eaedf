// The tables of the docs that tests take their cases from (docs/window-holds.md,
// docs/long-operations.md): a section per program, "## ... (revo)" or "## ... (harlo)", and its
// table lines split into cells.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace sea_doc_table {

struct Line {
    QString program;   ///< "revo" or "harlo"
    QStringList cells; ///< trimmed, without the outer bars
    int line = 0;      ///< 1-based line in the file
};

inline QStringList SplitCells(const QString& line)
{
    QString body = line.trimmed();
    if (body.startsWith(QLatin1Char('|')))
        body.remove(0, 1);
    if (body.endsWith(QLatin1Char('|')))
        body.chop(1);
    QStringList cells = body.split(QLatin1Char('|'));
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

/// Every table line of the programs' sections; empty when the file cannot be read.
inline std::vector<Line> ProgramTableLines(const QString& path)
{
    std::vector<Line> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString program;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QStringLiteral("## ")))
            program = line.contains(QStringLiteral("(revo)"))    ? QStringLiteral("revo")
                      : line.contains(QStringLiteral("(harlo)")) ? QStringLiteral("harlo")
                                                                  : QString();
        if (program.isEmpty() || !line.startsWith(QLatin1Char('|')))
            continue;
        out.push_back({program, SplitCells(line), i + 1});
    }
    return out;
}

} // namespace sea_doc_table
