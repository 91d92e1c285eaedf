/*
 * Turns a presentation into the XML parts of a .pptx package and zips them into one file. Write
 * has SplitSlides cut the slides into SlideParts first, since a long table takes several slides of
 * the file; from then on slide numbers, part names and relationship ids count those parts. Fixed
 * parts are string templates, while slides are pugixml trees, which escape the caller's text. The
 * parts refer to each other by name and id, so Write, Presentation, ContentTypes and Slide have to
 * agree on both. All parts are built in memory before a temporary file is begun, and that file
 * replaces the target last.
 */
#include "workbook/CPptxWriter.h"

#include "workbook/CPresentation.h"

#include "archive/CAtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <list>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char* kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPresentationNs = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr const char* kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A 16:9 slide in English metric units (914400 to the inch); a pixel is 9525 of them.
constexpr long long kSlideWidth = 12192000;
constexpr long long kSlideHeight = 6858000;
// Kept free on the left and on the right, which leaves 12192000 - 2 * 457200 = 11277600 units for
// the content.
constexpr long long kMargin = 457200;
constexpr long long kEmuPerPixel = 9525;
// Serves as the bottom margin too: BodyHeight subtracts it a second time.
constexpr long long kTitleTop = 228600;
constexpr long long kTitleHeight = 914400;
// Height set aside for one text line. Slide sizes the text box with it and BodyTop places the body
// below with it, so both must use the same value.
constexpr long long kLineHeight = 320040;
// The tallest a table row gets, however few rows there are, and also the least height BodyHeight
// returns.
constexpr long long kRowHeight = 320040;
constexpr long long kGap = 182880;

// Table text: the font shrinks with the rows down to 7 points; a table whose rows would need a
// smaller one goes on over further slides. Sizes in hundredths of a point (127 EMU each); a
// row is as tall as a line of its text (1.2 times the size) and the cell's margins, so the
// renderer has no reason to grow it past the slide.
constexpr int kMaxTableFont = 1000;
constexpr int kMinTableFont = 700;
constexpr long long kEmuPerFontUnit = 127;
constexpr long long kCellMarginX = 91440;
constexpr long long kCellMarginY = 45720;

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// What every slide, layout and master start their shape tree with.
const char kGroupProperties[] =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
    "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm>"
    "</p:grpSpPr>";

// The prefixes a, r and p are used throughout the templates, so each root element built from a
// string has to carry these declarations. The leading space lets the result follow an element name
// directly.
std::string Namespaces()
{
    return std::string(" xmlns:a=\"") + kDrawingNs + "\" xmlns:r=\"" + kRelNs + "\" xmlns:p=\"" + kPresentationNs + "\"";
}

// The layout list names rId1, which Write's relationships for this part bind to the layout. The
// layout id is one above the master id in Presentation, because the two kinds share one range of
// ids and must differ.
std::string Master()
{
    return kHeader + std::string("<p:sldMaster") + Namespaces() + "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/>"
        + "</p:bgRef></p:bg><p:spTree>" + kGroupProperties + "</p:spTree></p:cSld>"
        + "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
          "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
          "folHlink=\"folHlink\"/>"
        + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
        + "<p:txStyles><p:titleStyle/><p:bodyStyle/><p:otherStyle/></p:txStyles></p:sldMaster>";
}

std::string Layout()
{
    return kHeader + std::string("<p:sldLayout") + Namespaces() + " type=\"blank\" preserve=\"1\"><p:cSld name=\"Blank\">"
        + "<p:spTree>" + kGroupProperties + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
        + "</p:sldLayout>";
}

// The colours are added after dk1 and lt1 and in the order of the array, which is the order the
// format prescribes for a colour scheme. Each style list repeats its entry three times because the
// format asks for at least three.
std::string Theme()
{
    std::string colours;
    const std::pair<const char*, const char*> scheme[] = {
        {"dk2", "1F497D"},     {"lt2", "EEECE1"},     {"accent1", "4F81BD"}, {"accent2", "C0504D"},
        {"accent3", "9BBB59"}, {"accent4", "8064A2"}, {"accent5", "4BACC6"}, {"accent6", "F79646"},
        {"hlink", "0000FF"},   {"folHlink", "800080"}};
    for (const auto& [name, rgb] : scheme)
        colours += std::string("<a:") + name + "><a:srgbClr val=\"" + rgb + "\"/></a:" + name + ">";
    const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    const std::string line = "<a:ln w=\"9525\">" + fill + "</a:ln>";
    const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
    const std::string font = "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
    return kHeader + std::string("<a:theme xmlns:a=\"") + kDrawingNs + "\" name=\"Report\"><a:themeElements>"
        + "<a:clrScheme name=\"Report\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
        + "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>" + colours + "</a:clrScheme>"
        + "<a:fontScheme name=\"Report\"><a:majorFont>" + font + "</a:majorFont><a:minorFont>" + font
        + "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Report\"><a:fillStyleLst>" + fill + fill + fill
        + "</a:fillStyleLst><a:lnStyleLst>" + line + line + line + "</a:lnStyleLst><a:effectStyleLst>" + effect + effect
        + effect + "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill
        + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// pugixml's own declaration is switched off because kHeader supplies one with the standalone flag;
// without that flag here the part would start with two declarations. Raw format adds no
// indentation or line breaks between the elements.
std::string Save(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return kHeader + out.str();
}

/// A relationships part: (id, type, target) triples.
std::string Relationships(const std::vector<std::array<std::string, 3>>& rels)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Relationships");
    root.append_attribute("xmlns") = kPackageRelNs;
    for (const auto& [id, type, target] : rels) {
        pugi::xml_node r = root.append_child("Relationship");
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type.c_str();
        r.append_attribute("Target") = target.c_str();
    }
    return Save(doc);
}

// The caller creates the xfrm node because its prefix differs: p: for a table's frame, a: for
// shapes and pictures. The offset has to come before the extent.
void SetFrame(pugi::xml_node xfrm, long long x, long long y, long long cx, long long cy)
{
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = x;
    off.append_attribute("y") = y;
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") = cx;
    ext.append_attribute("cy") = cy;
}

/// One paragraph of a text body; an empty text is an empty paragraph, of the same size (a
/// renderer gives an empty paragraph without a size its default 18 points).
void AddParagraph(pugi::xml_node body, const QString& text, int size, bool bold)
{
    pugi::xml_node p = body.append_child("a:p");
    // The size goes on the end-of-paragraph properties since there is no run to carry it. Bold is
    // left out, as there is no text to show it.
    if (text.isEmpty()) {
        pugi::xml_node end = p.append_child("a:endParaRPr");
        end.append_attribute("lang") = "en-US";
        end.append_attribute("sz") = size;
        return;
    }
    pugi::xml_node r = p.append_child("a:r");
    pugi::xml_node props = r.append_child("a:rPr");
    props.append_attribute("lang") = "en-US";
    props.append_attribute("sz") = size;
    if (bold)
        props.append_attribute("b") = 1;
    r.append_child("a:t").text() = text.toStdString().c_str();
}

// Appends a text box with one paragraph per string, all of one size in hundredths of a point. The
// list must not be empty, because a text body needs at least one paragraph; Slide therefore skips
// the call when a slide has no lines. The id must be unique within the slide: 1 is the shape tree
// itself, 2 the title, 3 the text, 4 the table and 5 the picture.
void AddTextBox(pugi::xml_node tree, int id, const char* name, long long x, long long y, long long cx, long long cy,
                const QStringList& paragraphs, int size, bool bold)
{
    pugi::xml_node sp = tree.append_child("p:sp");
    pugi::xml_node nv = sp.append_child("p:nvSpPr");
    pugi::xml_node c = nv.append_child("p:cNvPr");
    c.append_attribute("id") = id;
    c.append_attribute("name") = name;
    nv.append_child("p:cNvSpPr").append_attribute("txBox") = 1;
    nv.append_child("p:nvPr");
    pugi::xml_node props = sp.append_child("p:spPr");
    SetFrame(props.append_child("a:xfrm"), x, y, cx, cy);
    pugi::xml_node geometry = props.append_child("a:prstGeom");
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");
    pugi::xml_node body = sp.append_child("p:txBody");
    body.append_child("a:bodyPr").append_attribute("wrap") = "square";
    body.append_child("a:lstStyle");
    for (const QString& text : paragraphs)
        AddParagraph(body, text, size, bold);
}

// The 1.2 line spacing is done in integers as 12 / 10, and the 9 rounds up so that a row is not a
// unit too low for its text. Size 1000 gives 152400 + 91440 = 243840, size 700 gives 106680 +
// 91440 = 198120.
long long TableRowHeight(int size)
{
    return (size * 12 * kEmuPerFontUnit + 9) / 10 + 2 * kCellMarginY;
}

/// How a table of `rows` rows takes a box `height` high: its font, its rows' height and how
/// many rows go on one slide.
struct TableFit {
    int size = kMaxTableFont;
    long long rowHeight = kRowHeight;
    size_t rowsPerSlide = 1;
};

// Tries to keep the table on one slide by shrinking the font, and splits it only when the rows do
// not fit even at the smallest size. A slide without text lines has a height of 5486400, so it
// takes 5486400 / 198120 = 27 rows; with 28 rows the table is split, at 27 rows a slide.
TableFit FitTable(size_t rows, long long height)
{
    TableFit fit;
    // At least 1, because SplitSlides divides by the rows per slide and would otherwise stop
    // making progress in a very low box.
    const size_t atMinimum = size_t(std::max<long long>(1, height / TableRowHeight(kMinTableFont)));
    if (rows > atMinimum) {
        fit.size = kMinTableFont;
        fit.rowHeight = TableRowHeight(kMinTableFont);
        fit.rowsPerSlide = atMinimum;
        return fit;
    }
    // The cap keeps a short table from being stretched over the whole box: 3 rows stay 320040 high
    // each. The inner maximum avoids a division by zero for a table without rows.
    const long long available = std::min(kRowHeight, height / std::max<long long>(1, rows));
    // Goes down in half points until a row fits its share. With 25 rows in 5486400 the share is
    // 219456: size 850 needs 220980 and is still too tall, size 800 needs 213360 and is taken. The
    // row keeps the full share of 219456.
    while (fit.size > kMinTableFont && TableRowHeight(fit.size) > available)
        fit.size -= 50;
    fit.rowHeight = std::max(available, TableRowHeight(fit.size));
    fit.rowsPerSlide = std::max<size_t>(1, rows);
    return fit;
}

/// Rows [first, first + count) of the table.
void AddTable(pugi::xml_node tree, const std::vector<QStringList>& all, size_t first, size_t count, long long x,
              long long y, long long cx, const TableFit& fit)
{
    // Counted over the whole table and not just the rows of this part, so that a table split over
    // several slides has the same columns on each. Starts at 1 so that rows without cells still
    // give a grid and the division below is defined.
    int columns = 1;
    for (const QStringList& row : all)
        columns = std::max(columns, int(row.size()));
    // The range must lie within the table; SplitSlides sees to that by cutting the last part
    // short.
    const std::vector<QStringList> rows(all.begin() + long(first), all.begin() + long(first + count));
    const long long rowHeight = fit.rowHeight;
    // The division drops a remainder, so the frame below takes columnWidth * columns as its width
    // and not cx, which keeps it equal to the sum of the grid columns.
    const long long columnWidth = std::max<long long>(1, cx / columns);
    pugi::xml_node frame = tree.append_child("p:graphicFrame");
    pugi::xml_node nv = frame.append_child("p:nvGraphicFramePr");
    pugi::xml_node c = nv.append_child("p:cNvPr");
    c.append_attribute("id") = 4;
    c.append_attribute("name") = "Table";
    nv.append_child("p:cNvGraphicFramePr").append_child("a:graphicFrameLocks").append_attribute("noGrp") = 1;
    nv.append_child("p:nvPr");
    SetFrame(frame.append_child("p:xfrm"), x, y, columnWidth * columns, rowHeight * static_cast<long long>(rows.size()));
    pugi::xml_node data = frame.append_child("a:graphic").append_child("a:graphicData");
    data.append_attribute("uri") = "http://schemas.openxmlformats.org/drawingml/2006/table";
    pugi::xml_node table = data.append_child("a:tbl");
    pugi::xml_node props = table.append_child("a:tblPr");
    props.append_attribute("firstRow") = 1;
    props.append_attribute("bandRow") = 1;
    pugi::xml_node grid = table.append_child("a:tblGrid");
    for (int k = 0; k < columns; ++k)
        grid.append_child("a:gridCol").append_attribute("w") = columnWidth;
    // Every row has a cell per grid column, or the table is not valid.
    for (const QStringList& row : rows) {
        pugi::xml_node tr = table.append_child("a:tr");
        tr.append_attribute("h") = rowHeight;
        for (int k = 0; k < columns; ++k) {
            pugi::xml_node tc = tr.append_child("a:tc");
            pugi::xml_node body = tc.append_child("a:txBody");
            body.append_child("a:bodyPr");
            body.append_child("a:lstStyle");
            // For a row shorter than the grid, value() gives an empty string past its end, so the
            // missing cells become empty paragraphs of the table's font size.
            AddParagraph(body, row.value(k), fit.size, false);
            // The vertical margins are the ones TableRowHeight adds to the line. If they differ,
            // the rows no longer have the height that FitTable reckoned with.
            pugi::xml_node cell = tc.append_child("a:tcPr");
            cell.append_attribute("marL") = kCellMarginX;
            cell.append_attribute("marR") = kCellMarginX;
            cell.append_attribute("marT") = kCellMarginY;
            cell.append_attribute("marB") = kCellMarginY;
        }
    }
}

void AddPicture(pugi::xml_node tree, const CSlidePicture& picture, long long x, long long y, long long cx, long long cy)
{
    // The largest frame of the picture's proportions inside the box.
    const double w = std::max(1, picture.width) * double(kEmuPerPixel);
    const double h = std::max(1, picture.height) * double(kEmuPerPixel);
    // The 1.0 means a picture is shrunk but not enlarged. 1920 x 1080 pixels are 18288000 x
    // 10287000 units; in a box of 11277600 x 5486400 the height decides with a scale of 0.533, and
    // the frame becomes about 9753600 x 5486400. It sits at the top left corner of the box, not
    // centred.
    const double scale = std::min({1.0, double(cx) / w, double(cy) / h});
    pugi::xml_node pic = tree.append_child("p:pic");
    pugi::xml_node nv = pic.append_child("p:nvPicPr");
    pugi::xml_node c = nv.append_child("p:cNvPr");
    c.append_attribute("id") = 5;
    c.append_attribute("name") = "Picture";
    nv.append_child("p:cNvPicPr").append_child("a:picLocks").append_attribute("noChangeAspect") = 1;
    nv.append_child("p:nvPr");
    pugi::xml_node fill = pic.append_child("p:blipFill");
    // Must match the id under which Write adds the image to the slide's relationships; rId1 is the
    // layout.
    fill.append_child("a:blip").append_attribute("r:embed") = "rId2";
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node props = pic.append_child("p:spPr");
    // At least one unit each way, since a very long and thin picture could otherwise be cut to
    // zero by the conversion to an integer.
    SetFrame(props.append_child("a:xfrm"), x, y, std::max(1LL, (long long)(w * scale)), std::max(1LL, (long long)(h * scale)));
    pugi::xml_node geometry = props.append_child("a:prstGeom");
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");
}

/// Where a slide's table or picture goes: below the title and the text lines.
long long BodyTop(const CSlide& slide)
{
    // Without lines this is 1143000. Three lines add 3 * 320040 and one gap of 182880, which makes
    // 2286000.
    long long top = kTitleTop + kTitleHeight;
    if (!slide.lines.isEmpty())
        top += kLineHeight * slide.lines.size() + kGap;
    return top;
}

// What is left between BodyTop and the bottom margin: 5486400 without text lines, 4343400 with
// three. The lower bound of one row keeps the height positive for FitTable and AddPicture when the
// lines take up the slide.
long long BodyHeight(const CSlide& slide)
{
    return std::max<long long>(kRowHeight, kSlideHeight - BodyTop(slide) - kTitleTop);
}

/// One slide of the file: a slide of the presentation, or the part of it that holds the rows
/// [first, first + count) of a table too long for one slide (the picture on the first part).
struct SlidePart {
    // Points into the presentation's own slides, which must therefore outlive the part and not be
    // changed meanwhile. Must be set before HasPicture is called.
    const CSlide* slide = nullptr;
    size_t first = 0;
    size_t count = 0;
    // Counts from 1; a slide that is not split is part 1 of 1.
    int part = 1;
    int parts = 1;
    TableFit fit;
    bool HasPicture() const { return slide->picture && part == 1; }
};

// Yields the slides of the file in order, at least one for each slide of the presentation. The fit
// is worked out once per table and copied into its parts, so they share font and row height.
std::vector<SlidePart> SplitSlides(const std::vector<CSlide>& slides)
{
    std::vector<SlidePart> out;
    for (const CSlide& slide : slides) {
        // Without rows the division below would give no parts and the slide would vanish from the
        // file, so it gets its single part here.
        if (slide.table.empty()) {
            out.push_back(SlidePart{&slide, 0, 0, 1, 1, TableFit{}});
            continue;
        }
        const TableFit fit = FitTable(slide.table.size(), BodyHeight(slide));
        // Rounds up: 60 rows at 27 a slide make (60 + 26) / 27 = 3 parts, of 27, 27 and 6 rows.
        const int parts = int((slide.table.size() + fit.rowsPerSlide - 1) / fit.rowsPerSlide);
        for (int k = 0; k < parts; ++k) {
            const size_t first = size_t(k) * fit.rowsPerSlide;
            out.push_back(SlidePart{&slide, first, std::min(fit.rowsPerSlide, slide.table.size() - first), k + 1, parts, fit});
        }
    }
    return out;
}

// Builds the XML of one slide part: title, text lines, then table and picture side by side or
// whichever there is. Title and lines appear on each part of a split slide, so the body starts at
// the same height that SplitSlides used for the fit.
std::string Slide(const SlidePart& part)
{
    const CSlide& slide = *part.slide;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("p:sld");
    root.append_attribute("xmlns:a") = kDrawingNs;
    root.append_attribute("xmlns:r") = kRelNs;
    root.append_attribute("xmlns:p") = kPresentationNs;
    pugi::xml_node tree = root.append_child("p:cSld").append_child("p:spTree");
    // The group properties are text holding two sibling elements. They are parsed under a
    // throwaway root and copied over, because a pugixml node belongs to its document. They have to
    // be the first children of the shape tree, hence before any shape.
    pugi::xml_document group;
    group.load_string((std::string("<g") + Namespaces() + ">" + kGroupProperties + "</g>").c_str());
    for (pugi::xml_node n : group.first_child().children())
        tree.append_copy(n);

    const long long width = kSlideWidth - 2 * kMargin;
    const QString title = part.parts > 1 ? QStringLiteral("%1 (%2/%3)").arg(slide.title).arg(part.part).arg(part.parts)
                                         : slide.title;
    AddTextBox(tree, 2, "Title", kMargin, kTitleTop, width, kTitleHeight, {title}, 2800, true);
    if (!slide.lines.isEmpty())
        AddTextBox(tree, 3, "Text", kMargin, kTitleTop + kTitleHeight, width, kLineHeight * slide.lines.size(),
                   slide.lines, 1600, false);
    const long long top = BodyTop(slide);
    const long long height = BodyHeight(slide);
    // Asks whether the slide has a picture, not whether this part shows it. The table thus stays
    // in the left half on later parts too, and its columns keep their width.
    const bool both = !slide.table.empty() && slide.picture;
    // With both, each gets (11277600 - 182880) / 2 = 5547360, and the picture starts at 457200 +
    // 5547360 + 182880 = 6187440.
    const long long half = (width - kGap) / 2;
    if (!slide.table.empty())
        AddTable(tree, slide.table, part.first, part.count, kMargin, top, both ? half : width, part.fit);
    if (part.HasPicture())
        AddPicture(tree, *slide.picture, both ? kMargin + half + kGap : kMargin, top, both ? half : width, height);
    root.append_child("p:clrMapOvr").append_child("a:masterClrMapping");
    return Save(doc);
}

// The count is that of the slide parts. Slide ids start at 256, the lowest the format allows, and
// relationship ids at rId3, because Write gives rId1 to the master and rId2 to the theme. The
// first slide is thus id 256 with rId3.
std::string Presentation(size_t slides)
{
    std::string ids;
    for (size_t i = 0; i < slides; ++i)
        ids += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(3 + i) + "\"/>";
    // The slide list is left out altogether when there are no slides.
    return kHeader + std::string("<p:presentation") + Namespaces() + " saveSubsetFonts=\"1\">"
        + "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
        + (ids.empty() ? std::string() : "<p:sldIdLst>" + ids + "</p:sldIdLst>") + "<p:sldSz cx=\""
        + std::to_string(kSlideWidth) + "\" cy=\"" + std::to_string(kSlideHeight)
        + "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>";
}

// Gives each part its type. Pictures and relationships go by their extension, the rest by an
// override that must repeat the part's name in Write, here with a leading slash. A new kind of
// part needs an entry here as well.
std::string ContentTypes(size_t slides)
{
    std::string text = kHeader + std::string("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">")
        + "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        + "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    const std::string office = "application/vnd.openxmlformats-officedocument.";
    auto over = [&](const std::string& part, const std::string& type) {
        text += "<Override PartName=\"" + part + "\" ContentType=\"" + office + type + "\"/>";
    };
    over("/ppt/presentation.xml", "presentationml.presentation.main+xml");
    over("/ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster+xml");
    over("/ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout+xml");
    over("/ppt/theme/theme1.xml", "theme+xml");
    for (size_t i = 1; i <= slides; ++i)
        over("/ppt/slides/slide" + std::to_string(i) + ".xml", "presentationml.slide+xml");
    return text + "</Types>";
}

} // namespace

bool CPptxWriter::Write(const CPresentation& presentation, const QString& path, QString* error)
{
    // Puts the path before the reason and returns false, so a failing step can return its result
    // directly. The caller may pass a null error.
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    };
    const std::vector<SlidePart> slides = SplitSlides(presentation.GetSlides());
    // The parts, kept alive until the zip is closed (libzip reads them then).
    std::list<std::pair<std::string, std::string>> parts;
    parts.emplace_back("[Content_Types].xml", ContentTypes(slides.size()));
    parts.emplace_back("_rels/.rels", Relationships({{"rId1", std::string(kRelType) + "officeDocument", "ppt/presentation.xml"}}));
    parts.emplace_back("ppt/presentation.xml", Presentation(slides.size()));
    std::vector<std::array<std::string, 3>> rels = {{"rId1", std::string(kRelType) + "slideMaster", "slideMasters/slideMaster1.xml"},
                                                    {"rId2", std::string(kRelType) + "theme", "theme/theme1.xml"}};
    // The id is i + 2 with i from 1, which matches the 3 + i with i from 0 in Presentation.
    // Targets are relative to the folder of the part that owns the relationships, here ppt.
    for (size_t i = 1; i <= slides.size(); ++i)
        rels.push_back({"rId" + std::to_string(i + 2), std::string(kRelType) + "slide", "slides/slide" + std::to_string(i) + ".xml"});
    parts.emplace_back("ppt/_rels/presentation.xml.rels", Relationships(rels));
    parts.emplace_back("ppt/slideMasters/slideMaster1.xml", Master());
    parts.emplace_back("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                       Relationships({{"rId1", std::string(kRelType) + "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                      {"rId2", std::string(kRelType) + "theme", "../theme/theme1.xml"}}));
    parts.emplace_back("ppt/slideLayouts/slideLayout1.xml", Layout());
    parts.emplace_back("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                       Relationships({{"rId1", std::string(kRelType) + "slideMaster", "../slideMasters/slideMaster1.xml"}}));
    parts.emplace_back("ppt/theme/theme1.xml", Theme());
    for (size_t i = 1; i <= slides.size(); ++i) {
        const CSlide& slide = *slides[i - 1].slide;
        const std::string n = std::to_string(i);
        parts.emplace_back("ppt/slides/slide" + n + ".xml", Slide(slides[i - 1]));
        std::vector<std::array<std::string, 3>> slideRels = {
            {"rId1", std::string(kRelType) + "slideLayout", "../slideLayouts/slideLayout1.xml"}};
        // Only the first part of a split slide gets the image and its relationship, by the same
        // test that Slide uses to draw it. The image carries the number of the slide in the file,
        // so numbers of slides without a picture are left out.
        if (slides[i - 1].HasPicture()) {
            // Compares the eight signature bytes of a PNG, as ContentTypes declares the images as
            // such. This happens before the temporary file is begun, so a refused picture leaves
            // nothing to clean up.
            if (!slide.picture->png.startsWith("\x89PNG\r\n\x1a\n"))
                return fail(QStringLiteral("the picture of slide %1 is no PNG image").arg(i));
            slideRels.push_back({"rId2", std::string(kRelType) + "image", "../media/image" + n + ".png"});
            parts.emplace_back("ppt/media/image" + n + ".png", slide.picture->png.toStdString());
        }
        parts.emplace_back("ppt/slides/_rels/slide" + n + ".xml.rels", Relationships(slideRels));
    }

    // Written to a registered temporary beside the target, renamed over it when complete.
    QString reason;
    const QString temporary = CAtomicFile::BeginNew(path, &reason);
    if (temporary.isEmpty())
        return fail(reason);
    // libzip takes the name as bytes, so it is put into the encoding the file system uses.
    const QByteArray tmp = QFile::encodeName(temporary);
    int code = 0;
    zip_t* zip = zip_open(tmp.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        // There is no archive to ask for the message when opening fails, so it is made from the
        // code alone.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        CAtomicFile::DiscardCopy(temporary);
        return fail(reason);
    }
    for (const auto& [name, bytes] : parts) {
        // The last argument 0 tells libzip not to free the buffer; it only keeps the pointer and
        // reads the bytes in zip_close.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A source belongs to the archive only once it has been added. After a failed add it
            // is still ours to free.
            if (source)
                zip_source_free(source);
            // The text belongs to the archive, so it has to be copied before zip_discard.
            reason = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            CAtomicFile::DiscardCopy(temporary);
            return fail(reason);
        }
    }
    // The compressing and writing happen here, so a full disk shows up at this point. A failed
    // close leaves the archive open, and it must still be discarded.
    if (zip_close(zip) != 0) {
        reason = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        CAtomicFile::DiscardCopy(temporary);
        return fail(reason);
    }
    // The message is passed on as it stands, without the path that fail would put in front.
    if (const QString why = CAtomicFile::CommitCopy(temporary, path); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}
