/*
 * Reads an old binary .xls workbook into a CWorkbook through the freexl library, and tells whether
 * a path looks like such a file. Read loads the whole file, has CXlsFileCheck walk the bytes, and
 * gives the library a temporary copy of them to open. ReadSheet then copies the values sheet by
 * sheet as text; formats and charts are not carried over. Failures while sheets are read travel as
 * a ReadError up to Read, which puts a full sentence in the caller's error text and returns null.
 */
#include "workbook/CXlsReader.h"

#include "workbook/CWorkbook.h"
#include "workbook/CXlsFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <freexl.h>

#include <cstring>

namespace {

/// The first bytes of a compound file, the container of every .xls since BIFF5.
constexpr char kCompoundSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Carries a phrase, not a sentence: Read sets it after "cannot be read: " and adds the full stop,
// so texts begin in lower case and end without one.
class ReadError {
public:
    explicit ReadError(QString text) : m_text(std::move(text)) {}
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

/// The library's handle, closed on every path (it must be closed even after a failed open).
class XlsHandle {
public:
    ~XlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    // For freexl_open to fill, once per object: a second open through it would overwrite the first
    // handle, which would then never be closed.
    const void** Out() { return &m_handle; }
    const void* Get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

/// Why the library refused the file, in words; "" for a file that is no workbook at all.
QString OpenFailure(int code)
{
    switch (code) {
    // The empty result makes Read say that the file is not a workbook, instead of giving a reason
    // why a workbook cannot be read.
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return {};
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("it ends before its contents do (is it cut short?)");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("a sheet or its texts are larger than a workbook can be");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("it holds no workbook stream");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return QStringLiteral("a cell names a shared text that does not exist");
    case FREEXL_ILLEGAL_CELL_ROW_COL: return QStringLiteral("a cell lies outside the size its sheet declares");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("a text is not in a character set that can be read");
    case FREEXL_ILLEGAL_RK_VALUE: return QStringLiteral("a cell holds a number that cannot be decoded");
    // Also reached for FREEXL_CRAFTED_FILE, which Read sets itself when an open reports success
    // but leaves no handle.
    default: return QStringLiteral("its records are damaged");
    }
}

/// No workbook we read is larger; a bigger file is taken as damage, not read.
constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;

/// A single BIFF2 to BIFF4 stream: its first record a BOF of those versions.
bool IsSingleStreamBiff(const QByteArray& head)
{
    // The record type stands low byte first, so 09 00, 09 02 and 09 04 are the types 0x0009,
    // 0x0209 and 0x0409. The size test must come first, since an empty or tiny file gets here too.
    // The answer only chooses the wording of the refusal.
    return head.size() >= 4 && head[0] == '\x09' && (head[1] == '\x00' || head[1] == '\x02' || head[1] == '\x04');
}

// Fifteen significant digits hide the noise of binary fractions: a stored 0.30000000000000004
// becomes "0.3". Longer whole numbers are rounded and take an exponent.
QString NumberText(double value) { return QString::number(value, 'g', 15); }

// Fills the sheet from the library's sheet at this 0-based index. The library answers for its
// active worksheet, so the selection must come before the size and the cells are asked for. A
// sheet of no rows or columns stays empty.
void ReadSheet(const void* handle, unsigned short index, CWorksheet& sheet)
{
    const QString where = QStringLiteral("the sheet \"%1\"").arg(sheet.GetName());
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK)
        throw ReadError(QStringLiteral("%1 cannot be selected").arg(where));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw ReadError(QStringLiteral("%1 has no size").arg(where));
    // The old format holds far fewer; a larger size is damage, refused before any cell is read.
    if (rows > unsigned(CWorkbook::kMaxRows) || columns > CWorkbook::kMaxColumns)
        throw ReadError(QStringLiteral("%1 declares %2 rows and %3 columns, more than a worksheet can hold")
                            .arg(where)
                            .arg(rows)
                            .arg(columns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            // The library counts from 0, CWorksheet and the messages from 1: r = 0, c = 2 is row
            // 1, column 3.
            const int row = int(r) + 1;
            const int column = int(c) + 1;
            FreeXL_CellValue value;
            std::memset(&value, 0, sizeof value);
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                throw ReadError(QStringLiteral("%1, row %2, column %3 cannot be read").arg(where).arg(row).arg(column));
            QString text;
            switch (value.type) {
            case FREEXL_CELL_NULL: continue;
            case FREEXL_CELL_INT: text = QString::number(value.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = NumberText(value.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // The library hands dates and times over already written out as text, so they are
            // stored that way and not as serial day numbers.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (!value.value.text_value)
                    throw ReadError(QStringLiteral("%1, row %2, column %3 has no text").arg(where).arg(row).arg(column));
                // Makes a copy of its own, so the text outlives the library's handle.
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                throw ReadError(
                    QStringLiteral("%1, row %2, column %3 holds a value of unknown kind").arg(where).arg(row).arg(column));
            }
            // An empty text creates no cell, which keeps the sheet's last used row and column to
            // cells that show something.
            if (!text.isEmpty())
                sheet.SetText(row, column, text);
        }
    }
}

} // namespace

// Content goes before the name: a compound file counts whatever its suffix, even if Read later
// finds no workbook in it. The suffix decides for other content and for a file that cannot be
// opened.
bool CXlsReader::IsXlsFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(8);
        if (head == QByteArray(kCompoundSignature, 8))
            return true;
        // A zip container, as .xlsx files are, is turned down even when it is named .xls.
        if (head.startsWith("PK"))
            return false;
    }
    return QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

// Returns the complete workbook, or null with the error set; on success the error text is left
// untouched.
std::unique_ptr<CWorkbook> CXlsReader::Read(const QString& path, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        *error = QFile::exists(path) ? QStringLiteral("\"%1\" is not a workbook file (.xls).").arg(shown)
                                     : QStringLiteral("The workbook \"%1\" does not exist.").arg(shown);
        return nullptr;
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The workbook \"%1\" cannot be opened.").arg(shown);
        return nullptr;
    }
    // Tested before readAll, so that an oversized file is never loaded into memory.
    if (source.size() > kMaxFileSize) {
        *error = QStringLiteral("The workbook \"%1\" cannot be read: it is too large.").arg(shown);
        return nullptr;
    }
    const QByteArray bytes = source.readAll();
    source.close();
    if (!bytes.startsWith(QByteArray(kCompoundSignature, 8))) {
        *error = IsSingleStreamBiff(bytes)
                     ? QStringLiteral("The workbook \"%1\" cannot be read: it is a single-sheet file of Excel 4 or "
                                      "older, which is not read.")
                           .arg(shown)
                     : QStringLiteral("\"%1\" is not a workbook file (.xls).").arg(shown);
        return nullptr;
    }
    // The library trusts the file's lengths: it only ever sees bytes that passed the check, from a
    // private copy that cannot change in between.
    const QString refused = CXlsFileCheck::Check(bytes);
    if (!refused.isEmpty()) {
        *error = QStringLiteral("The workbook \"%1\" cannot be read: %2.").arg(shown, refused);
        return nullptr;
    }
    // Declared before the handle and so destroyed after it: the library lets go of the file before
    // it is removed. The flush matters because the library opens the copy by name and would miss
    // bytes still in the buffer.
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        *error = QStringLiteral("The workbook \"%1\" cannot be read: no temporary copy can be made.").arg(shown);
        return nullptr;
    }
    XlsHandle handle;
    int opened = freexl_open(QFile::encodeName(copy.fileName()).constData(), handle.Out());
    // A record the library refuses ends its reading with no handle but, at times, no error code.
    if (opened == FREEXL_OK && !handle.Get())
        opened = FREEXL_CRAFTED_FILE;
    if (opened != FREEXL_OK) {
        const QString why = OpenFailure(opened);
        *error = why.isEmpty() ? QStringLiteral("\"%1\" is not a workbook file (.xls).").arg(shown)
                               : QStringLiteral("The workbook \"%1\" cannot be read: %2.").arg(shown, why);
        return nullptr;
    }
    try {
        unsigned int info = 0;
        // The library does not decrypt: a protected workbook would read as noise.
        if (freexl_get_info(handle.Get(), FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN)
            throw ReadError(QStringLiteral("it is protected by a password"));
        unsigned int count = 0;
        if (freexl_get_info(handle.Get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            throw ReadError(QStringLiteral("its sheets cannot be listed"));
        if (count == 0)
            throw ReadError(QStringLiteral("it holds no sheet"));
        // Sheets are selected by a 16-bit index.
        if (count > 0xFFFFu)
            throw ReadError(QStringLiteral("it lists %1 sheets, more than a workbook can hold").arg(count));
        // Local until every sheet is read, so a failure in a later sheet discards the earlier ones
        // and no partial workbook gets out.
        auto book = std::make_unique<CWorkbook>();
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle.Get(), (unsigned short)i, &name) != FREEXL_OK || !name)
                throw ReadError(QStringLiteral("sheet %1 has no name").arg(i + 1));
            auto sheet = std::make_unique<CWorksheet>(QString::fromUtf8(name));
            ReadSheet(handle.Get(), (unsigned short)i, *sheet);
            book->AppendSheet(std::move(sheet));
        }
        // The path the caller gave, not that of the temporary copy.
        book->SetPath(path);
        return book;
    } catch (const ReadError& e) {
        *error = QStringLiteral("The workbook \"%1\" cannot be read: %2.").arg(shown, e.Text());
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("The workbook \"%1\" cannot be read: it is too large.").arg(shown);
    }
    return nullptr;
}
