/*
 * Keeps the ordered list of worksheets and the rules for their names, and hands reading and
 * writing to the format classes. Sheet indexes are 1-based for callers and 0-based in m_sheets.
 * InsertSheet and RenameSheet check everything before they change anything, so a thrown
 * CWorkbookError leaves the workbook as it was.
 */
#include "workbook/CWorkbook.h"

#include "workbook/CXlsReader.h"
#include "workbook/CXlsxReader.h"
#include "workbook/CXlsxWriter.h"

std::unique_ptr<CWorkbook> CWorkbook::CreateNew()
{
    auto book = std::make_unique<CWorkbook>();
    book->AppendSheet(std::make_unique<CWorksheet>(QStringLiteral("Sheet1")));
    return book;
}

std::unique_ptr<CWorkbook> CWorkbook::Open(const QString& path)
{
    QString error;
    // By what the file holds, so that a workbook under the other extension still opens.
    std::unique_ptr<CWorkbook> book =
        CXlsReader::IsXlsFile(path) ? CXlsReader::Read(path, &error) : CXlsxReader::Read(path, &error);
    if (!book)
        throw CWorkbookError(error);
    return book;
}

// The workbook keeps ownership of the sheet.
CWorksheet* CWorkbook::GetSheet(int index) const
{
    if (index < 1 || index > GetSheetCount())
        return nullptr;
    return m_sheets[size_t(index - 1)].get();
}

// Case matters here but not in CheckSheetName: "data" does not find a sheet "Data", yet is refused
// as a new name beside it.
int CWorkbook::FindSheet(const QString& name) const
{
    for (int i = 0; i < GetSheetCount(); ++i) {
        if (m_sheets[size_t(i)]->GetName() == name)
            return i + 1;
    }
    return -1;
}

QString CWorkbook::CheckSheetName(const QString& name, int index) const
{
    const QString quoted = QStringLiteral("The sheet name \"%1\" cannot be used: ").arg(name);
    if (name.trimmed().isEmpty())
        return QStringLiteral("A sheet name cannot be empty.");
    if (name.size() > kMaxSheetNameLength)
        return quoted + QStringLiteral("it is longer than %1 characters.").arg(kMaxSheetNameLength);
    for (QChar c : QStringLiteral("[]:*?/\\")) {
        if (name.contains(c))
            return quoted + QStringLiteral("it contains one of the characters [ ] : * ? / \\.");
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return quoted + QStringLiteral("it begins or ends with an apostrophe.");
    for (int i = 0; i < GetSheetCount(); ++i) {
        // The sheet's own index is skipped, so it can be renamed from "data" to "Data". Index 0
        // matches no sheet, so a new name is compared with all.
        if (i + 1 != index && m_sheets[size_t(i)]->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return quoted + QStringLiteral("another sheet of the workbook has that name.");
    }
    return {};
}

int CWorkbook::InsertSheet(const QString& name, int after)
{
    if (after < 0 || after > GetSheetCount())
        throw CWorkbookError(QStringLiteral("There is no sheet %1 to add a sheet after.").arg(after));
    const QString refused = CheckSheetName(name, 0);
    if (!refused.isEmpty())
        throw CWorkbookError(refused);
    // The 1-based index of the sheet before is also the 0-based place of the new one. Later sheets
    // move up by one index, but pointers to them stay valid.
    m_sheets.insert(m_sheets.begin() + after, std::make_unique<CWorksheet>(name));
    return after + 1;
}

void CWorkbook::RenameSheet(int index, const QString& name)
{
    CWorksheet* sheet = GetSheet(index);
    if (!sheet)
        throw CWorkbookError(QStringLiteral("There is no sheet %1 to rename.").arg(index));
    const QString refused = CheckSheetName(name, index);
    if (!refused.isEmpty())
        throw CWorkbookError(refused);
    sheet->SetName(name);
}

void CWorkbook::Save(const QString& path)
{
    QString error;
    if (!CXlsxWriter::Write(*this, path, &error))
        throw CWorkbookError(error);
    // Reached only after a successful write, so a failed save keeps the old path.
    m_path = path;
}
