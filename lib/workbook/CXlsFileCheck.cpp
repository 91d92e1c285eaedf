#include "workbook/CXlsFileCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
/// The library's record buffer; a longer record ends its reading of the stream.
constexpr uint32_t kRecordBuffer = 8224;
/// A record of the mini stream this long or longer is refused by the library.
constexpr uint32_t kMiniRecordLimit = 8192;
/// The library keeps this many cell formats and reads past its table for more; Excel's own
/// limit is about 4,000.
constexpr uint32_t kMaxCellFormats = 4096;
/// Cells the library may hold for all sheets together (it keeps 16 bytes a cell of each
/// sheet's declared size, filled or not, and each is asked for in turn): 64 MB, 65,536 rows of
/// 64 columns.
constexpr double kCellBudget = 4.0 * 1024 * 1024;
/// The most rows and columns a sheet of the old format holds.
constexpr uint32_t kFormatRows = 65536;
constexpr uint32_t kFormatColumns = 256;
/// The serial day of 31 December 9999; the library counts a date out day by day.
constexpr double kLastDay = 2958465.0;
/// Days the library may count over all dates of a workbook: a few seconds' work, some 20,000
/// dates of this century.
constexpr double kDayBudget = 1e9;

class CheckFailed {
public:
    explicit CheckFailed(const char* why) : m_why(why) {}
    const char* Why() const { return m_why; }

private:
    const char* m_why;
};

uint32_t U16(const QByteArray& b, qsizetype at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint32_t U32(const QByteArray& b, qsizetype at) { return U16(b, at) | U16(b, at + 2) << 16; }

/// The compound file as the library walks it: header, FAT, the first directory sector.
class Compound {
public:
    explicit Compound(const QByteArray& file) : m_file(file)
    {
        if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw CheckFailed("it is not a compound file");
        const uint32_t shift = U16(file, 30);
        if (shift != 9 && shift != 12)
            throw CheckFailed("its sector size is not one of a workbook");
        m_sector = 1u << shift;
        m_sectors = uint64_t(file.size()) / m_sector; // the header takes the place of sector -1
        for (int i = 0; i < 109; ++i) {
            const uint32_t s = U32(file, 76 + 4 * i);
            if (s != kFreeSector)
                ReadFatSector(s);
        }
        const uint32_t difatSectors = U32(file, 72);
        if (difatSectors > 0)
            ReadDifat(U32(file, 68), difatSectors);
        if (m_fat.empty())
            throw CheckFailed("its sector table is empty");
        // Without mini sectors the library reads every stream from ordinary sectors.
        m_miniCutoff = U32(file, 64) > 0 ? U32(file, 56) : 0;
        m_directory = U32(file, 48);
    }

    uint32_t SectorSize() const { return m_sector; }
    uint32_t MiniCutoff() const { return m_miniCutoff; }
    uint32_t Directory() const { return m_directory; }

    /// The bytes of sector `s`; throws when it lies outside the file.
    const char* Sector(uint32_t s) const
    {
        if ((uint64_t(s) + 2) * m_sector > uint64_t(m_file.size()))
            throw CheckFailed("a sector lies beyond the end of the file (is it cut short?)");
        return m_file.constData() + (qsizetype(s) + 1) * m_sector;
    }
    uint32_t Next(uint32_t s) const
    {
        if (s >= m_fat.size())
            throw CheckFailed("its sector table names a sector it does not hold");
        return m_fat[s];
    }

private:
    void ReadFatSector(uint32_t s)
    {
        const char* data = Sector(s);
        // Every sector read adds a sector's worth of entries; more than the file can name is a loop.
        if (m_fat.size() > (m_sectors + 1) * (m_sector / 4))
            throw CheckFailed("its sector table repeats itself");
        for (uint32_t i = 0; i < m_sector / 4; ++i) {
            uint32_t v;
            std::memcpy(&v, data + 4 * i, 4);
            m_fat.push_back(v);
        }
    }
    void ReadDifat(uint32_t next, uint32_t count)
    {
        const uint32_t perSector = m_sector / 4;
        uint32_t blocks = 0;
        while (true) {
            if (blocks > m_sectors)
                throw CheckFailed("its sector table repeats itself");
            const QByteArray block(Sector(next), m_sector);
            ++blocks;
            bool end = false;
            for (uint32_t i = 0; i < perSector; ++i) {
                const uint32_t v = U32(block, 4 * i);
                if (v == kEndOfChain) {
                    end = true;
                    break;
                }
                if (i == perSector - 1)
                    next = v;
                else if (v != kFreeSector)
                    ReadFatSector(v);
            }
            if (blocks == count || end)
                break;
        }
        if (blocks != count)
            throw CheckFailed("its sector table is incomplete");
    }

    const QByteArray& m_file;
    uint32_t m_sector = 512;
    uint64_t m_sectors = 0;
    std::vector<uint32_t> m_fat;
    uint32_t m_miniCutoff = 0;
    uint32_t m_directory = 0;
};

/// The workbook's records as the library parses them, with the state its shared-text table
/// keeps from one record to the next.
class Records {
public:
    /// Throws at the first record the library could not read safely.
    void Walk(const QByteArray& stream, bool mini)
    {
        m_bof = -1;
        m_previous = 0;
        qsizetype at = 0;
        while (true) {
            if (at + 4 > stream.size())
                break;
            const uint32_t type = U16(stream, at);
            const uint32_t size = U16(stream, at + 2);
            if (mini) {
                if (size >= kMiniRecordLimit)
                    throw CheckFailed("a record is longer than a record can be");
            } else if ((type == 0 && size == 0) || size > kRecordBuffer) {
                break;
            }
            if (at + 4 + size > stream.size())
                break;
            Record(type, stream.mid(at + 4, size), uint32_t(at));
            at += 4 + size;
        }
        Finish();
    }

private:
    /// Every listed sheet must own a substream that declares its size once: for a sheet
    /// without one the library replaces the cells of another sheet, losing them.
    void Finish()
    {
        std::set<uint32_t> seen;
        for (uint32_t offset : m_sheetOffsets) {
            if (!seen.insert(offset).second || !m_sizedAt.count(offset))
                throw CheckFailed("a sheet has no table of cells of its own (a chart sheet, or a sheet left out)");
        }
    }

    void Record(uint32_t type, const QByteArray& r, uint32_t position)
    {
        if (type == 0x003C) { // CONTINUE
            if (m_previous == 0x00FC)
                SharedStrings(r);
            return;
        }
        m_previous = type;
        if (m_bof == -1) {
            if (type != 0x0809)
                throw CheckFailed("it does not begin with a workbook record");
            const uint32_t version = r.size() >= 2 ? U16(r, 0) : 0;
            if (version != 0x0500 && version != 0x0600)
                throw CheckFailed("its records are of an unknown version");
            m_biff8 = version == 0x0600;
            m_bof = 1;
            m_sized = false;
            return;
        }
        if (m_bof == 0) {
            if (type != 0x0809)
                throw CheckFailed("a sheet does not begin with its own record");
            m_bof = 1;
            m_sized = false;
            m_substream = position;
            m_listed = std::find(m_sheetOffsets.begin(), m_sheetOffsets.end(), position) != m_sheetOffsets.end();
            m_cells.clear();
            return;
        }
        switch (type) {
        case 0x000A: m_bof = 0; break; // EOF
        case 0x0200: // DIMENSION
            // The library takes a second size over the cells it already holds, and frees
            // them by the new size.
            if (m_sized)
                throw CheckFailed("a sheet declares its size twice");
            m_sized = true;
            if (r.size() < (m_biff8 ? 12 : 8))
                throw CheckFailed("a sheet's size is cut short");
            m_rows = m_biff8 ? U32(r, 4) : U16(r, 2);
            m_columns = m_biff8 ? U16(r, 10) : U16(r, 6);
            if (m_rows > kFormatRows || m_columns > kFormatColumns)
                throw CheckFailed("a sheet declares more rows or columns than an old workbook holds");
            m_declaredCells += double(m_rows) * double(m_columns);
            if (m_declaredCells > kCellBudget)
                throw CheckFailed("its sheets declare more cells than can be read");
            if (m_substream)
                m_sizedAt.insert(m_substream);
            break;
        case 0x0085: // BOUNDSHEET: where the sheet's substream starts
            if (r.size() < 4)
                throw CheckFailed("a sheet's entry is cut short");
            m_sheetOffsets.push_back(U32(r, 0));
            break;
        case 0x00FC: SharedStrings(r); break;
        case 0x041E: // FORMAT
            if (m_biff8)
                UnicodeText(r, 2, 4);
            Format(r);
            break;
        case 0x00E0: // XF
            if (r.size() < 4)
                throw CheckFailed("a cell format is cut short");
            if (m_cellFormats.size() >= kMaxCellFormats)
                throw CheckFailed("it holds more cell formats than can be read");
            m_cellFormats.push_back(U16(r, 2));
            break;
        case 0x0203: // NUMBER
            if (r.size() < 14)
                throw CheckFailed("a number cell is cut short");
            Cells(r, 1);
            {
                double v;
                std::memcpy(&v, r.constData() + 6, 8);
                DateCell(U16(r, 4), v);
            }
            break;
        case 0x027E: // RK
            if (r.size() < 10)
                throw CheckFailed("a number cell is cut short");
            Cells(r, 1);
            DateCell(U16(r, 4), RkValue(U32(r, 6)));
            break;
        case 0x00BD: // MULRK
        {
            uint32_t count = 0;
            for (qsizetype off = 4; off + 6 < r.size(); off += 6, ++count)
                DateCell(U16(r, off), RkValue(U32(r, off + 2)));
            Cells(r, count);
            break;
        }
        case 0x0205: // BOOLERR
            if (r.size() < 8)
                throw CheckFailed("a cell is cut short");
            Cells(r, 1);
            break;
        case 0x00FD: // LABELSST
            if (r.size() < 10)
                throw CheckFailed("a text cell is cut short");
            Cells(r, 1);
            if (U32(r, 6) >= m_count)
                throw CheckFailed("a cell names a shared text that does not exist");
            break;
        case 0x0204: // LABEL
            Cells(r, 1);
            if (m_biff8) {
                UnicodeText(r, 6, 8);
            } else if (r.size() < 8 || 8 + U16(r, 6) > uint32_t(r.size())) {
                throw CheckFailed("a text cell is longer than its record");
            }
            break;
        default: break;
        }
    }

    /// Cells from (row, column) on to the right. The library keeps only cells of a listed sheet,
    /// after its size and inside it; any other it drops (losing its data) or lets leak, and a
    /// cell given twice loses its first text.
    void Cells(const QByteArray& r, uint32_t count)
    {
        if (r.size() < 4)
            throw CheckFailed("a cell is cut short");
        if (!m_substream || !m_listed)
            throw CheckFailed("a cell stands outside every listed sheet");
        if (!m_sized)
            throw CheckFailed("a cell comes before its sheet's size");
        const uint32_t row = U16(r, 0);
        const uint32_t column = U16(r, 2);
        for (uint32_t k = 0; k < count; ++k) {
            if (row >= m_rows || column + k >= m_columns)
                throw CheckFailed("a cell lies outside the size its sheet declares");
            if (!m_cells.insert(uint64_t(row) << 32 | (column + k)).second)
                throw CheckFailed("a cell is given twice");
        }
    }

    /// A number format: the library takes it for a date when its letters spell one.
    void Format(const QByteArray& r)
    {
        if (r.size() < 4)
            return;
        int y = 0, m = 0, d = 0, h = 0;
        // Letters only matter: in either text form they stand as single bytes.
        for (qsizetype i = 3; i < r.size(); ++i) {
            switch (r[i]) {
            case 'Y':
            case 'y': ++y; break;
            case 'M':
            case 'm': ++m; break;
            case 'D':
            case 'd': ++d; break;
            case 'H':
            case 'h': ++h; break;
            default: break;
            }
        }
        if ((y && m && d && h) || (y && m) || (m && d))
            m_dateFormats.insert(U16(r, 0));
    }

    static double RkValue(uint32_t rk)
    {
        if ((rk & 0x02) && !(rk & 0x01))
            return double(int32_t(rk) >> 2);
        if (rk & 0x02)
            return double(int32_t(rk) >> 2) / 100.0;
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        double v;
        std::memcpy(&v, &bits, 8);
        return (rk & 0x01) ? v / 100.0 : v;
    }

    /// A number shown as a date: the library counts its days one by one, so a date past the
    /// year 9999 would keep it counting for minutes.
    void DateCell(uint32_t xf, double value)
    {
        if (xf >= m_cellFormats.size())
            return;
        const uint32_t format = m_cellFormats[xf];
        const bool builtInDate = (format >= 14 && format <= 17) || format == 22;
        if (!builtInDate && !m_dateFormats.count(format))
            return;
        if (!std::isfinite(value) || value < 1.0)
            return;
        if (std::floor(value) > kLastDay)
            throw CheckFailed("a date lies beyond the year 9999");
        m_days += std::floor(value);
        if (m_days > kDayBudget)
            throw CheckFailed("it holds more dates than can be read");
    }

    /// Bytes of the flags and optional fields of a text starting at `at`; throws beyond `r`.
    static uint32_t TextHeader(const QByteArray& r, uint32_t at, bool& wide, uint32_t& extra)
    {
        if (at + 1 > uint32_t(r.size()))
            throw CheckFailed("a text is longer than its record");
        const uint8_t flags = uint8_t(r[at]);
        uint32_t header = 1;
        uint32_t runs = 0, phonetic = 0;
        if (flags & 0x08) {
            if (at + header + 2 > uint32_t(r.size()))
                throw CheckFailed("a text is longer than its record");
            runs = U16(r, at + header);
            header += 2;
        }
        if (flags & 0x04) {
            if (at + header + 4 > uint32_t(r.size()))
                throw CheckFailed("a text is longer than its record");
            phonetic = U32(r, at + header);
            header += 4;
        }
        wide = flags & 0x01;
        extra = phonetic + runs * 4;
        return header;
    }

    /// A text whose character count stands at `lengthAt` and whose flags follow at `flagsAt`.
    static void UnicodeText(const QByteArray& r, uint32_t lengthAt, uint32_t flagsAt)
    {
        if (lengthAt + 2 > uint32_t(r.size()))
            throw CheckFailed("a text is longer than its record");
        const uint32_t length = U16(r, lengthAt);
        bool wide = false;
        uint32_t extra = 0;
        const uint32_t start = flagsAt + TextHeader(r, flagsAt, wide, extra);
        if (length == 0)
            throw CheckFailed("a text has no characters");
        if (start + (wide ? 2 * length : length) > uint32_t(r.size()))
            throw CheckFailed("a text is longer than its record");
    }

    void SharedStrings(const QByteArray& r)
    {
        const uint64_t size = uint64_t(r.size());
        uint64_t p = 0;
        if (!m_sstStarted) {
            if (size < 8)
                throw CheckFailed("the table of shared texts is cut short");
            m_count = U32(r, 4);
            if (m_count > 1024u * 1024u)
                throw CheckFailed("the table of shared texts is larger than a workbook can hold");
            m_sstStarted = true;
            p = 8;
        } else if (m_pending > 0) {
            // The rest of a text cut at the end of the previous record.
            if (size < 1)
                throw CheckFailed("a shared text is cut short");
            const bool wide = uint8_t(r[0]) & 0x01;
            p = 1;
            const uint64_t rest = m_pending - m_done;
            p += wide ? 2 * rest : rest;
            if (p > size)
                throw CheckFailed("a shared text is longer than its record");
            p += m_skip;
            m_skip = p >= size ? p - size : 0;
            m_pending = 0;
            m_done = 0;
            m_nextSkip = 0;
            ++m_index;
        }
        for (; m_index < m_count; ++m_index) {
            if (p >= size)
                return;
            p += m_nextSkip;
            if (p + 2 > size)
                throw CheckFailed("a shared text is longer than its record");
            const uint32_t length = U16(r, qsizetype(p));
            p += 2;
            bool wide = false;
            uint32_t extra = 0;
            p += TextHeader(r, uint32_t(p), wide, extra);
            m_skip = extra;
            m_nextSkip = 0;
            const uint64_t required = wide ? 2ull * length : length;
            const uint64_t available = size - p;
            if (required > available) {
                m_pending = length;
                m_done = wide ? available / 2 : available;
                return;
            }
            if (length == 0)
                throw CheckFailed("a shared text has no characters");
            p += required + m_skip;
            m_nextSkip = p >= size ? p - size : 0;
            m_skip = 0;
        }
    }

    int m_bof = -1;
    uint32_t m_previous = 0;
    bool m_biff8 = true;
    bool m_sized = false;               ///< the current substream has declared its size
    uint32_t m_substream = 0;           ///< where the current substream starts (0: the globals)
    bool m_listed = false;              ///< the current substream is a listed sheet's
    uint32_t m_rows = 0;                ///< the size the current sheet declares
    uint32_t m_columns = 0;
    std::set<uint64_t> m_cells;         ///< (row, column) of the current sheet's cells so far
    double m_declaredCells = 0.0;       ///< cells of all sizes declared so far
    std::set<uint32_t> m_sizedAt;       ///< substreams that declared their size
    std::vector<uint32_t> m_sheetOffsets; ///< the listed sheets' substreams, in order
    std::vector<uint32_t> m_cellFormats; ///< the number format of each cell format, in order
    std::set<uint32_t> m_dateFormats;    ///< number formats the library reads as dates
    double m_days = 0.0;                 ///< days counted out for the dates so far
    bool m_sstStarted = false;
    uint32_t m_count = 0;
    uint32_t m_index = 0;
    uint64_t m_pending = 0;  ///< characters of the text cut at a record's end (0: none)
    uint64_t m_done = 0;     ///< of those, the characters already read
    uint64_t m_skip = 0;     ///< bytes after the current text
    uint64_t m_nextSkip = 0; ///< bytes to pass at the start of the next text
};

/// The stream's bytes along its sector chain, to the end of its last sector: the library
/// completes a record that runs on from an earlier sector with the bytes of the last sector
/// past the stream's size. The chain must end exactly where the size does.
QByteArray ReadChain(const Compound& file, uint32_t start, uint64_t size, uint64_t fileSize)
{
    // A stream larger than the file cannot be whole; its chain would have to run in circles.
    if (size > fileSize)
        throw CheckFailed("a stream is larger than the file (is it cut short?)");
    const uint64_t need = (size + file.SectorSize() - 1) / file.SectorSize();
    QByteArray out;
    uint32_t s = start;
    for (uint64_t i = 0; i < need; ++i) {
        if (s == kEndOfChain)
            throw CheckFailed("the workbook stream ends before its size");
        out.append(file.Sector(s), file.SectorSize());
        s = file.Next(s);
    }
    if (s != kEndOfChain)
        throw CheckFailed("the workbook stream goes on past its size");
    return out;
}

} // namespace

QString CXlsFileCheck::Check(const QByteArray& file)
{
    try {
        const Compound compound(file);
        // The library reads the first directory sector only, entry by entry up to the workbook.
        const char* dir = compound.Sector(compound.Directory());
        const int entries = int(compound.SectorSize() / 128);
        uint32_t rootStart = 0, rootSize = 0;
        bool found = false;
        uint32_t start = 0, size = 0;
        for (int e = 0; e < entries && !found; ++e) {
            const QByteArray entry(dir + 128 * e, 128);
            // The library converts this many bytes of the name, whatever the entry holds.
            const uint32_t nameBytes = U16(entry, 64);
            if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
                throw CheckFailed("its directory is damaged");
            QString name;
            for (uint32_t i = 0; i < nameBytes / 2 && U16(entry, 2 * i); ++i)
                name.append(QChar(char16_t(U16(entry, 2 * i))));
            if (name == QLatin1String("Root Entry")) {
                rootStart = U32(entry, 116);
                rootSize = U32(entry, 120);
            }
            if (name == QLatin1String("Workbook") || name == QLatin1String("Book")) {
                start = U32(entry, 116);
                size = U32(entry, 120);
                found = start != kFreeSector;
            }
        }
        if (!found)
            return {}; // the library says so itself
        QByteArray stream;
        const bool mini = size <= compound.MiniCutoff();
        if (mini) {
            // Read from the start of the mini stream, which lives in the root entry's chain.
            if (size > rootSize)
                throw CheckFailed("its mini stream is damaged");
            // Records of the mini stream end strictly at the workbook's size.
            stream = ReadChain(compound, rootStart, rootSize, uint64_t(file.size())).left(size);
        } else {
            stream = ReadChain(compound, start, size, uint64_t(file.size()));
        }
        // A second reading of the records, when the library makes one, skips the shared texts
        // and meets the same records: one walk checks both.
        Records().Walk(stream, mini);
        return {};
    } catch (const CheckFailed& e) {
        return QString::fromLatin1(e.Why());
    }
}
