/*
 * Turns pasted text into rows of numbers: line ends are unified, the text is split at lines and
 * tabs, and ParseCell reads each cell. The rows are gathered in a local vector and handed over
 * only at the end, so a refused paste leaves the caller's cells as they were. Rows may differ in
 * length.
 */
#include "views/CTablePaste.h"

#include <QStringList>

#include <cmath>

bool CTablePaste::ParseCell(const QString& cell, double& value, bool noDataText)
{
    const QString t = cell.trimmed();
    if (noDataText && t == QLatin1String("---")) {
        value = kNoData;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok); // QString::toDouble reads the C locale whatever the user's
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool CTablePaste::Parse(const QString& text, std::vector<std::vector<double>>& cells, QString& error)
{
    QString normalised = text;
    // The pair is replaced first; otherwise it would become two line ends and add an empty line
    // between rows.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    std::vector<std::vector<double>> parsed;
    for (int r = 0; r < lines.size(); ++r) {
        QStringList fields = lines[r].split(QLatin1Char('\t'));
        // A copied row may end with a tab.
        if (fields.size() > 1 && fields.last().trimmed().isEmpty())
            fields.removeLast();
        std::vector<double> row;
        for (int c = 0; c < fields.size(); ++c) {
            double v = 0.0;
            if (!ParseCell(fields[c], v, true)) {
                error = QStringLiteral("row %1, column %2: \"%3\" is not a number")
                            .arg(r + 1)
                            .arg(c + 1)
                            .arg(fields[c].trimmed());
                return false;
            }
            row.push_back(v);
        }
        parsed.push_back(std::move(row));
    }
    cells = std::move(parsed);
    error.clear();
    return true;
}
