/*
 * Opens the package with libzip, parses its XML parts with pugixml and builds the workbook sheet
 * by sheet. Control enters at Read, which finds the part names in the relationships, loads the
 * cell formats and shared texts, and only then the sheets, because cells point into both tables by
 * index. Elements are matched by local name, so the namespace prefix in the file does not matter.
 * The helpers report damage by throwing ReadError; Read turns it into the caller's error text, and
 * a half-built workbook is freed on the way out.
 */
#include "workbook/CXlsxReader.h"

#include "workbook/CWorkbook.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

/// No part of a workbook we read is larger; a bigger one is taken as damage, not read.
constexpr zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;

// Carries a phrase, not a sentence: Read puts it after "cannot be read:" and adds the full stop,
// so the texts start in lower case and end without a dot.
class ReadError {
public:
    explicit ReadError(QString text) : m_text(std::move(text)) {}
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

// Owns the libzip handle for the length of one read. Copying is deleted because two owners would
// discard the same handle twice.
class ZipFile {
public:
    // Does not throw on failure but leaves the handle null, so IsOpen must be asked before Has or
    // Read is called.
    explicit ZipFile(const QString& path)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    }
    // Discarding closes the archive without writing anything back to the file.
    ~ZipFile()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool IsOpen() const { return m_zip != nullptr; }
    // Index 0 is a valid entry, hence the test for >= 0. Flags of 0 ask for an exact match, letter
    // case included.
    bool Has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }

    /// The part's bytes; throws when it is missing (unless `optional`), too large or unreadable.
    QByteArray Read(const QString& name, bool optional = false) const
    {
        const QByteArray key = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, key.constData(), 0, &st) != 0) {
            if (optional)
                return {};
            throw ReadError(QStringLiteral("the part \"%1\" is missing").arg(name));
        }
        // The size comes from the zip's directory and is tested before the buffer is allocated, so
        // a false claim of many gigabytes costs no memory. Exactly 268435456 bytes still passes.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
            throw ReadError(QStringLiteral("the part \"%1\" is too large").arg(name));
        zip_file_t* file = zip_fopen(m_zip, key.constData(), 0);
        if (!file)
            throw ReadError(QStringLiteral("the part \"%1\" cannot be opened").arg(name));
        // The buffer may start uninitialized because the length check below throws unless every
        // byte of it was filled.
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        // An empty part skips the read; 0 bytes got then equals the size 0 and an empty array is
        // returned.
        const zip_int64_t got = st.size ? zip_fread(file, bytes.data(), st.size) : 0;
        zip_fclose(file);
        // A short read counts as damage too. The entry is already closed here, so the throw does
        // not leak it.
        if (got < 0 || zip_uint64_t(got) != st.size)
            throw ReadError(QStringLiteral("the part \"%1\" is damaged").arg(name));
        return bytes;
    }

    // Nodes are only handles into the returned document, so a caller must keep the document alive
    // for as long as it walks them.
    pugi::xml_document ReadXml(const QString& name, bool optional = false) const
    {
        pugi::xml_document doc;
        const QByteArray bytes = Read(name, optional);
        // A missing optional part and an empty one look the same here: both give a document
        // without nodes, in which every search finds nothing.
        if (bytes.isEmpty() && optional)
            return doc;
        // load_buffer parses its own copy, so the document stays valid after `bytes` is gone. An
        // empty required part fails here, as it has no root element.
        if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
            throw ReadError(QStringLiteral("the part \"%1\" is not valid XML").arg(name));
        return doc;
    }

private:
    zip_t* m_zip = nullptr;
};

// "x:row" gives "row" and "row" stays as it is. The result points into the node's own name and is
// not a copy.
const char* LocalName(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Gives a null node when there is no match. A null node has no children in pugixml, so nested
// calls such as Child(Child(doc, "workbook"), "sheets") need no test in between.
pugi::xml_node Child(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node c : node.children()) {
        if (std::strcmp(LocalName(c), local) == 0)
            return c;
    }
    return {};
}

// Keeps document order, which the format tables depend on: fonts, fills, borders and cell formats
// are addressed by their position.
std::vector<pugi::xml_node> Children(const pugi::xml_node& node, const char* local)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : node.children()) {
        if (std::strcmp(LocalName(c), local) == 0)
            out.push_back(c);
    }
    return out;
}

/// How deep the searches below go; the parts we read nest a few levels, a deeper file is damaged.
constexpr int kMaxDepth = 32;

// Searches depth first: a child is tested, then everything below it, before its next sibling.
// Beyond the depth limit the branch counts as having no match, which bounds the recursion on a
// deeply nested file.
pugi::xml_node Descendant(const pugi::xml_node& node, const char* local, int depth = 0)
{
    if (depth > kMaxDepth)
        return {};
    for (pugi::xml_node c : node.children()) {
        if (std::strcmp(LocalName(c), local) == 0)
            return c;
        if (pugi::xml_node d = Descendant(c, local, depth + 1))
            return d;
    }
    return {};
}

/// Concatenated text of every "t" element below the node (rich-text runs included).
QString TextBelow(const pugi::xml_node& node, int depth = 0)
{
    QString out;
    if (depth > kMaxDepth)
        return out;
    for (pugi::xml_node c : node.children()) {
        // Runs are joined without a separator: "ab" and "c" in two runs give "abc". Phonetic hints
        // (rPh) are left out, as their reading aid would otherwise be mixed into the visible text.
        if (std::strcmp(LocalName(c), "t") == 0)
            out += QString::fromUtf8(c.child_value());
        else if (c.type() == pugi::node_element && std::strcmp(LocalName(c), "rPh") != 0)
            out += TextBelow(c, depth + 1);
    }
    return out;
}

/// The relationship id attribute ("r:id", whatever the prefix).
QString RelationshipId(const pugi::xml_node& node)
{
    // Only a prefixed name counts, so a plain "id" attribute is not mistaken for the relationship.
    // Without a match the result is empty, which finds nothing in the map from ReadRels.
    for (pugi::xml_attribute a : node.attributes()) {
        const char* name = a.name();
        const char* colon = std::strrchr(name, ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(a.value());
    }
    return {};
}

/// "xl/worksheets/sheet1.xml" -> "xl/worksheets/_rels/sheet1.xml.rels".
QString RelsOf(const QString& part)
{
    // For a part without a folder the index is -1, so left(0) is empty and mid(0) is the whole
    // name: "a.xml" gives "_rels/a.xml.rels".
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

/// A relationship's target resolved against the folder of its part.
QString ResolveTarget(const QString& part, const QString& target)
{
    // A leading slash means the target counts from the package root. Otherwise
    // "../drawings/drawing1.xml" in "xl/worksheets/sheet1.xml" joins to
    // "xl/worksheets/../drawings/drawing1.xml", and the loop reduces it to
    // "xl/drawings/drawing1.xml".
    QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                          : part.left(part.lastIndexOf(QLatin1Char('/')) + 1) + target;
    QStringList out;
    for (const QString& piece : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A ".." with nothing left to remove is ignored, so the result never climbs above the
        // package root.
        if (piece == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (piece != QLatin1String("."))
            out.append(piece);
    }
    return out.join(QLatin1Char('/'));
}

// Maps relationship ids to full part names. A part without a relationships file gives an empty
// map, not an error; of two entries with the same id the later one wins.
QHash<QString, QString> ReadRels(const ZipFile& zip, const QString& part)
{
    QHash<QString, QString> rels;
    const pugi::xml_document doc = zip.ReadXml(RelsOf(part), true);
    for (pugi::xml_node r : Children(Child(doc, "Relationships"), "Relationship")) {
        rels.insert(QString::fromUtf8(r.attribute("Id").value()),
                    ResolveTarget(part, QString::fromUtf8(r.attribute("Target").value())));
    }
    return rels;
}

// Eight digits are alpha and colour, and only the last six are kept: "FF1F4E79" gives 0x1F4E79. A
// colour given by theme or index has no "rgb" attribute and comes back as none.
std::optional<uint32_t> ParseRgb(const pugi::xml_node& colour)
{
    const QString text = QString::fromUtf8(colour.attribute("rgb").value());
    if (text.size() != 8 && text.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint32_t value = text.right(6).toUInt(&ok, 16);
    return ok ? std::optional<uint32_t>(value) : std::nullopt;
}

EWorkbookLine ParseLine(const char* style)
{
    // The model has no medium dashed line, so that style is kept by its weight and becomes a plain
    // medium one.
    static const std::pair<const char*, EWorkbookLine> kLines[] = {
        {"hair", EWorkbookLine::Hair},     {"thin", EWorkbookLine::Thin},       {"medium", EWorkbookLine::Medium},
        {"thick", EWorkbookLine::Thick},   {"dashed", EWorkbookLine::Dashed},   {"dotted", EWorkbookLine::Dotted},
        {"double", EWorkbookLine::Double}, {"mediumDashed", EWorkbookLine::Medium},
    };
    for (const auto& [name, line] : kLines) {
        if (std::strcmp(style, name) == 0)
            return line;
    }
    return *style ? EWorkbookLine::Thin : EWorkbookLine::None;
}

// The bare element, as in <b/>, means on; a missing element means off, and so do the values "0"
// and "false".
bool IsOn(const pugi::xml_node& flag)
{
    if (!flag)
        return false;
    const pugi::xml_attribute val = flag.attribute("val");
    return !val || (std::strcmp(val.value(), "0") != 0 && std::strcmp(val.value(), "false") != 0);
}

/// The cell formats of styles.xml, by their index in cellXfs.
std::vector<CWorkbookCellFormat> ReadStyles(const ZipFile& zip, const QString& part)
{
    std::vector<CWorkbookCellFormat> formats;
    // A workbook without styles is accepted. The list is then empty, and ReadSheet lets cells name
    // only format 0.
    if (part.isEmpty() || !zip.Has(part))
        return formats;
    const pugi::xml_document doc = zip.ReadXml(part);
    const pugi::xml_node sheet = Child(doc, "styleSheet");
    struct Font {
        bool bold = false;
        double size = CWorkbookCellFormat::kDefaultFontSize;
    };
    // The fonts, fills and borders are collected first because the cell formats further down refer
    // to them by position.
    std::vector<Font> fonts;
    for (pugi::xml_node f : Children(Child(sheet, "fonts"), "font")) {
        Font font;
        font.bold = IsOn(Child(f, "b"));
        if (pugi::xml_node sz = Child(f, "sz"))
            font.size = sz.attribute("val").as_double(CWorkbookCellFormat::kDefaultFontSize);
        fonts.push_back(font);
    }
    std::vector<std::optional<uint32_t>> fills;
    for (pugi::xml_node f : Children(Child(sheet, "fills"), "fill")) {
        const pugi::xml_node pattern = Child(f, "patternFill");
        std::optional<uint32_t> rgb;
        if (std::strcmp(pattern.attribute("patternType").value(), "solid") == 0)
            rgb = ParseRgb(Child(pattern, "fgColor"));
        // An entry is added also for a fill without a solid colour; skipping it would shift every
        // later fill index.
        fills.push_back(rgb);
    }
    std::vector<std::array<CWorkbookBorder, 4>> borders;
    for (pugi::xml_node b : Children(Child(sheet, "borders"), "border")) {
        std::array<CWorkbookBorder, 4> edges;
        // The place in this list is the edge's index in the format's `borders`, so a change of
        // order would swap edges.
        const char* names[4] = {"left", "top", "bottom", "right"};
        for (int e = 0; e < 4; ++e) {
            const pugi::xml_node edge = Child(b, names[e]);
            edges[size_t(e)].line = ParseLine(edge.attribute("style").value());
            if (edges[size_t(e)].line != EWorkbookLine::None)
                edges[size_t(e)].rgb = ParseRgb(Child(edge, "color"));
        }
        borders.push_back(edges);
    }
    for (pugi::xml_node xf : Children(Child(sheet, "cellXfs"), "xf")) {
        CWorkbookCellFormat format;
        const size_t font = xf.attribute("fontId").as_uint(0);
        const size_t fill = xf.attribute("fillId").as_uint(0);
        const size_t border = xf.attribute("borderId").as_uint(0);
        // An index past the end of its table leaves that property at its default and the file is
        // still read. This is milder than ReadSheet, which refuses a cell that names a missing
        // format.
        if (font < fonts.size()) {
            format.bold = fonts[font].bold;
            format.fontSize = fonts[font].size;
        }
        if (fill < fills.size())
            format.fill = fills[fill];
        if (border < borders.size())
            format.borders = borders[border];
        formats.push_back(format);
    }
    return formats;
}

QStringList ReadSharedStrings(const ZipFile& zip, const QString& part)
{
    QStringList strings;
    if (part.isEmpty() || !zip.Has(part))
        return strings;
    const pugi::xml_document doc = zip.ReadXml(part);
    // Empty texts are added as well, since cells name a shared text by its position.
    for (pugi::xml_node si : Children(Child(doc, "sst"), "si"))
        strings.append(TextBelow(si));
    return strings;
}

// Fifteen significant digits hide the noise of binary fractions: "0.30000000000000004" becomes
// "0.3". Text that is no number is returned unchanged.
QString NumberText(const char* value)
{
    bool ok = false;
    const double v = QByteArray(value).toDouble(&ok);
    return ok ? QString::number(v, 'g', 15) : QString::fromUtf8(value);
}

/// A range formula such as "'My sheet'!$B$3:$B$9": its corners.
bool ParseRangeFormula(const QString& formula, int& r1, int& c1, int& r2, int& c2)
{
    // The last "!" is the separator, as a quoted sheet name may hold one itself; without any, the
    // index -1 plus 1 keeps the whole text. The example above becomes "B3:B9", so rows 3 to 9 of
    // column 2.
    QString range = formula.mid(formula.lastIndexOf(QLatin1Char('!')) + 1);
    range.remove(QLatin1Char('$'));
    const QStringList corners = range.split(QLatin1Char(':'));
    // An empty formula ends here too: the split gives one empty corner, which is no cell
    // reference.
    if (corners.isEmpty() || !CXlsxReader::ParseCellReference(corners.first(), r1, c1))
        return false;
    // A single cell is a range of one. When the second corner is bad, the first has already been
    // stored, so the results may be used only after a return of true.
    r2 = r1;
    c2 = c1;
    return corners.size() < 2 || CXlsxReader::ParseCellReference(corners[1], r2, c2);
}

/// A chart corner's row or column (from 0): a number the sheet can hold, else the file is refused.
int AnchorIndex(const pugi::xml_node& corner, const char* name, int count)
{
    // A missing element reads as 0, the first row or column. The value is read wide and tested
    // before the cast, so a huge number cannot wrap into the valid range.
    const long long v = Child(corner, name).text().as_llong(0);
    if (v < 0 || v >= count)
        throw ReadError(QStringLiteral("a chart is placed outside the sheet"));
    return int(v);
}

// Follows the chain from the sheet's drawing element through the sheet's relationships to the
// drawing, and through the drawing's own to each chart. A missing link means fewer charts, while a
// part that exists but is not valid XML refuses the whole file.
void ReadCharts(const ZipFile& zip, const QString& sheetPart, const pugi::xml_node& root, CWorksheet& sheet)
{
    const pugi::xml_node drawing = Child(root, "drawing");
    if (!drawing)
        return;
    const QString drawingPart = ReadRels(zip, sheetPart).value(RelationshipId(drawing));
    if (drawingPart.isEmpty() || !zip.Has(drawingPart))
        return;
    const pugi::xml_document doc = zip.ReadXml(drawingPart);
    const QHash<QString, QString> rels = ReadRels(zip, drawingPart);
    // The kind of anchor is not tested. Pictures and shapes drop out because they hold no chart,
    // and anchors without a starting cell because the chart could not be placed.
    for (pugi::xml_node anchor : Child(doc, "wsDr").children()) {
        const pugi::xml_node chartRef = Descendant(anchor, "chart");
        const pugi::xml_node from = Child(anchor, "from");
        if (!chartRef || !from)
            continue;
        CWorkbookChart chart;
        chart.row = AnchorIndex(from, "row", CWorkbook::kMaxRows) + 1;
        chart.column = AnchorIndex(from, "col", CWorkbook::kMaxColumns) + 1;
        // Sizes are whole cells; offsets inside a cell are not read. From column index 2 to 10
        // gives column 3 and a width of 10 + 1 - 3 = 8. Without a "to" corner the chart keeps its
        // default size.
        if (const pugi::xml_node to = Child(anchor, "to")) {
            chart.widthColumns = AnchorIndex(to, "col", CWorkbook::kMaxColumns) + 1 - chart.column;
            chart.heightRows = AnchorIndex(to, "row", CWorkbook::kMaxRows) + 1 - chart.row;
        }
        const QString chartPart = rels.value(RelationshipId(chartRef));
        // A chart whose part is missing is still added below, with its place and size but without
        // title or table.
        if (!chartPart.isEmpty() && zip.Has(chartPart)) {
            const pugi::xml_document c = zip.ReadXml(chartPart);
            const pugi::xml_node space = Child(c, "chartSpace");
            chart.title = TextBelow(Descendant(Child(space, "chart"), "title"));
            bool first = true;
            for (pugi::xml_node plot : Child(Child(space, "chart"), "plotArea").children()) {
                for (pugi::xml_node ser : Children(plot, "ser")) {
                    int r1, c1, r2, c2;
                    const QString cat = QString::fromUtf8(Descendant(Child(ser, "cat"), "f").child_value());
                    const QString val = QString::fromUtf8(Descendant(Child(ser, "val"), "f").child_value());
                    // The first usable category range fixes the table's rows, with the header
                    // taken to be the row above it: B4:B9 gives top 3, left 2 and bottom 9. Later
                    // series leave these alone.
                    if (first && ParseRangeFormula(cat, r1, c1, r2, c2)) {
                        chart.top = r1 - 1;
                        chart.left = c1;
                        chart.bottom = r2;
                        first = false;
                    }
                    // Each readable value range overwrites the right edge, so the last series
                    // decides it: with values in C4:C9 and then D4:D9 the table ends at column 4.
                    if (ParseRangeFormula(val, r1, c1, r2, c2))
                        chart.right = c2;
                }
            }
        }
        sheet.GetCharts().push_back(chart);
    }
}

// Fills the sheet from its part. The shared texts and formats must be complete before the call,
// since every index in a cell is checked against them.
void ReadSheet(const ZipFile& zip, const QString& part, const QStringList& strings,
               const std::vector<CWorkbookCellFormat>& formats, CWorksheet& sheet)
{
    const pugi::xml_document doc = zip.ReadXml(part);
    const pugi::xml_node root = Child(doc, "worksheet");
    // The last row seen, so that a row without a number follows it: after row 5 comes 6.
    int rowNumber = 0;
    for (pugi::xml_node row : Children(Child(root, "sheetData"), "row")) {
        // Read wide, so that a number beyond the sheet is refused rather than wrapped.
        const long long number = row.attribute("r").as_llong(rowNumber + 1LL);
        if (number < 1 || number > CWorkbook::kMaxRows)
            throw ReadError(QStringLiteral("a row number is out of range"));
        rowNumber = int(number);
        // Counts in the same way within a row: after a cell at C5, one without a reference goes to
        // column 4.
        int columnNumber = 0;
        for (pugi::xml_node c : Children(row, "c")) {
            int r = rowNumber;
            int col = columnNumber + 1;
            const pugi::xml_attribute ref = c.attribute("r");
            // A cell's own reference wins over the enclosing row and the running count.
            if (ref && !CXlsxReader::ParseCellReference(QString::fromUtf8(ref.value()), r, col))
                throw ReadError(QStringLiteral("the cell reference \"%1\" is not valid").arg(QString::fromUtf8(ref.value())));
            if (r < 1 || r > CWorkbook::kMaxRows)
                throw ReadError(QStringLiteral("a row number is out of range"));
            // ParseCellReference has already bounded a given reference; this catches a cell
            // without one that follows the last column.
            if (col > CWorkbook::kMaxColumns)
                throw ReadError(QStringLiteral("a column number is out of range"));
            columnNumber = col;
            const char* type = c.attribute("t").value();
            const char* value = Child(c, "v").child_value();
            QString text;
            if (std::strcmp(type, "s") == 0) {
                // The default of -1 makes a cell without a value fail the range test instead of
                // silently taking the first text.
                const int index = Child(c, "v").text().as_int(-1);
                if (index < 0 || index >= strings.size())
                    throw ReadError(QStringLiteral("a cell names a shared text that does not exist"));
                text = strings[index];
            } else if (std::strcmp(type, "inlineStr") == 0) {
                text = TextBelow(Child(c, "is"));
            } else if (std::strcmp(type, "b") == 0) {
                text = std::strcmp(value, "1") == 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0) {
                // Formula texts and error names such as "#N/A" bypass NumberText, which would turn
                // a text result "007" into "7".
                text = QString::fromUtf8(value);
            } else if (*value) {
                text = NumberText(value);
            }
            const pugi::xml_attribute style = c.attribute("s");
            CWorkbookCellFormat format;
            if (style) {
                const size_t s = style.as_uint(0);
                // Index 0 is allowed even when the list is empty, so a file without styles can
                // still be read.
                if (s >= formats.size() && s != 0)
                    throw ReadError(QStringLiteral("a cell names a format that does not exist"));
                if (s < formats.size())
                    format = formats[s];
            }
            // Cells with neither text nor formatting are not stored. The column count was moved on
            // above, so the cells after them keep their places.
            if (text.isEmpty() && format.IsDefault())
                continue;
            CWorkbookCell& cell = sheet.Cell(r, col);
            cell.text = text;
            cell.format = format;
        }
    }
    ReadCharts(zip, part, root, sheet);
}

} // namespace

bool CXlsxReader::ParseCellReference(const QString& reference, int& row, int& column)
{
    int i = 0;
    int64_t c = 0;
    // Letters count in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, and the rest is row 12.
    // The limit is tested inside the loop, so a long run of letters stops before it can overflow.
    while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
        c = c * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        if (c > CWorkbook::kMaxColumns)
            return false;
        ++i;
    }
    // Refuses a reference without letters and one without a row.
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    // The digit test refuses what toInt alone would accept, such as the sign in "A+5".
    if (!ok || r < 1 || r > CWorkbook::kMaxRows || !reference[i].isDigit())
        return false;
    // The results are written only on success, so a caller's earlier values survive a bad
    // reference.
    row = r;
    column = int(c);
    return true;
}

std::unique_ptr<CWorkbook> CXlsxReader::Read(const QString& path, QString* error)
{
    QString ignored;
    // From here on the error text can be set without a test for null.
    if (!error)
        error = &ignored;
    const QString shown = QDir::toNativeSeparators(path);
    ZipFile zip(path);
    // libzip gives no handle for a missing file and for one that is no zip, so the file's
    // existence decides between the two messages.
    if (!zip.IsOpen()) {
        *error = QFile::exists(path) ? QStringLiteral("\"%1\" is not a workbook file (.xlsx).").arg(shown)
                                     : QStringLiteral("The workbook \"%1\" does not exist.").arg(shown);
        return nullptr;
    }
    try {
        const QString bookPart = QStringLiteral("xl/workbook.xml");
        const pugi::xml_document doc = zip.ReadXml(bookPart);
        const QHash<QString, QString> rels = ReadRels(zip, bookPart);
        QString stylesPart;
        QString stringsPart;
        {
            // The same relationships are read again because the map above keeps no types. This
            // time the part is required, so a package without it is refused here.
            const pugi::xml_document relDoc = zip.ReadXml(RelsOf(bookPart));
            for (pugi::xml_node r : Children(Child(relDoc, "Relationships"), "Relationship")) {
                const QString type = QString::fromUtf8(r.attribute("Type").value());
                const QString target = ResolveTarget(bookPart, QString::fromUtf8(r.attribute("Target").value()));
                // Only the end of the type is compared, so the differing URI beginnings of the
                // transitional and strict variants are both accepted.
                if (type.endsWith(QLatin1String("/styles")))
                    stylesPart = target;
                else if (type.endsWith(QLatin1String("/sharedStrings")))
                    stringsPart = target;
            }
        }
        const std::vector<CWorkbookCellFormat> formats = ReadStyles(zip, stylesPart);
        const QStringList strings = ReadSharedStrings(zip, stringsPart);
        auto book = std::make_unique<CWorkbook>();
        // Sheets are appended in the order of this list, which is the order of the tabs and not
        // that of the part names.
        for (pugi::xml_node s : Children(Child(Child(doc, "workbook"), "sheets"), "sheet")) {
            const QString name = QString::fromUtf8(s.attribute("name").value());
            const QString part = rels.value(RelationshipId(s));
            // An id without a relationship also ends here. Unlike a lost chart, a lost sheet
            // refuses the file.
            if (part.isEmpty())
                throw ReadError(QStringLiteral("the sheet \"%1\" has no part").arg(name));
            auto sheet = std::make_unique<CWorksheet>(name);
            ReadSheet(zip, part, strings, formats, *sheet);
            book->AppendSheet(std::move(sheet));
        }
        if (book->GetSheetCount() == 0)
            throw ReadError(QStringLiteral("it holds no sheet"));
        book->SetPath(path);
        return book;
    } catch (const ReadError& e) {
        *error = QStringLiteral("The workbook \"%1\" cannot be read: %2.").arg(shown, e.Text());
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("The workbook \"%1\" cannot be read: it is too large.").arg(shown);
    }
    // Reached only from the handlers above, after the error text was set.
    return nullptr;
}
