#include "automation/CRevoSubsystemTableAuto.h"

#include "automation/CRevoAutoArgs.h"

const CAutoClass& CRevoSubsystemTableAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using T = CRevoSubsystemTableAuto;
        CAutoClass c(QStringLiteral("Revo.SubsystemTable"));
        c.Get(QStringLiteral("Count"), &T::Count)            // 1
            .Get(QStringLiteral("Item"), &T::Item)           // 2
            .Method(QStringLiteral("GetIndex"), &T::GetIndex) // 3
            .Method(QStringLiteral("Add"), &T::Add)          // 4
            .Method(QStringLiteral("Clear"), &T::Clear);     // 5
        return c;
    }();
    return cls;
}

CRevoSubsystemTableAuto::CRevoSubsystemTableAuto(const CZoSubsystemTable& table)
    : m_table(table)
{
    SetClientOwned(true);
}

int CRevoSubsystemTableAuto::Count() const { return m_table.GetCount(); }

QString CRevoSubsystemTableAuto::Item(int index) const
{
    CRevoAutoArgs::CheckIndex(index, m_table.GetCount(), 1);
    return m_table.GetAt(index);
}

int CRevoSubsystemTableAuto::GetIndex(const QString& name) const { return m_table.GetIndex(name); }

int CRevoSubsystemTableAuto::Add(const QString& name)
{
    CRevoAutoArgs::RequireText(name, 1);
    return m_table.Add(name);
}

void CRevoSubsystemTableAuto::Clear() { m_table.Clear(); }
