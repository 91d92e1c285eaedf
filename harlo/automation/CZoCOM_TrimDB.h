// Proxy of a model's trim database inside a model-program process: the trims of each shell and
// the parts groups with their plate and front-cavity lists.
#pragma once

#include "automation/CZoCOM_MElement.h"

#include <QList>
#include <QString>
#include <QStringList>

class CZoCOM_Trims;
class CZoSubsystemTable;

class CZoCOM_TrimDB : public CZoCOM_MElement {
public:
    /// Fills `proxy` with the trims of `shell`; false (the proxy as it was) when none came back.
    bool GetTrims(const QString& shell, CZoCOM_Trims* proxy) const;

    long GetPartsGroupCount() const;
    QString GetPartsGroupNo(long group) const;
    QString GetPartsGroupName(long group) const;
    /// Replaces the content of `table` by the group's plates and gives their count. When the
    /// group's list does not come back the result is 0 and the table keeps what it held.
    long GetPartsGroupPlateList(long group, CZoSubsystemTable* table) const;
    /// As GetPartsGroupPlateList, for the cavities in front of the group.
    long GetPartsGroupFrontCavityList(long group, CZoSubsystemTable* table) const;

    /// The model program's internal fast path for the design program's ETL items: the whole
    /// database in one answer (read by CTrimOutline); false when none came back.
    bool GetTrimOutline(QStringList* tokens) const;
    /// Sends CTrimOutline's queued edits in one call, applied in order.
    void EditTrims(const QStringList& shells, const QList<int>& edits) const;

private:
    long ReadList(const QString& member, long group, CZoSubsystemTable* table) const;
};
