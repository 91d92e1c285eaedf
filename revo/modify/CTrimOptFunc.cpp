/*
 * Keeps the marked shells in a table of their own beside the result columns. A column index is
 * therefore turned into its shell name before the marks are searched, and a mark follows the name,
 * not the position.
 */
#include "modify/CTrimOptFunc.h"

#include "archive/CArchive.h"

IMPLEMENT_SERIAL(CTrimOptFunc, CMultiDBFunc)

CTrimOptFunc::CTrimOptFunc(const QString& name, const CZoSubsystemTable& shells, int bandCount, CMElement* parent,
                           int typeId)
    : CMultiDBFunc(name, shells, bandCount, parent, typeId)
{
}

void CTrimOptFunc::MarkShell(const QString& shell)
{
    if (GetIndex(shell) >= 0 && m_marked.GetIndex(shell) < 0)
        m_marked.Add(shell);
}

bool CTrimOptFunc::IsShellMarked(int index) const
{
    return index >= 0 && index < GetSubsystemCount() && m_marked.GetIndex(GetSubsystem(index)) >= 0;
}

void CTrimOptFunc::Serialize(CArchive& ar)
{
    // The vector function's own data, then the marks; no layer of the decibel function between.
    CZoUnfixVecFunc::Serialize(ar);
    // Reading must take schema and marks in this same order.
    if (ar.IsStoring())
        ar.WriteSchema(kSchema);
    else
        ar.ReadSchema(kSchema, "CTrimOptFunc");
    m_marked.Serialize(ar);
}
