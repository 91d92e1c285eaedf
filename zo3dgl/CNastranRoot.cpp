#include "zo3dgl/CNastranRoot.h"

#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DShape.h"
#include "zo3dgl/ICadProgress.h"
#include "zo3dgl/NastranFields.h"
#include "zo3dgl/ZoMemory.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// --- element --------------------------------------------------------------------------------------

CBulkElement::CBulkElement(DWORD eid, const DWORD* nodes, int count)
    : m_eid(eid), m_count(std::clamp(count, 0, 6))
{
    std::copy(nodes, nodes + m_count, m_nodes.begin());
}

// --- entity ---------------------------------------------------------------------------------------

const csType* CNastranEntity::getClassType()
{
    static const csType type("CNastranEntity", CZo3DCADEntity::getClassType());
    return &type;
}

CNastranEntity::CNastranEntity()
{
    m_pShape = new CZo3DShape;
    m_pShape->ref();
    m_pShape->SetID(ZoId::Make(0, ZoId::kNastranShape));
    // All outlines in one line set: a large model has hundreds of thousands of elements, and a
    // geometry each made reading slow and drawing slower.
    m_pPoints = new csCoordSet3f;
    m_pPoints->ref();
    m_pOutlines = new csLineStripSet;
    m_pOutlines->ref();
    m_pOutlines->setCoordSet(m_pPoints);
    m_pShape->addGeometry(m_pOutlines);
    AddObject(m_pShape);
}

CNastranEntity::~CNastranEntity()
{
    m_pOutlines->unref();
    m_pPoints->unref();
    m_pShape->unref();
}

bool CNastranEntity::EqualShape(const csNode* node) const
{
    return node == static_cast<const csNode*>(m_pShape);
}

std::span<const csVec3f> CNastranEntity::GetOutline(int i) const
{
    const CBulkElement& e = m_elements[size_t(i)];
    if (e.m_first == CBulkElement::kNoOutline)
        return {};
    return {m_pPoints->points().data() + e.m_first, size_t(e.m_count) + 1};
}

bool CNastranEntity::OutlinePoints(const CBulkElement& e, const CBulkGridMap& grids, ENastranView view, csVec3f* out)
{
    const int n = e.m_count;
    if (n <= 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const TAG_BULKGRID* grid = grids.Find(e.m_nodes[size_t(i)]);
        if (!grid)
            return false; // a grid point that was never read: the element draws nothing
        const float x = grid->x, y = grid->y, z = grid->z;
        switch (view) {
        case ENastranView::AsRead: out[i].set(x, y, z); break;
        case ENastranView::RotatePlus: out[i].set(-y, x, z); break;
        case ENastranView::RotateMinus: out[i].set(y, -x, z); break;
        case ENastranView::FlipX: out[i].set(-x, y, z); break;
        case ENastranView::FlipY: out[i].set(x, -y, z); break;
        }
    }
    out[n] = out[0];
    return true;
}

void CNastranEntity::Reserve(size_t elements, size_t points)
{
    ZoReserveLarge(m_elements, m_elements.size() + elements);
    ZoReserveLarge(m_pPoints->points(), m_pPoints->points().size() + points);
    ZoReserveLarge(m_pOutlines->primLengths(), m_pOutlines->primLengths().size() + elements);
}

void CNastranEntity::AddElement(DWORD eid, const DWORD* nodes, int count, const CBulkGridMap& grids,
                                const QString& fileName)
{
    CBulkElement& e = m_elements.emplace_back(eid, nodes, count);
    csVec3f outline[7];
    if (OutlinePoints(e, grids, ENastranView::AsRead, outline)) {
        std::vector<csVec3f>& points = m_pPoints->points();
        e.m_first = uint32_t(points.size());
        points.insert(points.end(), outline, outline + e.m_count + 1);
        std::vector<int>& lengths = m_pOutlines->primLengths();
        lengths.push_back(e.m_count + 1);
        m_pOutlines->setPrimCount(int(lengths.size()));
    }
    // The label depends on names only: made once, not for every element of a large file (names
    // that share their text are equal without comparing it).
    const bool same = (m_labelFile.isSharedWith(fileName) || m_labelFile == fileName)
        && (m_labelGroup.isSharedWith(getName()) || m_labelGroup == getName())
        && (m_pShape->getName().isSharedWith(m_info) || m_pShape->getName() == m_info);
    if (!same) {
        m_labelFile = fileName;
        m_labelGroup = getName();
        m_info = QStringLiteral("%1 %2 (NASTRAN)").arg(fileName, getName());
        m_pShape->setName(m_info);
    }
}

void CNastranEntity::SetView(const CBulkGridMap& grids, ENastranView view)
{
    // Every outline is made again in its place from the grid points it was made from.
    csVec3f* points = m_pPoints->points().data();
    for (const CBulkElement& e : m_elements) {
        if (e.m_first != CBulkElement::kNoOutline)
            OutlinePoints(e, grids, view, points + e.m_first);
    }
    m_pOutlines->pointsChanged();
}

void CNastranEntity::SetInfo(const QString& text)
{
    const QString base = m_info.left(std::max<qsizetype>(0, m_info.size() - 9));
    m_pShape->setName(QStringLiteral("%1%2 (NASTRAN)").arg(base, text));
}

void CNastranEntity::Serialize(CArchive& ar, const CBulkGridMap& grids, const QString& fileName)
{
    if (ar.IsStoring()) {
        m_pShape->SetID(ZoId::Make(0, ZoId::kNastranShape));
        m_pShape->Serialize(ar);
        ar << m_pid << m_info;
        ar.WriteCount(uint64_t(GetElementCount()));
        for (int i = 0; i < GetElementCount(); ++i) {
            const CBulkElement* e = GetElement(i);
            ar << int32_t(e->GetNodeCount()) << e->GetElementID();
            for (DWORD n : e->GetNodes())
                ar << n;
        }
        return;
    }
    m_pShape->Serialize(ar);
    m_pShape->SetID(ZoId::Make(0, ZoId::kNastranShape));
    ar >> m_pid >> m_info;
    const uint64_t count = ar.ReadCount(2 * sizeof(int32_t));
    m_elements.reserve(m_elements.size() + size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        int32_t k = 0;
        DWORD eid = 0;
        ar >> k >> eid;
        if (k != 3 && k != 4 && k != 6)
            ar.Fail(QStringLiteral("a Nastran element with %1 grid points").arg(k));
        DWORD nodes[6] = {};
        for (int j = 0; j < k; ++j)
            ar >> nodes[j];
        AddElement(eid, nodes, k, grids, fileName);
    }
    if (count > 0) {
        m_info = QStringLiteral("%1 %2 (NASTRAN)").arg(fileName, getName());
        m_pShape->setName(m_info);
    }
}

// --- group ----------------------------------------------------------------------------------------

const csType* CNastranGroup::getClassType()
{
    static const csType type("CNastranGroup", CZo3DCADGroup::getClassType());
    return &type;
}

CNastranGroup::CNastranGroup(const QString& name)
    : CZo3DCADGroup(name)
{
    m_pEntity = new CNastranEntity;
    m_pEntity->ref();
    m_pEntity->setName(name);
    AddEntity(m_pEntity);
}

CNastranGroup::~CNastranGroup()
{
    m_pEntity->unref();
}

// --- root -----------------------------------------------------------------------------------------

const csVec3f CNastranRoot::kPidColours[6] = {
    {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f},
    {1.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}, {0.75f, 1.0f, 0.25f},
};

const csType* CNastranRoot::getClassType()
{
    static const csType type("CNastranRoot", CZo3DCADRoot::getClassType());
    return &type;
}

CNastranRoot::CNastranRoot()
    : CZo3DCADRoot(QString())
    , m_properties(CZoIdMap<TAG_BULKTH>::PlainKeys{})
    , m_materials(CZoIdMap<TAG_BULKMAT>::PlainKeys{})
{
}

CNastranRoot::CNastranRoot(const QString& name, int units, float scale, int groupByPID)
    : CZo3DCADRoot(name)
    , m_scale(float(CZo3DMath::GetScaleInMeter(units, scale)))
    , m_groupByPID(groupByPID)
    , m_properties(CZoIdMap<TAG_BULKTH>::PlainKeys{})
    , m_materials(CZoIdMap<TAG_BULKMAT>::PlainKeys{})
{
}

CNastranRoot::~CNastranRoot()
{
    // A root let go after a failed or cancelled read takes its progress with it.
    CloseCadProgressDlg();
}

int CNastranRoot::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CZoFileException(path, 0, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    // Read rather than mapped: a mapped file shortened or failing on its disk during the read
    // would stop the program instead of giving a read error.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CZoFileException(path, 0, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    return ReadBuffer(bytes, path);
}

namespace {

/// The line (at most 80 columns) in upper case without leading blanks, for the section words.
/// Written into the caller's buffer: this runs on every line of the file.
std::string_view UpperLeft(std::string_view line, char (&buf)[80])
{
    line = NastranField::Trim(line);
    const size_t n = std::min(line.size(), sizeof buf);
    for (size_t i = 0; i < n; ++i)
        buf[i] = char(std::toupper(static_cast<unsigned char>(line[i])));
    return std::string_view(buf, n);
}

/// Bulk data carries no count or check sum, and a blank field reads as 0, so a cut file would read
/// as other geometry. It is known by a "BEGIN BULK" without the "ENDDATA" that closes it, or,
/// in a file without ENDDATA, by a last line without its line end. True when ENDDATA closes the
/// file; a file without it (the writer's form) must then hold all it refers to (ReadBuffer).
bool CheckComplete(const QByteArray& bytes, const QString& path)
{
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    int line = 0, beginLine = 0;
    bool endData = false, lastComplete = true;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view row = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++line;
        lastComplete = nl != std::string_view::npos;
        pos = lastComplete ? nl + 1 : text.size();
        if (row.empty() || row.front() == '$' || endData)
            continue;
        // Only ENDDATA and BEGIN matter here: the cards, nearly every line, are passed at once.
        const std::string_view lead = NastranField::Trim(row.substr(0, 80));
        const char first = lead.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(lead.front())));
        if (first != 'E' && first != 'B')
            continue;
        char upperBuf[80];
        const std::string_view upper = UpperLeft(row.substr(0, 80), upperBuf);
        if (upper.rfind("ENDDATA", 0) == 0) {
            endData = true;
        } else if (!beginLine && upper.rfind("BEGIN", 0) == 0) {
            const std::string_view rest = NastranField::Trim(upper.substr(5));
            if (rest.size() < upper.size() - 5 && rest.rfind("BULK", 0) == 0)
                beginLine = line;
        }
    }
    if (beginLine && !endData)
        throw CZoFileException(path, line, QStringLiteral("the bulk data that begins at line %1 has no ENDDATA: the "
                                                          "file is not complete").arg(beginLine));
    if (!endData && !lastComplete)
        throw CZoFileException(path, line, QStringLiteral("the file ends inside this line: it is not complete"));
    return endData;
}

[[noreturn]] void FailUnusedGrid(const QByteArray& bytes, const QString& path, const std::unordered_set<DWORD>& corners);

} // namespace

/// What the first pass counts for the second to make its arrays at once: per property (0 for
/// all without grouping) the elements and the points of their outlines.
struct CNastranCounts {
    struct Count {
        size_t elements = 0;
        size_t points = 0;
    };
    std::unordered_map<DWORD, Count> byPid;
    size_t grids = 0;
    /// A file without ENDDATA has no end mark, so only what it holds tells whether it was cut:
    /// the writer puts out the grid points of its elements and nothing else, so every corner of
    /// an element must be a grid point of the file and every grid point a corner.
    bool selfContained = false;
    std::unordered_set<DWORD> corners; // of the elements read, when selfContained
};

int CNastranRoot::ReadBuffer(const QByteArray& bytes, const QString& path)
{
    const bool endData = CheckComplete(bytes, path);
    CCadReadProgress progress(GetName());
    m_grids.RemoveAll();
    // A GRID card takes a line of at least 40 columns; most files hold as many elements.
    m_grids.Reserve(size_t(bytes.size()) / 96);
    CNastranCounts counts;
    counts.selfContained = !endData;
    if (counts.selfContained)
        counts.corners.reserve(size_t(bytes.size()) / 96);
    m_counts = &counts;
    m_lastGroup = nullptr;
    struct Done {
        CNastranRoot* root;
        ~Done() { root->m_counts = nullptr; root->m_lastGroup = nullptr; }
    } done{this};
    ReadCards(bytes, path, false, progress);
    m_properties.RemoveAll();
    ReadCards(bytes, path, true, progress);
    if (counts.selfContained && counts.corners.size() != size_t(m_grids.GetCount()))
        FailUnusedGrid(bytes, path, counts.corners);
    SetInfo();
    CloseCadProgressDlg();
    return 1;
}

namespace {

using NastranField::Columns;

/// One card's fields: fixed columns or comma-separated, read the same way.
class CardFields {
public:
    CardFields(std::string_view line, bool freeField) : m_line(line), m_free(freeField)
    {
        if (!m_free)
            return;
        size_t start = 0;
        while (m_count < kMax) {
            const size_t comma = line.find(',', start);
            m_fields[m_count++] = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }
    /// Field n (1 the card's name, 2 the first data field ...) of the small-field form.
    std::string_view Field(int n) const
    {
        if (m_free)
            return n >= 1 && n <= m_count ? NastranField::Trim(m_fields[n - 1]) : std::string_view();
        return Columns(m_line, 1 + (n - 1) * 8, 8);
    }

private:
    static constexpr int kMax = 12;
    std::string_view m_line;
    bool m_free;
    std::string_view m_fields[kMax];
    int m_count = 0;
};

/// Reads the cards of one pass and says where a field is bad.
class CardReader {
public:
    CardReader(const QString& path) : m_path(path) {}
    int line = 0;
    const char* card = "";

    [[noreturn]] void Fail(const QString& what) const
    {
        throw CZoFileException(m_path, line, QStringLiteral("%1 card: %2").arg(QLatin1String(card), what));
    }
    /// An id: a whole number above 0.
    DWORD Id(std::string_view field, const char* name) const
    {
        long long v = 0;
        if (!NastranField::ParseInt(field, v) || v <= 0)
            Fail(QStringLiteral("the %1 \"%2\" is not a positive whole number")
                     .arg(QLatin1String(name), QString::fromLatin1(field.data(), qsizetype(field.size())).trimmed()));
        return DWORD(v);
    }
    /// A grid point of an element: an id, or blank (0) for none.
    DWORD GridRef(std::string_view field) const
    {
        long long v = 0;
        if (!NastranField::ParseInt(field, v) || v < 0)
            Fail(QStringLiteral("the grid point \"%1\" is not a positive whole number")
                     .arg(QString::fromLatin1(field.data(), qsizetype(field.size())).trimmed()));
        return DWORD(v);
    }
    double Real(std::string_view field, const char* name) const
    {
        double v = 0.0;
        if (!NastranField::ParseReal(field, v))
            Fail(QStringLiteral("the %1 \"%2\" is not a number")
                     .arg(QLatin1String(name), QString::fromLatin1(field.data(), qsizetype(field.size())).trimmed()));
        return v;
    }
    float Coordinate(std::string_view field) const
    {
        const double v = Real(field, "coordinate");
        if (!std::isfinite(float(v)))
            Fail(QStringLiteral("the coordinate %1 is out of range").arg(v));
        return float(v);
    }
    int32_t Truncated(std::string_view field, const char* name) const
    {
        const double v = Real(field, name);
        if (!(std::fabs(v) < 2147483648.0))
            Fail(QStringLiteral("the %1 %2 is out of range").arg(QLatin1String(name)).arg(v));
        return int32_t(v);
    }
    /// A field kept as text (thickness, material values): blank or a number.
    QString Text(std::string_view field, bool freeField, const char* name) const
    {
        Real(field, name);
        return QString::fromLatin1(field.data(), qsizetype(field.size()));
    }
    /// A material or shell value kept as text: blank (not given), or a number the physics allows,
    /// `low` < v <= `high` (or `low` <= v when `lowIncluded`).
    QString Physical(std::string_view field, bool freeField, const char* name, double low, bool lowIncluded,
                     double high) const
    {
        const QString text = Text(field, freeField, name);
        if (NastranField::Trim(field).empty())
            return text;
        const double v = Real(field, name);
        if (!(lowIncluded ? v >= low : v > low) || !(v <= high))
            Fail(QStringLiteral("the %1 %2 is not a physical value (%3 %4 and at most %5)")
                     .arg(QLatin1String(name), text.trimmed(), QLatin1String(lowIncluded ? "at least" : "above"))
                     .arg(low)
                     .arg(high));
        return text;
    }

private:
    QString m_path;
};

/// The card's name: the first 8 columns of a fixed-field card ("GRID    "), or the text before
/// the first comma padded to 8. Free-field cards are marked.
std::string_view CardName(std::string_view line, bool& freeField, char (&buf)[8])
{
    const size_t comma = line.substr(0, 9).find(',');
    freeField = comma != std::string_view::npos;
    if (!freeField)
        return Columns(line, 1, 8);
    const std::string_view name = NastranField::Trim(line.substr(0, comma));
    if (name.size() > 8)
        return {};
    std::memset(buf, ' ', 8);
    std::memcpy(buf, name.data(), name.size());
    return std::string_view(buf, 8);
}

/// The grid points of a shell element card of that name; 0 for any other card.
int ElementNodes(std::string_view name)
{
    if (name == "CQUAD4  " || name == "CQUADR  ")
        return 4;
    if (name == "CTRIA3  " || name == "CTRIAR  ")
        return 3;
    return name == "CTRIA6  " ? 6 : 0;
}

/// Throws naming the first grid point of the file that is no corner of `corners`.
[[noreturn]] void FailUnusedGrid(const QByteArray& bytes, const QString& path, const std::unordered_set<DWORD>& corners)
{
    // Found again only now, so that a whole file costs no line number per grid point.
    CardReader reader(path);
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++reader.line;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        bool freeField = false;
        char nameBuf[8];
        const std::string_view name = CardName(line, freeField, nameBuf);
        DWORD id = 0;
        if (name == "GRID    ") {
            reader.card = "GRID";
            id = reader.Id(CardFields(line, freeField).Field(2), "grid id");
        } else if (name == "GRID*   " && !freeField) {
            reader.card = "GRID*";
            id = reader.Id(Columns(line, 9, 16), "grid id");
        }
        if (id && !corners.count(id))
            reader.Fail(QStringLiteral("the grid point %1 is the corner of no shell element, and the file has no "
                                       "ENDDATA: the file is not complete").arg(id));
    }
    throw CZoFileException(path, 0, QStringLiteral("a grid point is the corner of no shell element: the file is not complete"));
}

} // namespace

void CNastranRoot::ReadCards(const QByteArray& bytes, const QString& path, bool elements, CCadReadProgress& progress)
{
    CardReader reader(path);
    const char* const data = bytes.constData();
    const size_t size = size_t(bytes.size());
    const double total = size > 0 ? double(size) : 1.0;
    size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= size)
            return false;
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        const size_t end = nl ? size_t(static_cast<const char*>(nl) - data) : size;
        line = std::string_view(data + pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = end + 1;
        ++reader.line;
        return true;
    };
    std::string_view line;
    while (nextLine(line)) {
        progress.Check();
        bool freeField = false;
        char nameBuf[8];
        const std::string_view name = CardName(line, freeField, nameBuf);
        const CardFields f(line, freeField);
        if (!elements) {
            if (name == "GRID    ") {
                reader.card = "GRID";
                TAG_BULKGRID grid;
                grid.id = reader.Id(f.Field(2), "grid id");
                grid.x = reader.Coordinate(f.Field(4));
                grid.y = reader.Coordinate(f.Field(5));
                grid.z = reader.Coordinate(f.Field(6));
                m_grids.SetAt(grid.id, grid);
            } else if (m_counts && name.size() == 8 && name[0] == 'C' && ElementNodes(name) > 0) {
                // Counted only: the second pass reads elements and says what is wrong with them.
                long long pid = 0;
                if (!m_groupByPID || !NastranField::ParseInt(f.Field(3), pid) || pid < 0)
                    pid = 0;
                CNastranCounts::Count& c = m_counts->byPid[DWORD(pid)];
                ++c.elements;
                c.points += size_t(ElementNodes(name)) + 1;
            } else if (name == "GRID*   " && !freeField) {
                // Large fields: 8 columns of name, then fields of 16; z is on the continuation.
                reader.card = "GRID*";
                TAG_BULKGRID grid;
                grid.id = reader.Id(Columns(line, 9, 16), "grid id");
                grid.x = reader.Coordinate(Columns(line, 41, 16));
                grid.y = reader.Coordinate(Columns(line, 57, 16));
                std::string_view next;
                if (!nextLine(next) || next.empty() || next[0] != '*')
                    reader.Fail(QStringLiteral("the continuation line (\"*\") with z is missing"));
                grid.z = reader.Coordinate(Columns(next, 9, 16));
                m_grids.SetAt(grid.id, grid);
            }
        } else if (const int count = ElementNodes(name); count > 0) {
            reader.card = name == "CQUAD4  " ? "CQUAD4" : name == "CQUADR  " ? "CQUADR" : name == "CTRIA3  " ? "CTRIA3"
                        : name == "CTRIAR  " ? "CTRIAR" : "CTRIA6";
            const DWORD eid = reader.Id(f.Field(2), "element id");
            long long pid = 0;
            if (!NastranField::ParseInt(f.Field(3), pid) || pid < 0)
                reader.Fail(QStringLiteral("the property id is not a positive whole number"));
            DWORD nodes[6];
            for (int i = 0; i < count; ++i) {
                nodes[i] = reader.GridRef(f.Field(4 + i));
                if (m_counts && m_counts->selfContained && nodes[i] != 0) {
                    if (!m_grids.Contains(nodes[i]))
                        reader.Fail(QStringLiteral("the grid point %1 is not in the file, which has no ENDDATA: "
                                                   "the file is not complete").arg(nodes[i]));
                    m_counts->corners.insert(nodes[i]);
                }
            }
            AddElement(eid, DWORD(pid), nodes, count);
        } else if (name == "PSHELL  ") {
            reader.card = "PSHELL";
            TAG_BULKTH th;
            th.pid = reader.Id(f.Field(2), "property id");
            th.mid1 = reader.Truncated(f.Field(3), "material id");
            // A thickness taken from a shifted field (a modulus) would be metres thick in any unit.
            th.thickness = reader.Physical(f.Field(4), freeField, "thickness", 0.0, false, 1e4);
            th.mid2 = reader.Truncated(f.Field(5), "material id");
            th.bendingRatio = reader.Truncated(f.Field(6), "bending ratio");
            m_properties.SetAt(th.pid, th);
        } else if (name == "MAT1    ") {
            reader.card = "MAT1";
            TAG_BULKMAT mat;
            mat.mid = reader.Id(f.Field(2), "material id");
            // Limits that hold in any consistent units: no solid is stiffer than 1e13 (diamond in
            // Pa) or denser than 1e5 (kg/m^3); a Poisson ratio lies in (-1, 0.5].
            mat.E = reader.Physical(f.Field(3), freeField, "Young's modulus", 0.0, false, 1e13);
            mat.NU = reader.Physical(f.Field(5), freeField, "Poisson's ratio", -1.0, false, 0.5);
            mat.RHO = reader.Physical(f.Field(6), freeField, "density", 0.0, true, 1e5);
            m_materials.SetAt(mat.mid, mat);
        }
        const double share = double(std::min(pos, size)) / total;
        progress.SetPos(int((share + (elements ? 1.0 : 0.0)) * 100.0));
    }
}

void CNastranRoot::SetView(ENastranView view)
{
    for (int i = 0; i < GetGroupCount(); ++i)
        static_cast<CNastranGroup*>(GetGroup(i))->GetEntity()->SetView(m_grids, view);
}

void CNastranRoot::Rotation(int direction)
{
    SetView(direction == 0 ? ENastranView::RotatePlus : direction == 1 ? ENastranView::RotateMinus : ENastranView::AsRead);
}

void CNastranRoot::Flip(int axis)
{
    SetView(axis == 0 ? ENastranView::FlipX : axis == 1 ? ENastranView::FlipY : ENastranView::AsRead);
}

void CNastranRoot::Reset()
{
    SetView(ENastranView::AsRead);
}

bool CNastranRoot::LookupTh(DWORD pid, TAG_BULKTH& out) const
{
    return m_properties.Lookup(pid, out);
}

bool CNastranRoot::LookupMat(DWORD mid, TAG_BULKMAT& out) const
{
    return m_materials.Lookup(mid, out);
}

CNastranGroup* CNastranRoot::GroupOf(DWORD pid)
{
    if (!m_groupByPID) {
        if (GetGroupCount() == 0)
            AddGroup(new CNastranGroup(QStringLiteral("Nastran Geometry")));
        return static_cast<CNastranGroup*>(GetGroup(0));
    }
    // Files mostly give a property's elements one after another.
    if (m_lastGroup && m_lastGroup->GetEntity()->GetPID() == pid)
        return m_lastGroup;
    for (int i = 0; i < GetGroupCount(); ++i) {
        auto* g = static_cast<CNastranGroup*>(GetGroup(i));
        if (g->GetEntity()->GetPID() == pid)
            return g;
    }
    const int before = GetGroupCount();
    auto* group = new CNastranGroup(QStringLiteral("PID %1").arg(pid));
    AddGroup(group);
    group->SetColor(kPidColours[before % 6]);
    return group;
}

void CNastranRoot::AddElement(DWORD eid, DWORD pid, const DWORD* nodes, int count)
{
    CNastranGroup* group = GroupOf(pid);
    CNastranEntity* entity = group->GetEntity();
    if (m_counts && entity->GetElementCount() == 0) {
        // The first element of the group: room for all the first pass counted.
        const auto it = m_counts->byPid.find(m_groupByPID ? pid : 0);
        if (it != m_counts->byPid.end())
            entity->Reserve(it->second.elements, it->second.points);
    }
    m_lastGroup = group;
    entity->SetPID(pid);
    entity->setScale(csVec3f(m_scale, m_scale, m_scale));
    entity->AddElement(eid, nodes, count, m_grids, GetName());
}

void CNastranRoot::SetInfo(bool renameGroups)
{
    m_properties.ForEach([&](DWORD, const TAG_BULKTH& th) {
        TAG_BULKMAT mat;
        const QString text = m_materials.Lookup(DWORD(th.mid1), mat)
            ? QStringLiteral("%1(mm) %2(N/mm^2) %3 %4(ton/mm^3)").arg(th.thickness, mat.E, mat.NU, mat.RHO)
            : QStringLiteral("%1(mm)").arg(th.thickness);
        for (int i = 0; i < GetGroupCount(); ++i) {
            auto* group = static_cast<CNastranGroup*>(GetGroup(i));
            if (group->GetEntity()->GetPID() != th.pid)
                continue;
            group->GetEntity()->SetInfo(text);
            if (renameGroups)
                group->SetName(QStringLiteral("%1 %2").arg(group->GetName(), text));
        }
    });
}

void CNastranRoot::SerializeAll(CArchive& ar, bool full)
{
    CZo3DCADRoot::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_scale << int32_t(m_groupByPID) << m_text;
        ar.WriteCount(uint64_t(m_grids.GetCount()));
        m_grids.ForEach([&](DWORD, const TAG_BULKGRID& g) { ar << g.id << g.x << g.y << g.z; });
        ar.WriteCount(uint64_t(m_properties.GetCount()));
        m_properties.ForEach([&](DWORD, const TAG_BULKTH& t) {
            ar << t.pid << t.thickness << t.mid1 << t.mid2 << t.bendingRatio;
        });
        ar.WriteCount(uint64_t(m_materials.GetCount()));
        m_materials.ForEach([&](DWORD, const TAG_BULKMAT& m) { ar << m.mid << m.RHO << m.NU << m.E; });
        ar.WriteCount(uint64_t(GetGroupCount()));
        for (int i = 0; i < GetGroupCount(); ++i) {
            auto* group = static_cast<CNastranGroup*>(GetGroup(i));
            ar << group->GetEntity()->GetPID();
            if (full)
                group->CZo3DGroup::Serialize(ar);
            group->GetEntity()->Serialize(ar, m_grids, GetName());
        }
        return;
    }
    int32_t groupByPID = 0;
    ar >> m_scale >> groupByPID >> m_text;
    m_groupByPID = groupByPID;
    const uint64_t g = ar.ReadCount(4 * sizeof(float));
    for (uint64_t i = 0; i < g; ++i) {
        TAG_BULKGRID grid;
        ar >> grid.id >> grid.x >> grid.y >> grid.z;
        m_grids.SetAt(grid.id, grid);
    }
    const uint64_t p = ar.ReadCount(sizeof(DWORD) + 1 + 3 * sizeof(int32_t));
    for (uint64_t i = 0; i < p; ++i) {
        TAG_BULKTH th;
        ar >> th.pid >> th.thickness >> th.mid1 >> th.mid2 >> th.bendingRatio;
        m_properties.SetAt(th.pid, th);
    }
    const uint64_t m = ar.ReadCount(sizeof(DWORD) + 3);
    for (uint64_t i = 0; i < m; ++i) {
        TAG_BULKMAT mat;
        ar >> mat.mid >> mat.RHO >> mat.NU >> mat.E;
        m_materials.SetAt(mat.mid, mat);
    }
    const uint64_t n = ar.ReadCount(sizeof(DWORD));
    for (uint64_t i = 0; i < n; ++i) {
        DWORD pid = 0;
        ar >> pid;
        csRef<CNastranGroup> group = new CNastranGroup(QStringLiteral("PID %1").arg(pid));
        if (full) {
            group->CZo3DGroup::Serialize(ar);
            group->SetName(group->GetName()); // the stored name becomes the shown one too
        }
        AddGroup(group);
        group->SetColor(kPidColours[i % 6]);
        CNastranEntity* entity = group->GetEntity();
        entity->SetPID(pid);
        entity->setScale(csVec3f(m_scale, m_scale, m_scale));
        entity->Serialize(ar, m_grids, GetName());
    }
    SetInfo(!full);
}

void CNastranRoot::Serialize(CArchive& ar)
{
    SerializeAll(ar, false);
}

void CNastranRoot::Serialize2(CArchive& ar)
{
    SerializeAll(ar, true);
}
