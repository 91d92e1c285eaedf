// A subsystem table handed to a client: a list of subsystem names that belongs to the client
// alone (a copy of a model project's table, or one made for the client by a member). Members
// that fill a table the client passes in (FindNegativeModalEnergy) write into it.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include "element/CZoSubsystemTable.h"

#include <QString>

class CRevoSubsystemTableAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    explicit CRevoSubsystemTableAuto(const CZoSubsystemTable& table = CZoSubsystemTable());

    CZoSubsystemTable& Table() { return m_table; }
    const CZoSubsystemTable& Table() const { return m_table; }

    // --- members, in table order ---------------------------------------------------------------
    int Count() const;                      // 1
    QString Item(int index) const;          // 2: the name; 3/11902 (1) outside the table
    int GetIndex(const QString& name) const; // 3: -1 when absent
    int Add(const QString& name);           // 4: the new position
    void Clear();                           // 5

private:
    CZoSubsystemTable m_table;
};
