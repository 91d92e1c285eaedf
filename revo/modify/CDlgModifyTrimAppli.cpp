/*
 * Tabulates which cavity each shell face looks at and exchanges the trims of a shell's two faces
 * directly in the working database. Rows hold copied texts and flags, so they have to be fetched
 * again after a swap. A cell's row and column lead back to the same set and face.
 */
#include "modify/CDlgModifyTrimAppli.h"

#include "modify/CExportModel.h"
#include "modify/CTrimEditSession.h"

#include "trim/CZoTrimDatabase.h"

std::vector<CDlgModifyTrimAppli::Row> CDlgModifyTrimAppli::GetRows() const
{
    std::vector<Row> rows;
    if (!m_work)
        return rows;
    // No set is skipped, even one without maps, so a row's index equals the set index CavityOfCell
    // looks up.
    for (int i = 0; i < m_work->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = m_work->GetTrimSet(i);
        Row row;
        row.shell = set->GetName();
        row.set = set;
        for (int face = 0; face < 2; ++face) {
            const CZoTrimMap* map = set->GetTrimMap(face);
            if (!map)
                continue;
            const QString cavity = map->GetCavity();
            const QString defaultName = face == 0 ? QStringLiteral("Face 1") : QStringLiteral("Face 2");
            // After a swap of default-named faces, face 0 carries the name "Face 2" and reads
            // "cavity (Face 2)".
            row.faces[face].text = !cavity.isEmpty() && map->GetName() != defaultName
                ? QStringLiteral("%1 (%2)").arg(cavity, map->GetName())
                : cavity;
            row.faces[face].carriesTrims = CExportModel::HasTreatment(*map);
        }
        rows.push_back(row);
    }
    return rows;
}

QString CDlgModifyTrimAppli::CavityOfCell(int row, int column) const
{
    CZoTrimMapSet* set = m_work ? m_work->GetTrimSet(row) : nullptr;
    if (!set || column < 1 || column > 2)
        return QString();
    return set->GetCavity(column - 1);
}

bool CDlgModifyTrimAppli::SwapFaceTrims(const QString& shell)
{
    CZoTrimMapSet* set = m_work ? m_work->GetTrimSet(shell) : nullptr;
    CZoTrimMap* map0 = set ? set->GetTrimMap(0) : nullptr;
    CZoTrimMap* map1 = set ? set->GetTrimMap(1) : nullptr;
    if (!map0 || !map1 || set->GetCavity(0).isEmpty() || set->GetCavity(1).isEmpty())
        return false;
    if (!CExportModel::HasTreatment(*map0) && !CExportModel::HasTreatment(*map1))
        return false;
    if (!CTrimEditSession::CheckEditable(set))
        return false;
    // Each map keeps facing its own cavity: the trims change faces.
    const QString cavity0 = map0->GetCavity();
    const QString cavity1 = map1->GetCavity();
    const QString name0 = map0->GetName();
    const QString name1 = map1->GetName();
    // Holds face 0's content, which the first assignment overwrites. Whole maps are assigned, so
    // name and cavity are set afterwards: the name travels with the trims, the cavity stays with
    // the face.
    CZoTrimMap temp(name0, nullptr, cavity0);
    temp = *map0;
    *map0 = *map1;
    map0->SetName(name1);
    map0->SetCavity(cavity0);
    *map1 = temp;
    map1->SetName(name0);
    map1->SetCavity(cavity1);
    map0->SetModifiedFlag(1);
    map1->SetModifiedFlag(1);
    return true;
}
