#include "zo3dgl/CIGESRoot.h"

#include "zo3dgl/CIGESCurveSet.h"
#include "zo3dgl/CIGESEntity.h"
#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/ICadProgress.h"
#include "zo3dgl/ZoMemory.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

const csType* CIGESRoot::getClassType()
{
    static const csType type("CIGESRoot", CZo3DCADRoot::getClassType());
    return &type;
}

CIGESRoot::CIGESRoot(const QString& name)
    : CZo3DCADRoot(name)
{
    m_pGroup = new CZo3DCADGroup(QStringLiteral("IGES Geometry"));
    m_pGroup->ref();
    AddGroup(m_pGroup);
    m_pCurves = new CIGESCurveSet;
    m_pCurves->ref();
    m_pGroup->AddEntity(m_pCurves);
}

CIGESRoot::~CIGESRoot()
{
    m_pCurves->unref();
    m_pGroup->unref();
}

// --- lines of a section -------------------------------------------------------------------------

void CIGESLines::MakeList(size_t room)
{
    // Room for every line the file can still hold: what is never filled is never touched, so it
    // costs no memory, and the list is not copied as it grows.
    ZoReserveLarge(m_lines, std::max(room, m_count + 1));
    for (size_t i = 0; i < m_count; ++i)
        m_lines.push_back({m_first + i * m_stride, m_firstLine + int(i)});
}

void CIGESLines::Clear()
{
    std::vector<Line>().swap(m_lines);
    m_count = 0;
    m_first = nullptr;
    m_stride = 0;
    m_firstLine = 0;
}

// --- tokenizers -----------------------------------------------------------------------------------

void CIGESRoot::NextItem(CIGESText& text, const CIGESDelimiters& d)
{
    while (text.pos < text.end && *text.pos != d.param && *text.pos != d.record)
        ++text.pos;
    if (text.pos < text.end)
        ++text.pos;
}

QString CIGESRoot::NextString(CIGESText& text, const CIGESDelimiters& d)
{
    const char* p = text.pos;
    while (p < text.end && *p == ' ')
        ++p;
    long long n = 0;
    const char* digits = p;
    while (p < text.end && *p >= '0' && *p <= '9' && n < 1000000) {
        n = n * 10 + (*p - '0');
        ++p;
    }
    if (p == digits || p >= text.end || (*p != 'H' && *p != 'h')) {
        NextItem(text, d);
        return QString();
    }
    ++p;
    // The count is the file's: the string never runs past the text.
    const size_t length = size_t(std::min<long long>(n, text.end - p));
    const QString s = QString::fromLatin1(p, qsizetype(length));
    text.pos = p + length;
    if (text.pos < text.end)
        ++text.pos; // the delimiter after the string
    return s;
}

namespace {
/// The leading number of a parameter, "D" exponents included; 0 when there is none.
double LeadingNumber(const CIGESText& text, const CIGESDelimiters& d)
{
    char buf[64];
    size_t n = 0;
    const char* p = text.pos;
    while (p < text.end && *p == ' ')
        ++p;
    while (p < text.end && *p != d.param && *p != d.record && n < sizeof buf) {
        const char c = *p++;
        buf[n++] = c == 'D' || c == 'd' ? 'e' : c;
    }
    const char* b = buf;
    if (n > 0 && *b == '+')
        ++b;
    double v = 0.0;
    const auto r = std::from_chars(b, buf + n, v);
    return r.ec == std::errc() && std::isfinite(v) ? v : 0.0;
}
} // namespace

int CIGESRoot::NextInt(CIGESText& text, const CIGESDelimiters& d)
{
    const double v = LeadingNumber(text, d);
    NextItem(text, d);
    return std::fabs(v) < 2147483648.0 ? int(v) : 0;
}

double CIGESRoot::NextReal(CIGESText& text, const CIGESDelimiters& d)
{
    const double v = LeadingNumber(text, d);
    NextItem(text, d);
    return v;
}

// --- reading --------------------------------------------------------------------------------------

int CIGESRoot::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CZoFileException(path, 0, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    // Read rather than mapped: a mapped file shortened or failing on its disk during the read
    // would stop the program instead of giving a read error.
    const qint64 size = file.size();
    if (size <= 0) {
        // No size known ahead (a device or a special file): read whatever comes.
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw CZoFileException(path, 0, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
        return ReadBytes(std::move(bytes), path);
    }
    QByteArray room(qsizetype(size), Qt::Uninitialized);
    ZoAdviseHugePages(room.constData(), size_t(size));
    return ReadBytes(std::move(room), path, &file);
}

int CIGESRoot::ReadBuffer(const QByteArray& bytes, const QString& path)
{
    return ReadBytes(bytes, path);
}

int CIGESRoot::ReadBytes(QByteArray bytes, const QString& path, QIODevice* file)
{
    m_start.clear();
    m_global.clear();
    m_delimiters = CIGESDelimiters(); // what one file declares never holds for the next
    CIGESLines directory(72), parameters(64);
    CCadReadProgress progress(GetName());

    // From a file the text comes in parts, each split into lines while it is still in the
    // processor's cache (a second pass over a large file would read it all from memory again).
    const char* const data = bytes.constData();
    const size_t capacity = size_t(bytes.size());
    size_t size = file ? 0 : capacity;
    const double total = capacity > 0 ? double(capacity) : 1.0;
    size_t pos = 0, searched = 0, counted = 0;
    int lineNo = 0, lastLine = 0, globalLine = 0;
    bool terminated = false;
    const auto splitLines = [&](bool atEnd) {
        while (pos < size && !terminated) {
            progress.Check();
            // A line longer than a part is searched once, not again from its start with each part.
            const size_t from = std::max(pos, searched);
            const void* nl = std::memchr(data + from, '\n', size - from);
            if (!nl && !atEnd) {
                searched = size;
                return; // the line goes on in the next part
            }
            const size_t end = nl ? size_t(static_cast<const char*>(nl) - data) : size;
            std::string_view line(data + pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.size() < 72)
                continue; // too short for a section letter
            lastLine = lineNo;
            const char section = line.size() > 72 ? line[72] : ' ';
            switch (section) {
            case 'S': m_start << QString::fromLatin1(line.data(), 72); break;
            case 'G':
                if (m_global.isEmpty())
                    globalLine = lineNo;
                m_global << QString::fromLatin1(line.data(), 72);
                break;
            case 'D': directory.Add(line.data(), lineNo, capacity / 73 + 1); break;
            case 'P': parameters.Add(line.data(), lineNo, capacity / 73 + 1); break;
            case 'T': terminated = true; break; // what follows the terminate line is not the file's
            default: break;
            }
            counted += line.size() + 1;
            progress.SetPos(int(double(std::min(counted, capacity)) / total * 100.0));
        }
    };
    if (file) {
        // Parts of half a megabyte: read into the cache and split there.
        constexpr size_t kPart = size_t(1) << 19;
        char* const room = bytes.data();
        while (size < capacity && !terminated) {
            const qint64 n = file->read(room + size, qint64(std::min(kPart, capacity - size)));
            if (n < 0)
                throw CZoFileException(path, 0, QStringLiteral("the file cannot be read (%1)").arg(file->errorString()));
            if (n == 0)
                break; // shortened while read: what was read is the file
            size += size_t(n);
            splitLines(false);
        }
    }
    splitLines(true);
    if (m_global.isEmpty() || (directory.empty() && !terminated))
        throw CZoFileException(path, 0, QStringLiteral("this is no IGES file (no global and directory sections)"));
    if (!terminated)
        throw CZoFileException(path, lastLine, QStringLiteral("the file ends before its terminate line"));
    if (directory.size() % 2 != 0)
        throw CZoFileException(path, directory.back().fileLine, QStringLiteral("the directory entry has no second line"));
    ReadGlobalSummary(path, globalLine);
    m_pCurves->setName(m_fileName);
    m_pCurves->BeginRead(path, m_fileName, float(CZo3DMath::GetScaleInMeter(m_units, m_modelScale)));
    int result = 0;
    try {
        m_pCurves->Reserve(directory.size() / 2, parameters.size());
        result = ReadEntity(directory, parameters, path, progress);
        // The curves are records now: the file's text and its line lists go before the points
        // are made, which take more room than the text.
        directory.Clear();
        parameters.Clear();
        std::string().swap(m_joined);
        bytes = QByteArray();
        for (csRef<CIGESEntity>& reader : m_readers)
            reader = nullptr;
        m_pCurves->EndRead(m_segments, &progress);
    } catch (...) {
        for (csRef<CIGESEntity>& reader : m_readers)
            reader = nullptr;
        m_pCurves->AbortRead();
        throw;
    }
    return result;
}

namespace {
/// A character a number of a parameter may hold (or, a blank, stand between): no delimiter.
bool IsNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'D' || c == 'd' || c == 'E' || c == 'e'
        || c == ' ';
}
} // namespace

void CIGESRoot::ReadGlobalSummary(const QString& path, int line)
{
    const QByteArray joined = m_global.join(QString()).toLatin1();
    CIGESText t{joined.constData(), joined.constData() + joined.size()};
    CIGESDelimiters& d = m_delimiters;
    const QString param = NextString(t, d);
    if (!param.isEmpty())
        d.param = param[0].toLatin1();
    const QString record = NextString(t, d);
    if (!record.isEmpty())
        d.record = record[0].toLatin1();
    // A delimiter that numbers are written with would split or join them: such a file cannot be
    // read as its writer meant.
    for (const auto& [c, what] : {std::pair{d.param, "parameter"}, std::pair{d.record, "record"}}) {
        if (IsNumberCharacter(c))
            throw CZoFileException(path, line, QStringLiteral("the global section declares \"%1\" as the %2 delimiter: a digit, "
                                                              "sign, point, exponent letter (D, E) or blank cannot be one")
                                                   .arg(QString(QLatin1Char(c)), QLatin1String(what)));
    }
    if (d.param == d.record)
        throw CZoFileException(path, line, QStringLiteral("the global section declares \"%1\" as both the parameter and "
                                                          "the record delimiter").arg(QLatin1Char(d.param)));
    m_productId = NextString(t, d);
    m_fileName = NextString(t, d);
    m_systemId = NextString(t, d);
    m_version = NextString(t, d);
    for (int i = 7; i <= 11; ++i)
        NextInt(t, d);
    m_receivingId = NextString(t, d);
    m_modelScale = NextReal(t, d);
    if (m_modelScale == 0.0)
        m_modelScale = 1.0; // an empty or zero scale: one model unit is one file unit
    m_units = NextInt(t, d);
    m_unitsName = NextString(t, d);
    m_maxLine = NextInt(t, d);
    m_maxLineWidth = NextReal(t, d);
    m_date = NextString(t, d);
    m_resolution = NextReal(t, d);
    m_maxCoordinate = NextReal(t, d);
    m_author = NextString(t, d);
    m_organization = NextString(t, d);
    m_versionFlag = NextInt(t, d);
}

int CIGESRoot::ReadEntity(const CIGESLines& directory, const CIGESLines& parameters, const QString& path,
                          CCadReadProgress& progress)
{
    const size_t n = directory.size();
    m_summary = CIGESReadSummary();
    for (size_t i = 0; i + 1 < n; i += 2) {
        progress.Check();
        int type1 = 0, type2 = 0;
        if (!CIGESEntity::DirectoryField(directory[i].text, 1, type1)
            || !CIGESEntity::DirectoryField(directory[i + 1].text, 1, type2) || type1 != type2)
            throw CZoFileException(path, directory[i + 1].fileLine,
                                   QStringLiteral("the two lines of a directory entry name different entity types"));
        ++m_summary.entities;
        AddNewEntity(directory, parameters, type1, int(i), path);
        progress.SetPos(int((double(i) / double(n) + 1.0) * 100.0));
    }
    return 1;
}

namespace {
/// Surface entities (plane, ruled, revolution, tabulated cylinder, B-spline, offset, bounded and
/// trimmed surfaces, the analytic surfaces 190 to 198) and solids (150 to 186).
bool IsSurfaceOrSolid(int type)
{
    switch (type) {
    case 108: case 114: case 118: case 120: case 122: case 128: case 140: case 141: case 142: case 143: case 144:
        return true;
    default:
        return (type >= 150 && type <= 186) || (type >= 190 && type <= 198);
    }
}
} // namespace

void CIGESRoot::AddNewEntity(const CIGESLines& directory, const CIGESLines& parameters, int type, int index, const QString& path)
{
    int reader = 0;
    switch (type) {
    case 100: reader = 0; break;
    case 104: reader = 1; break;
    case 106: reader = 2; break;
    case 110: reader = 3; break;
    case 112: reader = 4; break;
    case 126: reader = 5; break;
    case 124: ++m_summary.transformations; return; // read through its users' pointers
    default:
        // Not a curve: surfaces and solids are passed over like points, annotation and structure,
        // but counted apart for the import's report.
        if (IsSurfaceOrSolid(type))
            ++m_summary.surfaces;
        else
            ++m_summary.others;
        return;
    }
    csRef<CIGESEntity>& entity = m_readers[reader];
    if (!entity) {
        switch (type) {
        case 100: entity = new CIGES100(index); break;
        case 104: entity = new CIGES104(index); break;
        case 106: entity = new CIGES106(index); break;
        case 110: entity = new CIGES110(index); break;
        case 112: entity = new CIGES112(index); break;
        default: entity = new CIGES126(index); break;
        }
    }
    entity->Restart(index);
    entity->SetDirectoryLine(directory[size_t(index)].fileLine);
    const CIGESContext context{directory, parameters, m_delimiters, m_units, m_modelScale, path, m_joined};
    bool drawn = false;
    try {
        drawn = entity->ReadEntity(directory[size_t(index)].text, directory[size_t(index) + 1].text)
            && entity->ReadParams(context);
    } catch (const CZoFileException& e) {
        // One broken curve costs that curve, not the file: it is listed for the import's report.
        if (m_summary.malformed.size() < CIGESReadSummary::kListedMalformed)
            m_summary.malformed.push_back({e.GetLine(), e.GetReason()});
        ++m_summary.curvesMalformed;
        return;
    }
    if (!drawn) {
        ++m_summary.curvesNotDrawn;
        return;
    }
    // The entity was only the reader of its record: the set keeps what it read.
    m_pCurves->Add(*entity);
    ++m_summary.curvesDrawn;
}
