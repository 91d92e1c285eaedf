/*
 * Hands an in-memory workbook to libxlsxwriter, which builds the .xlsx in a temporary file that
 * takes the destination's place at the end. Write checks its arguments, opens the library's
 * workbook and runs WriteSheet for each sheet, with one FormatCache for them all because formats
 * belong to the library's workbook. Rows and columns count from 1 in the model and from 0 in the
 * library, hence the many "- 1". Once the library's workbook exists it must go through
 * workbook_close, which writes the file and frees the memory, before the temporary is discarded or
 * committed.
 */
#include "workbook/CXlsxWriter.h"

#include "workbook/CWorkbook.h"

#include "archive/CAtomicFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <xlsxwriter.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The switch has no default label, so a compiler can warn when a new line kind is not handled; the
// last return covers values outside the enumeration.
uint8_t ToLxwBorder(EWorkbookLine line)
{
    switch (line) {
    case EWorkbookLine::None: return LXW_BORDER_NONE;
    case EWorkbookLine::Hair: return LXW_BORDER_HAIR;
    case EWorkbookLine::Thin: return LXW_BORDER_THIN;
    case EWorkbookLine::Medium: return LXW_BORDER_MEDIUM;
    case EWorkbookLine::Thick: return LXW_BORDER_THICK;
    case EWorkbookLine::Dashed: return LXW_BORDER_DASHED;
    case EWorkbookLine::Dotted: return LXW_BORDER_DOTTED;
    case EWorkbookLine::Double: return LXW_BORDER_DOUBLE;
    }
    return LXW_BORDER_NONE;
}

/// "0.000" for a plain decimal text with three decimals, so the cell shows what was written;
/// empty (the general format) for integers and exponent forms.
QByteArray NumberFormatOf(const QString& text)
{
    // Called only for text that ParseNumber accepted, so what follows the dot is digits. "12.50"
    // has its dot at 2 and size 5, which gives two decimals and "0.00"; the general format would
    // show 12.5.
    const QString t = text.trimmed();
    const int dot = int(t.indexOf(QLatin1Char('.')));
    if (dot < 0 || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return {};
    const int decimals = int(t.size()) - dot - 1;
    // "5." has no decimals to keep, and more than 15 exceed what a double holds reliably; both get
    // the general format.
    if (decimals <= 0 || decimals > 15)
        return {};
    return "0." + QByteArray(decimals, '0');
}

/// One libxlsxwriter format per distinct (cell format, number format).
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    lxw_format* Get(const CWorkbookCellFormat& f, const QByteArray& numberFormat)
    {
        // A null format is the library's way of saying the default one, so plain cells add nothing
        // to the file's styles.
        if (f.IsDefault() && numberFormat.isEmpty())
            return nullptr;
        // The key must name every property that is set below; one left out would make cells that
        // differ in it share the first one's format.
        QByteArray key = numberFormat;
        // -1 stands for no fill and so differs from colour 0. Bold text of size 11 without fill
        // and with two decimals begins "0.00|-1|1|11".
        key += '|' + QByteArray::number(f.fill ? int64_t(*f.fill) : -1) + '|' + QByteArray::number(f.bold) + '|'
            + QByteArray::number(f.fontSize, 'g', 6);
        for (const CWorkbookBorder& b : f.borders)
            key += '|' + QByteArray::number(int(b.line)) + ':' + QByteArray::number(b.rgb ? int64_t(*b.rgb) : -1);
        auto it = m_formats.constFind(key);
        if (it != m_formats.constEnd())
            return it.value();
        lxw_format* format = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.constData());
        if (f.fill) {
            // With a solid pattern and no foreground colour set, the library uses the background
            // colour as the fill.
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, lxw_color_t(*f.fill));
        }
        if (f.bold)
            format_set_bold(format);
        if (f.fontSize != CWorkbookCellFormat::kDefaultFontSize)
            format_set_font_size(format, f.fontSize);
        using E = CWorkbookCellFormat;
        format_set_left(format, ToLxwBorder(f.borders[E::Left].line));
        format_set_top(format, ToLxwBorder(f.borders[E::Top].line));
        format_set_bottom(format, ToLxwBorder(f.borders[E::Bottom].line));
        format_set_right(format, ToLxwBorder(f.borders[E::Right].line));
        if (f.borders[E::Left].rgb)
            format_set_left_color(format, lxw_color_t(*f.borders[E::Left].rgb));
        if (f.borders[E::Top].rgb)
            format_set_top_color(format, lxw_color_t(*f.borders[E::Top].rgb));
        if (f.borders[E::Bottom].rgb)
            format_set_bottom_color(format, lxw_color_t(*f.borders[E::Bottom].rgb));
        if (f.borders[E::Right].rgb)
            format_set_right_color(format, lxw_color_t(*f.borders[E::Right].rgb));
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook* m_book;
    // The formats are owned by the library's workbook, so these pointers end with workbook_close.
    QHash<QByteArray, lxw_format*> m_formats;
};

QString OutOfRange(const CWorksheet& sheet, int row, int column)
{
    return QStringLiteral("The cell at row %1, column %2 of sheet \"%3\" lies outside a workbook's rows and columns.")
        .arg(row)
        .arg(column)
        .arg(sheet.GetName());
}

// On false the library's workbook is left partly filled, and the caller must still close it to
// free it.
bool WriteSheet(lxw_workbook* book, FormatCache& formats, const CWorksheet& sheet, QString* error)
{
    const QByteArray name = sheet.GetName().toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
    // The library refuses names that Excel does not allow, such as one longer than 31 characters
    // or one used twice.
    if (!ws) {
        *error = QStringLiteral("The sheet \"%1\" could not be added to the workbook.").arg(sheet.GetName());
        return false;
    }
    for (const auto& [key, cell] : sheet.GetCells()) {
        const auto [row, column] = key;
        // Tested before the casts, because the library's column type has 16 bits: column 65537
        // would wrap to the first one.
        if (row < 1 || column < 1 || row > CWorkbook::kMaxRows || column > CWorkbook::kMaxColumns) {
            *error = OutOfRange(sheet, row, column);
            return false;
        }
        const auto r = lxw_row_t(row - 1);
        const auto c = lxw_col_t(column - 1);
        double number = 0.0;
        lxw_error result = LXW_NO_ERROR;
        // An empty cell is written only for the sake of its formatting, such as a fill or a
        // border.
        if (cell.text.isEmpty()) {
            if (cell.format.IsDefault())
                continue;
            result = worksheet_write_blank(ws, r, c, formats.Get(cell.format, {}));
        } else if (CXlsxWriter::ParseNumber(cell.text, number)) {
            result = worksheet_write_number(ws, r, c, number, formats.Get(cell.format, NumberFormatOf(cell.text)));
        } else {
            const QByteArray text = cell.text.toUtf8();
            result = worksheet_write_string(ws, r, c, text.constData(), formats.Get(cell.format, {}));
        }
        // One way to get here is a text longer than the 32767 characters a cell may hold.
        if (result != LXW_NO_ERROR) {
            *error = QStringLiteral("The cell at row %1, column %2 of sheet \"%3\" could not be written: %4.")
                         .arg(row)
                         .arg(column)
                         .arg(sheet.GetName(), QString::fromUtf8(lxw_strerror(result)));
            return false;
        }
    }
    for (const CWorkbookChart& chart : sheet.GetCharts()) {
        // A table without a value column has nothing to draw.
        if (chart.right <= chart.left || chart.bottom <= chart.top || chart.top < 1 || chart.left < 1 ||
            chart.row < 1 || chart.column < 1)
            continue;
        lxw_chart* lc = workbook_add_chart(book, LXW_CHART_LINE);
        const QByteArray title = chart.title.toUtf8();
        chart_title_set_name(lc, title.constData());
        // One line per column right of the categories. With top 3, left 2, bottom 9 and right 4,
        // columns 3 and 4 are drawn over rows 4 to 9, since `top` used as an index from 0 is
        // already the row below the header.
        for (int column = chart.left + 1; column <= chart.right; ++column) {
            lxw_chart_series* series = chart_add_series(lc, nullptr, nullptr);
            chart_series_set_categories(series, name.constData(), lxw_row_t(chart.top), lxw_col_t(chart.left - 1),
                                        lxw_row_t(chart.bottom - 1), lxw_col_t(chart.left - 1));
            chart_series_set_values(series, name.constData(), lxw_row_t(chart.top), lxw_col_t(column - 1),
                                    lxw_row_t(chart.bottom - 1), lxw_col_t(column - 1));
            // The header cell above the values names the series, so the legend follows the sheet
            // when that text is changed.
            chart_series_set_name_range(series, name.constData(), lxw_row_t(chart.top - 1), lxw_col_t(column - 1));
        }
        // The default chart is 480 x 288 pixels; a default column is 64 and a row 20 pixels.
        lxw_chart_options options = {};
        // Turns a size in cells into a factor of the default chart: 8 columns are 512 pixels and
        // give about 1.07, 15 rows are 300 pixels and give about 1.04.
        options.x_scale = chart.widthColumns * 64.0 / 480.0;
        options.y_scale = chart.heightRows * 20.0 / 288.0;
        if (worksheet_insert_chart_opt(ws, lxw_row_t(chart.row - 1), lxw_col_t(chart.column - 1), lc, &options) !=
            LXW_NO_ERROR) {
            *error = QStringLiteral("The chart \"%1\" could not be placed on sheet \"%2\".").arg(chart.title, sheet.GetName());
            return false;
        }
    }
    return true;
}

/// Why the zip of a workbook could not be written: the system's reason where the library met one
/// (its own text names only the zip step, "ZIP_ERRNO"), else the library's.
QString FileFailureReason(lxw_error closed, int closeErrno, const QByteArray& temp)
{
    const bool fileStep = closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE
        || closed == LXW_ERROR_READING_TMPFILE || closed == LXW_ERROR_ZIP_FILE_OPERATION
        || closed == LXW_ERROR_ZIP_FILE_ADD || closed == LXW_ERROR_ZIP_CLOSE;
    // For other codes errno would say nothing about the cause, so the library's text is used.
    if (!fileStep)
        return QString::fromUtf8(lxw_strerror(closed));
    if (closeErrno != 0)
        return QString::fromLocal8Bit(std::strerror(closeErrno));
    // The library may have cleared the error on its way out: a write of our own to the same
    // file meets the same cause (a full disk, a file size limit).
    if (FILE* probe = std::fopen(temp.constData(), "ab")) {
        // Appends up to 256 blocks of 4096 bytes, 1 MiB in all, and flushes each so that a failure
        // shows at once. This spoils the file, which is acceptable only because Write discards the
        // temporary after any failed close.
        static const char block[4096] = {};
        int cause = 0;
        for (int i = 0; i < 256 && cause == 0; ++i)
            if (std::fwrite(block, 1, sizeof block, probe) != sizeof block || std::fflush(probe) != 0)
                cause = errno;
        std::fclose(probe);
        if (cause != 0)
            return QString::fromLocal8Bit(std::strerror(cause));
    }
    return QString::fromUtf8(lxw_strerror(closed));
}

} // namespace

bool CXlsxWriter::ParseNumber(const QString& text, double& value)
{
    // from_chars ignores the locale, so "1.5" is a number everywhere and "1,5" is not. It also
    // takes no leading plus sign.
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty() || text.size() > 64)
        return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up: "12abc" stops early and is refused, though `value` may
    // already be changed. The finite test refuses "inf" and "nan", which from_chars accepts.
    return ec == std::errc() && end == last && std::isfinite(value);
}

bool CXlsxWriter::Write(const CWorkbook& book, const QString& path, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QFileInfo target(path);
    // A path that ends in a slash has no file name and is refused here too.
    if (path.isEmpty() || target.fileName().isEmpty()) {
        *error = QStringLiteral("No file name was given for the workbook.");
        return false;
    }
    if (book.GetSheetCount() == 0) {
        *error = QStringLiteral("A workbook needs at least one sheet.");
        return false;
    }
    // Written to a registered temporary beside the destination and renamed over it only when
    // complete: a failure leaves the earlier file as it was, or no file.
    QString reason;
    const QString temporary = CAtomicFile::BeginNew(target.absoluteFilePath(), &reason);
    if (temporary.isEmpty()) {
        *error = QStringLiteral("The workbook could not be written to \"%1\": %2.")
                     .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    const QByteArray temp = QFile::encodeName(temporary);
    lxw_workbook_options options = {};
    lxw_workbook* lb = workbook_new_opt(temp.constData(), &options);
    if (!lb) {
        CAtomicFile::DiscardCopy(temporary);
        *error = QStringLiteral("The workbook could not be written to \"%1\".").arg(QDir::toNativeSeparators(path));
        return false;
    }
    FormatCache formats(lb);
    bool ok = true;
    // Sheets count from 1, and the loop stops at the first failure so that its error text is kept.
    for (int i = 1; ok && i <= book.GetSheetCount(); ++i)
        ok = WriteSheet(lb, formats, *book.GetSheet(i), error);
    // Cleared so that a value other than 0 after the close was set during it, and saved right
    // after because later calls may change it.
    errno = 0;
    const lxw_error closed = workbook_close(lb); // frees the workbook also after a failed sheet
    const int closeErrno = errno;
    // A close that fails after a failed sheet is not reported, so the first cause stays in the
    // error text.
    if (ok && closed != LXW_NO_ERROR) {
        *error = QStringLiteral("The workbook could not be written to \"%1\": %2.")
                     .arg(QDir::toNativeSeparators(path), FileFailureReason(closed, closeErrno, temp));
        ok = false;
    }
    if (!ok) {
        CAtomicFile::DiscardCopy(temporary);
        return false;
    }
    // An empty result means the destination has been replaced; otherwise it is the reason, to
    // which only the full stop is added.
    if (const QString why = CAtomicFile::CommitCopy(temporary, target.absoluteFilePath()); !why.isEmpty()) {
        *error = why + QLatin1Char('.');
        return false;
    }
    return true;
}
