/*
 * Lists the trim database as tab-separated text, shell by shell, then by face and trim, with a row
 * for each exported layer. Text builds the whole content in memory without touching a file, and
 * Export writes those bytes out. LayerRow formats damping and trim layers alike, which keeps the
 * two kinds of row the same from the type cell onwards.
 */
#include "modify/CExportTrimInfo.h"

#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QSaveFile>

namespace {

const char* TypeText(int type)
{
    switch (type) {
    case CZoTrimLayer::gap: return "Gap";
    case CZoTrimLayer::plate: return "Plate";
    case CZoTrimLayer::foam: return "Foam";
    case CZoTrimLayer::fibre: return "Fiber";
    default: return "Unknown";
    }
}

/// The five texts of a layer's part information: the non-empty lines, in order.
QStringList PartTexts(const QString& name)
{
    // Blank lines are dropped and lines after the fifth are ignored; padding keeps the number of
    // cells fixed. A name of "12", a blank line and "Door" gives 12, Door and three empty texts.
    QStringList texts = name.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 5);
    while (texts.size() < 5)
        texts << QString();
    return texts;
}

// A property that does not apply to the layer's type still writes its tab, so the cells after it
// keep their place from row to row.
QString LayerRow(const CZoTrimLayer& l)
{
    const int type = l.GetType();
    const bool plate = type == CZoTrimLayer::plate;
    const bool foam = type == CZoTrimLayer::foam;
    const bool fibre = type == CZoTrimLayer::fibre;
    QString row = QStringLiteral("\t") + QLatin1String(TypeText(type));
    // Scaled by 1000 for the list: a stored thickness of 0.0015 is printed as 1.50.
    row += QString::asprintf("\t%.2f", l.m_dThickness * 1000.0);
    row += QString::asprintf("\t%.3e", l.m_dDensity);
    row += plate || foam ? QString::asprintf("\t%.3e", l.m_dE) : QStringLiteral("\t");
    row += plate || foam ? QString::asprintf("\t%.3e", l.m_dG) : QStringLiteral("\t");
    row += !plate ? QString::asprintf("\t%.3e", l.m_dFlowRes) : QStringLiteral("\t");
    row += foam ? QString::asprintf("\t%.2f", l.m_dPorosity) : QStringLiteral("\t");
    row += foam ? QString::asprintf("\t%.2f", l.m_dTortuosity) : QStringLiteral("\t");
    row += plate || foam ? QString::asprintf("\t%.2f", l.m_dEta) : QStringLiteral("\t");
    row += QString::asprintf("\t%d", l.m_bDR ? 1 : 0);
    const QStringList parts = PartTexts(l.GetName());
    // The doubled tab leaves the OptMass cell empty, so the part texts begin under PartNo.
    row += QStringLiteral("\t\t") + parts.join(QLatin1Char('\t'));
    row += fibre || foam ? QString::asprintf("\t\t%.3e", l.m_dVCL) : QStringLiteral("\t\t");
    row += fibre || foam ? QString::asprintf("\t%.3e", l.m_dTCL) : QStringLiteral("\t");
    row += plate || foam ? QString::asprintf("\t\t%.2f", l.m_dEtaMass) : QStringLiteral("\t\t");
    return row + QLatin1Char('\n');
}

} // namespace

QByteArray CExportTrimInfo::Text(const CZoTrimDatabase& database)
{
    static const QString kHeader = QStringLiteral(
        "PROPERTIES\tTYPE\tTHICKNESS\tDENSITY\tYOUNGS\tSHEAR\tRESISTANCE\tPOROSITY\tSTRUCTUAL\tLOSS\tDR\tOptMass\t"
        "PartNo\tPartName\tMatNo\tMatName1\tMatName2\tVCL\tTCL\tLOSS FOR MASS\n");
    QString text;
    for (int s = 0; s < database.GetTrimSetCount(); ++s) {
        const CZoTrimMapSet* set = database.GetTrimSet(s);
        text += QStringLiteral("SHELL\t%1\n").arg(set->GetName());
        for (int face = 0; face < 2; ++face) {
            const CZoTrimMap* map = set->GetTrimMap(face);
            // A face without a map leaves no lines at all, not even its cavity.
            if (!map)
                continue;
            const int f = face + 1;
            text += QStringLiteral("CAVITY%1\t%2\n").arg(f).arg(map->GetCavity());
            text += QStringLiteral("AREAS\t%1\t").arg(map->GetTrimCount())
                + QString::asprintf("%g\n", map->GetTotalTrimArea());
            for (int i = 0; i < map->GetTrimCount(); ++i) {
                const CZoTrim* t = map->GetTrim(i);
                text += QStringLiteral("AREA#\t%1\n").arg(i);
                // No arg() follows the literal, so its percent sign is written as it stands.
                text += QStringLiteral("AREA%\t") + QString::asprintf("%g\n", t->GetAppliedArea());
                text += QStringLiteral("DAMPING%1\t%2\n").arg(f).arg(t->GetBaseLayerCount() - 1);
                text += QStringLiteral("TRIM%1\t%2\n").arg(f).arg(t->GetLayerCount());
                text += kHeader;
                // Leaves out the first and the last base layer and numbers the rest from 0: with
                // four base layers, layer 1 is DF#0 and layer 2 is DF#1. Two or fewer give no
                // rows.
                for (int b = 1; b + 1 < t->GetBaseLayerCount(); ++b)
                    text += QStringLiteral("DF#%1\t").arg(b - 1) + LayerRow(*t->GetBaseLayer(b));
                for (int l = 0; l < t->GetLayerCount(); ++l)
                    text += QStringLiteral("T#%1").arg(l) + LayerRow(*t->GetLayer(l));
            }
        }
    }
    // Written as text: every line ends in CR LF.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open or
// a short write leaves an existing file untouched. `error` may be null.
bool CExportTrimInfo::Export(const CZoTrimDatabase& database, const QString& path, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = Text(database);
    // Opened without the Text flag, because the bytes already hold CR LF and a translation on
    // Windows would double the CR. The order of the tests ensures that commit is reached only
    // after a complete write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Failed to export the trim info.\n[%1]").arg(path);
        return false;
    }
    return true;
}
