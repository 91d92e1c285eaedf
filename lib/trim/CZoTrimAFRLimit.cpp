/*
 * Scales down the applied areas on a shell face whose trims together claim more than the share its
 * spacing leaves free. AdjustAll makes two passes over the sets and both faces: the first only
 * reads and gives up on a bad area, the second writes.
 */
#include "trim/CZoTrimAFRLimit.h"

#include "trim/CZoTrimDatabase.h"

#include <algorithm>
#include <cmath>

int CZoTrimAFRLimit::AdjustAll(CZoTrimDatabase* db)
{
    m_lastError.clear();
    if (!db) {
        m_lastError = QStringLiteral("No trim database.");
        return 0;
    }
    // Check everything first: a refusal leaves the database as it was.
    for (int s = 0; s < db->GetTrimSetCount(); ++s) {
        const CZoTrimMapSet* set = db->GetTrimSet(s);
        for (int face = 0; face < 2; ++face) {
            const CZoTrimMap* map = set->GetTrimMap(face);
            for (int i = 0; map && i < map->GetTrimCount(); ++i) {
                const double a = map->GetTrim(i)->GetAppliedArea();
                if (!std::isfinite(a) || a < 0.0) {
                    m_lastError = QStringLiteral("Trim set \"%1\": trim %2 has an invalid applied area.")
                                      .arg(set->GetName()).arg(i + 1);
                    return 0;
                }
            }
        }
    }
    for (int s = 0; s < db->GetTrimSetCount(); ++s) {
        CZoTrimMapSet* set = db->GetTrimSet(s);
        for (int face = 0; face < 2; ++face) {
            CZoTrimMap* map = set->GetTrimMap(face);
            if (!map)
                continue;
            // Of the two values only the spacing's area share counts here; its thickness is
            // ignored.
            double thickness = 0.0, space = 0.0;
            map->GetSpace(thickness, space);
            const double total = map->GetTotalTrimArea();
            const double room = std::max(0.0, 1.0 - space);
            if (total > room + CZoTrimMap::kAreaTolerance) {
                // One factor for the whole face keeps the trims' proportions. With a spacing share
                // of 0.1 and a total of 1.2 the room is 0.9 and the scale 0.75, so a trim of 0.6
                // becomes 0.45.
                const double scale = room / total;
                for (int i = 0; i < map->GetTrimCount(); ++i)
                    map->GetTrim(i)->SetAppliedArea(map->GetTrim(i)->GetAppliedArea() * scale);
            }
        }
    }
    return 1;
}
