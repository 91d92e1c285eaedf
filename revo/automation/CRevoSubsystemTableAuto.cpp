/*
 * Gives automation clients a list of subsystem names, held either as a private copy or as a table
 * that stays in the document, depending on the constructor. Members reach the names through
 * Table(), which picks the list and tests on each call that the document still lives. Edits that
 * really alter a document's table then mark that document modified.
 */
#include "automation/CRevoSubsystemTableAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CRevoDoc.h"

#include <utility>

const CAutoClass& CRevoSubsystemTableAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using T = CRevoSubsystemTableAuto;
        CAutoClass c(QStringLiteral("Revo.SubsystemTable"));
        c.Get(QStringLiteral("Count"), &T::Count)            // 1
            .Get(QStringLiteral("Item"), &T::Item)           // 2
            .ReadMethod(QStringLiteral("GetIndex"), &T::GetIndex) // 3
            .WriteMethod(QStringLiteral("Add"), &T::Add)     // 4
            .WriteMethod(QStringLiteral("Clear"), &T::Clear);     // 5
        return c;
    }();
    return cls;
}

CRevoSubsystemTableAuto::CRevoSubsystemTableAuto(const CZoSubsystemTable& table)
    : m_table(table)
{
    SetClientOwned(true);
}

CRevoSubsystemTableAuto::CRevoSubsystemTableAuto(CRevoDocAuto* owner, CZoSubsystemTable* table)
    : m_pOwner(owner), m_alive(owner->AliveToken()), m_pShown(table)
{
    SetClientOwned(true);
}

CZoSubsystemTable& CRevoSubsystemTableAuto::Table()
{
    // The const overload makes the choice and the alive test for both. The cast only takes off the
    // const added here: m_table is part of this non-const object and m_pShown points to a
    // non-const table.
    return const_cast<CZoSubsystemTable&>(std::as_const(*this).Table());
}

const CZoSubsystemTable& CRevoSubsystemTableAuto::Table() const
{
    if (!m_pShown)
        return m_table;
    // Must come after the test of m_pShown, because a private copy has no token to read, and
    // before the pointer is followed, because the table goes with its document.
    if (!*m_alive)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return *m_pShown;
}

void CRevoSubsystemTableAuto::Changed() const
{
    if (m_pShown)
        m_pOwner->GetDocument()->SetModifiedFlag(true);
}

int CRevoSubsystemTableAuto::Count() const { return Table().GetCount(); }

QString CRevoSubsystemTableAuto::Item(int index) const
{
    const CZoSubsystemTable& table = Table();
    CRevoAutoArgs::CheckIndex(index, table.GetCount(), 1);
    return table.GetAt(index);
}

int CRevoSubsystemTableAuto::GetIndex(const QString& name) const { return Table().GetIndex(name); }

int CRevoSubsystemTableAuto::Add(const QString& name)
{
    CZoSubsystemTable& table = Table();
    CRevoAutoArgs::RequireText(name, 1);
    const int count = table.GetCount();
    const int index = table.Add(name);
    // Only a grown list counts as an edit, so a call that leaves the count as it was does not mark
    // the document.
    if (table.GetCount() != count)
        Changed();
    return index;
}

void CRevoSubsystemTableAuto::Clear()
{
    CZoSubsystemTable& table = Table();
    // Clearing an empty table must not mark the document modified.
    if (table.GetCount() == 0)
        return;
    table.Clear();
    Changed();
}
