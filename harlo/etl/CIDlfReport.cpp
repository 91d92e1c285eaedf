/*
 * Reads a tab-separated text report into one flat list of rows plus bands that point into it by
 * start and count. Old contents are cleared only after the file has opened, so a failed load keeps
 * them.
 */
#include "etl/CIDlfReport.h"

#include <QFile>
#include <QStringList>

bool CIDlfReport::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1\n%2").arg(file.errorString(), path);
        return false;
    }
    m_rows.clear();
    m_bands.clear();
    auto readLine = [&file](QString& line) {
        if (file.atEnd())
            return false;
        line = QString::fromUtf8(file.readLine());
        // Reports written on other systems end their lines with CR LF.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return true;
    };
    QString line;
    while (readLine(line)) {
        Band band;
        band.band = line.section(QLatin1Char('\t'), 0, 0);
        band.first = int(m_rows.size());
        // Reads rows until a line has fewer than two fields, normally the blank separator, which
        // is consumed here. A header without rows gives count 0 and is dropped.
        while (readLine(line)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() < 2)
                break;
            m_rows.append({band.band, fields[0], fields[1]});
            ++band.count;
        }
        if (band.count > 0)
            m_bands.append(band);
    }
    return true;
}
