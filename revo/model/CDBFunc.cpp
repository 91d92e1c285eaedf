/*
 * Turns stored band values into the text cells of the data tables and puts each class's own schema
 * number into the archive. The two vector classes share one cell routine and differ in the base
 * they extend, while the single spectrum has its own layout of two columns. A cell outside the
 * table comes back as an empty string.
 */
#include "CDBFunc.h"

#include "gfx/CGfxUtil.h"

IMPLEMENT_SERIAL(CDBFunc, CZoFunc)
IMPLEMENT_SERIAL(CMultiDBFunc, CZoUnfixVecFunc)
IMPLEMENT_SERIAL(CCavityDBFunc, CZoCavityFunc)

namespace {

// Rows and columns of the vector tables: names across, band labels down.
QString VectorCell(const CZoVecFunc& f, int row, int col, int page, int decimals, int rows, int cols, int pages)
{
    if (row < 0 || col < 0)
        return QString();
    // The corner must be answered before the two header cases: at column 0 the row test below
    // would see -1 < count and ask for subsystem -1.
    if (row == 0 && col == 0)
        return f.GetName();
    if (row == 0)
        return col - 1 < f.GetSubsystemCount() ? f.GetSubsystem(col - 1) : QString();
    if (col == 0)
        return row - 1 < f.GetDataCount() ? CGfxUtil::GetManipulatedFrequencyString(f.DataIndex(row - 1)) : QString();
    // Only value cells depend on the page. The row and column limits include the headers: with 10
    // bands rows is 11, and row 10 reads band 9.
    if (page < 0 || page >= pages || row >= rows || col >= cols)
        return QString();
    return DBFuncTable::FormatValue(f.DataValue(row - 1, col - 1), decimals);
}

void SerializeSchema(CArchive& ar, uint16_t schema, const char* name)
{
    if (ar.IsStoring())
        ar.WriteSchema(schema);
    else
        ar.ReadSchema(schema, name);
}

} // namespace

QString DBFuncTable::FormatValue(double value, int decimals)
{
    // The comparison is exact, so only the stored marker gives the dashes; -306.9 is formatted as
    // a number.
    return value == kNoData ? QString::fromLatin1(kNoDataText) : CGfxUtil::SciFormat(value, decimals);
}

// --- CDBFunc ---------------------------------------------------------------------------------------

CDBFunc::CDBFunc(const QString& name, int bandCount, CMElement* parent, int typeId)
    : CZoFunc(name, bandCount, parent, typeId)
{
}

QString CDBFunc::GetTableCellData(int row, int col, int, int decimals) const
{
    // The upper row limit is tested here for both columns, which keeps row - 1 a valid band below.
    if (row < 0 || col < 0 || row >= GetTableRowCount())
        return QString();
    if (col == 0)
        return row == 0 ? GetName() : CGfxUtil::GetManipulatedFrequencyString(DataIndex(row - 1));
    if (col == 1)
        return row == 0 ? QStringLiteral("Spectrum") : DBFuncTable::FormatValue(DataValue(row - 1), decimals);
    return QString();
}

void CDBFunc::Serialize(CArchive& ar)
{
    // The base's data comes first and the schema after it, in both directions; another order would
    // read the number out of the base's bytes.
    CZoFunc::Serialize(ar);
    SerializeSchema(ar, kSchema, "CDBFunc");
}

// --- CMultiDBFunc -----------------------------------------------------------------------------------

CMultiDBFunc::CMultiDBFunc(const QString& name, const CZoSubsystemTable& table, int bandCount, CMElement* parent,
                           int typeId)
    : CZoUnfixVecFunc(name, table, bandCount, parent, typeId)
{
    // Replaces what the base constructor left, so a band without a result shows as dashes and not
    // as a level.
    SetAllValues(DBFuncTable::kNoData);
}

QString CMultiDBFunc::GetTableCellData(int row, int col, int page, int decimals) const
{
    return VectorCell(*this, row, col, page, decimals, GetTableRowCount(), GetTableColCount(), GetTableFreqCount());
}

void CMultiDBFunc::Serialize(CArchive& ar)
{
    CZoUnfixVecFunc::Serialize(ar);
    SerializeSchema(ar, kSchema, "CMultiDBFunc");
}

// --- CCavityDBFunc ----------------------------------------------------------------------------------

CCavityDBFunc::CCavityDBFunc(const QString& name, const QString& cavity, const CZoSubsystemTable& faces,
                             int bandCount, CMElement* parent, int typeId)
    : CZoCavityFunc(name, cavity, faces, bandCount, parent, typeId)
{
    SetAllValues(DBFuncTable::kNoData);
}

QString CCavityDBFunc::GetTableCellData(int row, int col, int page, int decimals) const
{
    return VectorCell(*this, row, col, page, decimals, GetTableRowCount(), GetTableColCount(), GetTableFreqCount());
}

void CCavityDBFunc::Serialize(CArchive& ar)
{
    CZoCavityFunc::Serialize(ar);
    SerializeSchema(ar, kSchema, "CCavityDBFunc");
}
