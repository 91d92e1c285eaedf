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

bool CNastranEntity::AddElement(DWORD eid, const DWORD* nodes, int count, const CBulkGridMap& grids,
                                const QString& fileName)
{
    CBulkElement& e = m_elements.emplace_back(eid, nodes, count);
    csVec3f outline[7];
    const bool drawn = OutlinePoints(e, grids, ENastranView::AsRead, outline);
    if (drawn) {
        csPointArray& points = m_pPoints->points();
        e.m_first = uint32_t(points.size());
        points.insert(points.end(), outline, outline + e.m_count + 1);
        csLengthArray& lengths = m_pOutlines->primLengths();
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
    return drawn;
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
}

int CNastranRoot::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CZoFileException(path, 0, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    return ReadLines(&file, nullptr, path);
}

int CNastranRoot::ReadBuffer(const QByteArray& bytes, const QString& path)
{
    return ReadLines(nullptr, &bytes, path);
}

using NastranField::Columns;

/// The lines of a bulk-data file, pass after pass. A file is read in blocks into one buffer used
/// again for the next block (read rather than mapped: a mapped file shortened or failing on its
/// disk during the read would stop the program instead of giving a read error); a whole file in
/// memory would cost its size in fresh pages, which took longer than reading its cards.
class CBulkLines {
public:
    CBulkLines(QIODevice* file, const QByteArray* bytes, const QString& path) : m_file(file), m_path(path)
    {
        if (bytes) {
            m_data = bytes->constData();
            m_size = size_t(bytes->size());
            m_total = m_size;
        } else {
            m_total = size_t(std::max<qint64>(0, file->size()));
            m_block.resize(kBlock);
        }
        Rewind();
    }

    /// Starts a pass at the first line.
    void Rewind()
    {
        m_line = 0;
        m_pos = 0;
        m_blockStart = 0;
        m_lastOpen = false;
        if (!m_file)
            return;
        if (!m_file->seek(0))
            Fail();
        m_data = m_block.data();
        m_size = 0;
        m_atEnd = false;
    }

    /// The next line without its line end (the last line also when the file ends inside it);
    /// false after the last.
    bool Next(std::string_view& line)
    {
        if (m_endAt > 0 && m_line >= m_endAt)
            return false;
        for (;;) {
            if (const void* nl = m_pos < m_size ? std::memchr(m_data + m_pos, '\n', m_size - m_pos) : nullptr) {
                const size_t end = size_t(static_cast<const char*>(nl) - m_data);
                return Take(line, end, end + 1);
            }
            if (!m_file || m_atEnd) {
                if (m_pos >= m_size)
                    return false;
                m_lastOpen = true;
                return Take(line, m_size, m_size);
            }
            Refill();
        }
    }
    int Line() const { return m_line; }
    /// Ends every pass after line `line` (from 1): what follows ENDDATA is no bulk data.
    void EndAt(int line) { m_endAt = line; }
    /// The file's last line was taken and has no line end.
    bool LastLineOpen() const { return m_lastOpen; }
    /// The file's size in bytes.
    size_t Total() const { return m_total; }
    /// The part of the file passed, 0 to 1.
    double Share() const { return m_total ? std::min(1.0, double(m_blockStart + m_pos) / double(m_total)) : 1.0; }

private:
    static constexpr size_t kBlock = size_t(256) << 10;

    bool Take(std::string_view& line, size_t end, size_t next)
    {
        line = std::string_view(m_data + m_pos, end - m_pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (m_line == 0 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3); // a UTF-8 byte order mark some editors put first: no content
        m_pos = next;
        ++m_line;
        return true;
    }
    /// Keeps the unfinished line at the start of the block and reads behind it.
    void Refill()
    {
        const size_t rest = m_size - std::min(m_pos, m_size);
        if (rest == m_block.size())
            m_block.resize(m_block.size() * 2); // a line longer than a block
        std::memmove(m_block.data(), m_block.data() + m_pos, rest);
        m_blockStart += m_pos;
        m_data = m_block.data();
        m_pos = 0;
        const qint64 got = m_file->read(m_block.data() + rest, qint64(m_block.size() - rest));
        if (got < 0)
            Fail();
        m_size = rest + size_t(got);
        m_atEnd = got == 0;
    }
    [[noreturn]] void Fail() const
    {
        throw CZoFileException(m_path, m_line, QStringLiteral("the file cannot be read (%1)").arg(m_file->errorString()));
    }

    QIODevice* m_file;
    QString m_path;
    std::vector<char> m_block;
    const char* m_data = nullptr; // the block, or the bytes in memory
    size_t m_size = 0;            // of m_data
    size_t m_pos = 0;             // in m_data, of the next line
    size_t m_blockStart = 0;      // file offset of m_data
    size_t m_total = 0;
    bool m_atEnd = false;
    bool m_lastOpen = false;
    int m_line = 0;
    int m_endAt = 0;
};

namespace {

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
    QString Text(std::string_view field, const char* name) const
    {
        Real(field, name);
        return QString::fromLatin1(field.data(), qsizetype(field.size()));
    }
    /// A material or shell value kept as text: blank (not given), or a number the physics allows,
    /// `low` < v <= `high` (or `low` <= v when `lowIncluded`).
    QString Physical(std::string_view field, const char* name, double low, bool lowIncluded, double high) const
    {
        const QString text = Text(field, name);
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
    if (name.size() != 8 || name[0] != 'C')
        return 0;
    if (name == "CQUAD4  " || name == "CQUADR  ")
        return 4;
    if (name == "CTRIA3  " || name == "CTRIAR  ")
        return 3;
    return name == "CTRIA6  " ? 6 : 0;
}

bool StartsNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

} // namespace

/// What the first pass learns of the lines that are no card it reads: whether the file is the
/// writer's own, where the bulk data begins and ends, and the cards passed over by name. Bulk
/// data carries no count or check sum and a blank field reads as 0, so a cut file would read as
/// other geometry: a "BEGIN BULK" must have the "ENDDATA" that closes it, and a file that begins
/// with the writer's stamp must hold the ENDDATA the writer ends it with and end with a line end,
/// as the writer ends every line. A file of cards alone without the stamp (an include file, one
/// written by hand or by another program) needs no end mark, and is read as it stands.
class CBulkCensus {
public:
    /// Every line until the first that is not blank, which tells whether the file is stamped.
    bool Deciding() const { return !m_decided; }
    void Lead(std::string_view line)
    {
        if (NastranField::Trim(line).empty())
            return;
        m_decided = true;
        m_stamped = line.starts_with(CNastranRoot::kStamp);
    }
    /// A line that is no GRID, GRID*, shell element, PSHELL or MAT1.
    void Other(std::string_view line, int lineNo)
    {
        const std::string_view lead = NastranField::Trim(line.substr(0, std::min<size_t>(line.size(), 80)));
        if (lead.empty() || lead.front() == '$' || lead.front() == '+' || lead.front() == '*' || lead.front() == ',')
            return; // comments and continuation lines
        if (line.front() == ' ' || line.front() == '\t') {
            // A card's name starts in column 1: what is indented is a continuation, or a section
            // word written so.
            Section(lead, lineNo);
            return;
        }
        if (Section(lead, lineNo) || m_endLine)
            return;
        // The name: up to the first blank, comma or tab, at most 8 characters (16 for a large field).
        size_t n = 0;
        while (n < lead.size() && n < 16 && lead[n] != ' ' && lead[n] != ',' && lead[n] != '\t')
            ++n;
        Tally(m_beginLine ? m_cards : m_unsure, lead.substr(0, n));
    }
    /// The line of the first ENDDATA; 0 before it.
    int EndLine() const { return m_endLine; }
    /// Only the section words of a line.
    void Sections(std::string_view line, int lineNo)
    {
        const std::string_view lead = NastranField::Trim(line.substr(0, std::min<size_t>(line.size(), 80)));
        if (!lead.empty())
            Section(lead, lineNo);
    }
    /// Throws when the writer's file is cut (its last line has no line end, or it has no
    /// ENDDATA), or when the bulk section that begins at "BEGIN BULK" has no ENDDATA.
    void Check(const QString& path, int lastLine, bool lastLineOpen) const
    {
        if (m_stamped && lastLineOpen)
            throw CZoFileException(path, lastLine, QStringLiteral("the file begins with the stamp of this program's Nastran "
                                                                  "writer, which ends every line, but its last line has no "
                                                                  "line end: the file is cut. If you edited the file and its "
                                                                  "last line is whole, add a line end after it."));
        if (m_stamped && !m_endLine)
            throw CZoFileException(path, lastLine, QStringLiteral("the file begins with the stamp of this program's Nastran "
                                                                  "writer, which ends the file with ENDDATA, but it has no "
                                                                  "ENDDATA: the file is cut. If you edited the file and it "
                                                                  "is whole, add the line ENDDATA at its end."));
        if (m_beginLine && !m_endLine)
            throw CZoFileException(path, lastLine, QStringLiteral("the bulk data that begins at line %1 has no ENDDATA: "
                                                                  "the file is not complete").arg(m_beginLine));
    }
    /// The cards passed over in the bulk data (the whole file when it has no "BEGIN BULK"), by
    /// name in the order first met.
    std::vector<std::pair<QString, int>> Skipped() const
    {
        std::vector<std::pair<QString, int>> out;
        for (const auto& [name, count] : m_beginLine ? m_cards : m_unsure)
            out.emplace_back(QString::fromLatin1(name.data(), qsizetype(name.size())), count);
        return out;
    }

private:
    using Tallies = std::vector<std::pair<std::string, int>>;

    bool Section(std::string_view lead, int lineNo)
    {
        if (StartsNoCase(lead, "ENDDATA")) {
            if (!m_endLine)
                m_endLine = lineNo;
            return true;
        }
        if (StartsNoCase(lead, "BEGIN")) {
            const std::string_view rest = NastranField::Trim(lead.substr(5));
            if (rest.size() < lead.size() - 5 && StartsNoCase(rest, "BULK")) {
                if (!m_beginLine)
                    m_beginLine = lineNo;
                return true;
            }
        }
        return false;
    }
    void Tally(Tallies& tallies, std::string_view name)
    {
        if (m_last < tallies.size() && tallies[m_last].first == name) {
            ++tallies[m_last].second;
            return;
        }
        for (m_last = 0; m_last < tallies.size(); ++m_last)
            if (tallies[m_last].first == name) {
                ++tallies[m_last].second;
                return;
            }
        tallies.emplace_back(std::string(name), 1);
    }

    bool m_decided = false;
    bool m_stamped = false;
    int m_beginLine = 0, m_endLine = 0;
    Tallies m_cards;  // in the bulk section
    Tallies m_unsure; // before any "BEGIN BULK": cards of a file without one, or control statements
    size_t m_last = 0;
};

/// What the first pass counts for the second to make its arrays at once: per property (0 for
/// all without grouping) the elements and the points of their outlines.
struct CNastranCounts {
    struct Count {
        size_t elements = 0;
        size_t points = 0;
    };
    std::unordered_map<DWORD, Count> byPid;
};

int CNastranRoot::ReadLines(QIODevice* file, const QByteArray* bytes, const QString& path)
{
    CBulkLines lines(file, bytes, path);
    CCadReadProgress progress(GetName());
    m_summary = CNastranReadSummary();
    m_grids.RemoveAll();
    // A GRID card takes a line of at least 40 columns; most files hold as many elements.
    m_grids.Reserve(lines.Total() / 96);
    CNastranCounts counts;
    m_counts = &counts;
    m_lastGroup = nullptr;
    struct Done {
        CNastranRoot* root;
        ~Done() { root->m_counts = nullptr; root->m_lastGroup = nullptr; }
    } done{this};
    CBulkCensus census;
    try {
        ReadGrids(lines, path, census, progress);
    } catch (const CZoFileException&) {
        // A field cut short by the end of a cut bulk section: that the section is cut says more.
        std::string_view line;
        while (lines.Next(line))
            census.Sections(line, lines.Line());
        census.Check(path, lines.Line(), lines.LastLineOpen());
        throw;
    }
    census.Check(path, lines.Line(), lines.LastLineOpen());
    m_summary.skippedCards = census.Skipped();
    m_properties.RemoveAll();
    lines.Rewind();
    ReadElements(lines, path, progress);
    m_summary.grids = m_grids.GetCount();
    m_summary.properties = m_properties.GetCount();
    m_summary.materials = m_materials.GetCount();
    SetInfo();
    return 1;
}

void CNastranRoot::ReadGrids(CBulkLines& lines, const QString& path, CBulkCensus& census, CCadReadProgress& progress)
{
    CardReader reader(path);
    std::string_view line;
    while (lines.Next(line)) {
        progress.Check();
        reader.line = lines.Line();
        if (census.Deciding())
            census.Lead(line);
        bool freeField = false;
        char nameBuf[8];
        const std::string_view name = CardName(line, freeField, nameBuf);
        if (name == "GRID    ") {
            reader.card = "GRID";
            const CardFields f(line, freeField);
            TAG_BULKGRID grid;
            grid.id = reader.Id(f.Field(2), "grid id");
            grid.x = reader.Coordinate(f.Field(4));
            grid.y = reader.Coordinate(f.Field(5));
            grid.z = reader.Coordinate(f.Field(6));
            m_grids.SetAt(grid.id, grid);
        } else if (const int nodes = ElementNodes(name); nodes > 0) {
            // Counted only: the second pass reads elements and says what is wrong with them.
            long long pid = 0;
            if (!m_groupByPID || !NastranField::ParseInt(CardFields(line, freeField).Field(3), pid) || pid < 0)
                pid = 0;
            CNastranCounts::Count& c = m_counts->byPid[DWORD(pid)];
            ++c.elements;
            c.points += size_t(nodes) + 1;
        } else if (name == "GRID*   " && !freeField) {
            // Large fields: 8 columns of name, then fields of 16; z is on the continuation.
            reader.card = "GRID*";
            TAG_BULKGRID grid;
            grid.id = reader.Id(Columns(line, 9, 16), "grid id");
            grid.x = reader.Coordinate(Columns(line, 41, 16));
            grid.y = reader.Coordinate(Columns(line, 57, 16));
            std::string_view next;
            if (!lines.Next(next) || next.empty() || next[0] != '*') {
                reader.line = lines.Line();
                reader.Fail(QStringLiteral("the continuation line (\"*\") with z is missing"));
            }
            reader.line = lines.Line();
            grid.z = reader.Coordinate(Columns(next, 9, 16));
            m_grids.SetAt(grid.id, grid);
        } else if (name != "PSHELL  " && name != "MAT1    " && !line.empty()) {
            census.Other(line, lines.Line());
            // Nastran reads nothing after ENDDATA: a card there (a later one of the same id
            // would replace a real one) is no part of the model, in either pass.
            if (census.EndLine())
                lines.EndAt(census.EndLine());
        }
        progress.SetPos(int(lines.Share() * 100.0));
    }
}

void CNastranRoot::ReadElements(CBulkLines& lines, const QString& path, CCadReadProgress& progress)
{
    CardReader reader(path);
    std::string_view line;
    while (lines.Next(line)) {
        progress.Check();
        reader.line = lines.Line();
        bool freeField = false;
        char nameBuf[8];
        const std::string_view name = CardName(line, freeField, nameBuf);
        if (const int count = ElementNodes(name); count > 0) {
            reader.card = name == "CQUAD4  " ? "CQUAD4" : name == "CQUADR  " ? "CQUADR" : name == "CTRIA3  " ? "CTRIA3"
                        : name == "CTRIAR  " ? "CTRIAR" : "CTRIA6";
            const CardFields f(line, freeField);
            const DWORD eid = reader.Id(f.Field(2), "element id");
            long long pid = 0;
            if (!NastranField::ParseInt(f.Field(3), pid) || pid < 0)
                reader.Fail(QStringLiteral("the property id is not a positive whole number"));
            DWORD nodes[6];
            for (int i = 0; i < count; ++i)
                nodes[i] = reader.GridRef(f.Field(4 + i));
            if (!AddElement(eid, DWORD(pid), nodes, count)) {
                // A grid point of another file (an include file) or of none: the element draws
                // nothing, as a file closed by ENDDATA always did.
                if (m_summary.elementsNotDrawn++ == 0) {
                    m_summary.firstNotDrawn = eid;
                    m_summary.firstNotDrawnLine = reader.line;
                    for (int i = 0; i < count; ++i)
                        if (!m_grids.Contains(nodes[i])) {
                            m_summary.firstMissingGrid = nodes[i];
                            break;
                        }
                }
            }
            ++m_summary.elements;
        } else if (name == "PSHELL  ") {
            reader.card = "PSHELL";
            const CardFields f(line, freeField);
            TAG_BULKTH th;
            th.pid = reader.Id(f.Field(2), "property id");
            th.mid1 = reader.Truncated(f.Field(3), "material id");
            // A thickness taken from a shifted field (a modulus) would be metres thick in any unit.
            th.thickness = reader.Physical(f.Field(4), "thickness", 0.0, false, 1e4);
            th.mid2 = reader.Truncated(f.Field(5), "material id");
            th.bendingRatio = reader.Truncated(f.Field(6), "bending ratio");
            m_properties.SetAt(th.pid, th);
        } else if (name == "MAT1    ") {
            reader.card = "MAT1";
            const CardFields f(line, freeField);
            TAG_BULKMAT mat;
            mat.mid = reader.Id(f.Field(2), "material id");
            // Limits that hold in any consistent units: no solid is stiffer than 1e13 (diamond in
            // Pa) or denser than 1e5 (kg/m^3); a Poisson ratio lies in (-1, 0.5].
            mat.E = reader.Physical(f.Field(3), "Young's modulus", 0.0, false, 1e13);
            mat.NU = reader.Physical(f.Field(5), "Poisson's ratio", -1.0, false, 0.5);
            mat.RHO = reader.Physical(f.Field(6), "density", 0.0, true, 1e5);
            m_materials.SetAt(mat.mid, mat);
        }
        progress.SetPos(int((lines.Share() + 1.0) * 100.0));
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

bool CNastranRoot::AddElement(DWORD eid, DWORD pid, const DWORD* nodes, int count)
{
    CNastranGroup* group = GroupOf(pid);
    CNastranEntity* entity = group->GetEntity();
    if (entity->GetElementCount() == 0) {
        // The first element of the group: room for all the first pass counted.
        if (m_counts) {
            const auto it = m_counts->byPid.find(m_groupByPID ? pid : 0);
            if (it != m_counts->byPid.end())
                entity->Reserve(it->second.elements, it->second.points);
        }
        entity->setScale(csVec3f(m_scale, m_scale, m_scale));
    }
    m_lastGroup = group;
    entity->SetPID(pid);
    return entity->AddElement(eid, nodes, count, m_grids, GetName());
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
