// A subsystem table handed to a client: a list of subsystem names that belongs to the client
// alone (a copy of a model project's table, or one made for the client by a member), or the
// document's own table of input subsystems, which the object shows and edits in place. Members
// that fill a table the client passes in (FindNegativeModalEnergy) write into it.
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include "element/CZoSubsystemTable.h"

#include <QString>

#include <memory>

class CRevoDocAuto;

class CRevoSubsystemTableAuto : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    explicit CRevoSubsystemTableAuto(const CZoSubsystemTable& table = CZoSubsystemTable());
    /// A table of the document (`table` lives as long as `owner`'s document): edits mark the
    /// document changed, and calls raise 4/11913 once the document is gone.
    CRevoSubsystemTableAuto(CRevoDocAuto* owner, CZoSubsystemTable* table);

    CZoSubsystemTable& Table();
    const CZoSubsystemTable& Table() const;

    // --- members, in table order ---------------------------------------------------------------
    int Count() const;                      // 1
    QString Item(int index) const;          // 2: the name; 3/11902 (1) outside the table
    int GetIndex(const QString& name) const; // 3: -1 when absent
    int Add(const QString& name);           // 4: the new position
    void Clear();                           // 5

private:
    void Changed() const;

    CZoSubsystemTable m_table;
    CRevoDocAuto* m_pOwner = nullptr;
    std::shared_ptr<const bool> m_alive;
    CZoSubsystemTable* m_pShown = nullptr;
};
