// Test side only: writes an in-memory workbook as an old .xls file (BIFF8 records in a compound
// file), so that the readers' tests and the fuzz seeds have old workbooks without an office
// program. Cell texts that read fully as numbers become NUMBER records, every other text a
// LABELSST into one shared-string table; formats and charts are left out. The options make the
// damaged files the tests need.
#pragma once

#include "workbook/CWorkbook.h"
#include "workbook/CXlsxWriter.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace BiffWorkbookWriter {

struct Options {
    int dropSheet = 0;             ///< 1-based sheet listed in the workbook whose records are left out
    uint32_t rowsOverride = 0;     ///< when set, the row count every sheet declares
    uint32_t stringShift = 0;      ///< added to every shared-text index a cell names
    bool password = false;         ///< marks the workbook as protected by a password
    bool datesShown = false;       ///< every cell's format shows its number as a date
    bool sizedTwice = false;       ///< every sheet declares its size a second time after its cells
};

namespace detail {

inline void Put16(QByteArray& out, uint32_t v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline void Put32(QByteArray& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline void PutDouble(QByteArray& out, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(out, uint32_t(bits));
    Put32(out, uint32_t(bits >> 32));
}

inline void Record(QByteArray& out, uint16_t type, const QByteArray& data)
{
    Put16(out, type);
    Put16(out, uint32_t(data.size()));
    out.append(data);
}

/// Largest record body of BIFF8; longer tables go on in CONTINUE records.
constexpr int kMaxRecord = 8224;

inline QByteArray Bof(uint16_t kind)
{
    QByteArray b;
    Put16(b, 0x0600); // BIFF8
    Put16(b, kind);
    Put16(b, 0x0DBB);
    Put16(b, 0x07CC);
    Put32(b, 0);
    Put32(b, 6);
    return b;
}

inline QByteArray BoundSheet(uint32_t offset, const QString& name)
{
    QByteArray b;
    Put32(b, offset);
    b.append(char(0)); // visible
    b.append(char(0)); // worksheet
    b.append(char(name.size()));
    b.append(char(1)); // two bytes a character
    for (QChar ch : name)
        Put16(b, ch.unicode());
    return b;
}

/// The shared-string table: SST, then CONTINUE records; a text never splits inside its header
/// nor inside a character, and a piece in a CONTINUE starts with its own flags byte.
inline void SharedStrings(QByteArray& out, const QStringList& strings, uint32_t uses)
{
    std::vector<QByteArray> records(1);
    Put32(records[0], uses);
    Put32(records[0], uint32_t(strings.size()));
    for (const QString& s : strings) {
        if (records.back().size() + 5 > kMaxRecord)
            records.emplace_back();
        Put16(records.back(), uint32_t(s.size()));
        records.back().append(char(1));
        for (int i = 0; i < s.size(); ++i) {
            if (records.back().size() + 2 > kMaxRecord) {
                records.emplace_back();
                records.back().append(char(1));
            }
            Put16(records.back(), s[i].unicode());
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
        Record(out, i == 0 ? 0x00FC : 0x003C, records[i]);
}

} // namespace detail

/// The file's bytes; empty when a sheet does not fit the old format (more than 65,536 rows or
/// 256 columns, a name longer than 31 characters).
inline QByteArray Bytes(const CWorkbook& book, const Options& options = {})
{
    using namespace detail;
    QStringList strings;
    QHash<QString, uint32_t> stringIndex;
    uint32_t stringUses = 0;
    std::vector<QByteArray> sheets;
    for (int s = 1; s <= book.GetSheetCount(); ++s) {
        const CWorksheet& sheet = *book.GetSheet(s);
        if (sheet.GetName().size() > 31 || sheet.GetLastRow() > 65536 || sheet.GetLastColumn() > 256)
            return {};
        QByteArray body;
        Record(body, 0x0809, Bof(0x0010));
        QByteArray dim;
        int firstRow = 0, firstColumn = 0;
        for (const auto& [rc, cell] : sheet.GetCells()) {
            if (cell.text.isEmpty())
                continue;
            firstRow = firstRow ? std::min(firstRow, rc.first) : rc.first;
            firstColumn = firstColumn ? std::min(firstColumn, rc.second) : rc.second;
        }
        Put32(dim, firstRow ? uint32_t(firstRow - 1) : 0);
        Put32(dim, options.rowsOverride ? options.rowsOverride : uint32_t(sheet.GetLastRow()));
        Put16(dim, firstColumn ? uint32_t(firstColumn - 1) : 0);
        Put16(dim, uint32_t(sheet.GetLastColumn()));
        Put16(dim, 0);
        Record(body, 0x0200, dim);
        for (const auto& [rc, cell] : sheet.GetCells()) {
            if (cell.text.isEmpty())
                continue;
            QByteArray data;
            Put16(data, uint32_t(rc.first - 1));
            Put16(data, uint32_t(rc.second - 1));
            Put16(data, 0); // format 0: the default
            double number = 0.0;
            if (CXlsxWriter::ParseNumber(cell.text, number)) {
                PutDouble(data, number);
                Record(body, 0x0203, data);
            } else {
                auto it = stringIndex.find(cell.text);
                if (it == stringIndex.end()) {
                    it = stringIndex.insert(cell.text, uint32_t(strings.size()));
                    strings.append(cell.text);
                }
                ++stringUses;
                Put32(data, it.value() + options.stringShift);
                Record(body, 0x00FD, data);
            }
        }
        if (options.sizedTwice)
            Record(body, 0x0200, dim);
        Record(body, 0x000A, {});
        sheets.push_back(options.dropSheet == s ? QByteArray() : body);
    }

    // The globals come first; their size fixes where each sheet's records start.
    auto globals = [&](const std::vector<uint32_t>& offsets) {
        QByteArray g;
        Record(g, 0x0809, Bof(0x0005));
        if (options.password) {
            QByteArray pass;
            Put16(pass, 0); // XOR obfuscation
            Put16(pass, 0x1234);
            Put16(pass, 0x5678);
            Record(g, 0x002F, pass);
        }
        QByteArray codePage;
        Put16(codePage, 1200); // UTF-16
        Record(g, 0x0042, codePage);
        if (options.datesShown) {
            // Cell format 0, the one every cell names, with the built-in date format 14.
            QByteArray xf(20, '\0');
            xf[2] = char(14);
            Record(g, 0x00E0, xf);
        }
        for (int s = 1; s <= book.GetSheetCount(); ++s)
            Record(g, 0x0085, BoundSheet(offsets[size_t(s - 1)], book.GetSheet(s)->GetName()));
        if (!strings.isEmpty())
            SharedStrings(g, strings, stringUses);
        Record(g, 0x000A, {});
        return g;
    };
    std::vector<uint32_t> offsets(sheets.size(), 0);
    const uint32_t globalsSize = uint32_t(globals(offsets).size());
    uint32_t at = globalsSize;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // A left-out sheet points past the stream's end.
        offsets[i] = options.dropSheet == int(i + 1) ? 0x7FFFFFFFu : at;
        at += uint32_t(sheets[i].size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray& s : sheets)
        stream.append(s);
    // Streams under 4096 bytes belong in the mini stream; zeros after the last record read as
    // its end, so padding keeps the stream in ordinary sectors.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));

    // The compound file: header, the stream's sectors, one directory sector, the FAT sectors.
    constexpr int kSector = 512;
    const uint32_t streamSectors = uint32_t((stream.size() + kSector - 1) / kSector);
    const uint32_t directorySector = streamSectors;
    uint32_t fatSectors = 1;
    while ((streamSectors + 1 + fatSectors) > fatSectors * 128)
        ++fatSectors;
    if (fatSectors > 109)
        return {};
    const uint32_t firstFat = directorySector + 1;
    const uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;

    QByteArray file;
    file.append(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    file.append(QByteArray(16, '\0'));
    Put16(file, 0x003E);
    Put16(file, 0x0003);
    Put16(file, 0xFFFE);
    Put16(file, 9); // 512-byte sectors
    Put16(file, 6); // 64-byte mini sectors
    file.append(QByteArray(6, '\0'));
    Put32(file, 0); // directory sectors (version 3: always 0)
    Put32(file, fatSectors);
    Put32(file, directorySector);
    Put32(file, 0);
    Put32(file, 4096);
    Put32(file, kEnd); // no mini FAT
    Put32(file, 0);
    Put32(file, kEnd); // no DIFAT
    Put32(file, 0);
    for (uint32_t i = 0; i < 109; ++i)
        Put32(file, i < fatSectors ? firstFat + i : kFree);

    const uint32_t streamSize = uint32_t(stream.size());
    stream.append(QByteArray(int(streamSectors * kSector) - stream.size(), '\0'));
    file.append(stream);

    auto entry = [](const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
        QByteArray e;
        for (QChar ch : name)
            Put16(e, ch.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        Put16(e, name.isEmpty() ? 0 : uint32_t((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1)); // black
        Put32(e, 0xFFFFFFFF);
        Put32(e, 0xFFFFFFFF);
        Put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        return e;
    };
    file.append(entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0));
    file.append(entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, streamSize));
    file.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));
    file.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));

    QByteArray fat;
    for (uint32_t i = 0; i < streamSectors; ++i)
        Put32(fat, i + 1 < streamSectors ? i + 1 : kEnd);
    Put32(fat, kEnd); // the directory
    for (uint32_t i = 0; i < fatSectors; ++i)
        Put32(fat, kFatSector);
    while (fat.size() < int(fatSectors * kSector))
        Put32(fat, kFree);
    file.append(fat);
    return file;
}

/// Writes the file; false when it does not fit the old format or cannot be written.
inline bool Write(const CWorkbook& book, const QString& path, const Options& options = {})
{
    const QByteArray bytes = Bytes(book, options);
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace BiffWorkbookWriter
