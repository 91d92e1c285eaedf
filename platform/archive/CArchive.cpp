/*
 * Stores object graphs as a little-endian byte stream and reads them back, checking what it reads
 * as it goes. Typed operators rest on WriteRaw and ReadRaw, and bulk data on WriteBytes and
 * ReadBytes. A loading archive works on a whole buffer or on a window that Fill moves along a
 * device, with Need called before bytes are taken from either. Objects are numbered in the order
 * they are first met, and both directions must number them alike for references to resolve. Errors
 * travel as exceptions; SaveArchiveFile and LoadArchiveFile turn them into texts.
 */
#include "archive/CArchive.h"

#include "archive/CArchiveStream.h"
#include "archive/CAtomicFile.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

constexpr char kMagic[8] = {'V', 'W', 'A', 'R', 'C', 'H', 'V', '\x1a'};

// The values are part of the stored format. After tagNew come the class name and the object's own
// data, after tagReference a 32-bit object number, after tagNull nothing.
enum ObjectTag : uint8_t { tagNull = 0, tagNew = 1, tagReference = 2 };

std::map<std::string, const CRuntimeClass*, std::less<>>& Registry()
{
    // A static inside the function is constructed on first use, so registrars that run during
    // static initialization find a ready map. The transparent comparison lets FromName search with
    // a string_view without building a string.
    static std::map<std::string, const CRuntimeClass*, std::less<>> registry;
    return registry;
}

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

// --- run-time classes -------------------------------------------------------------------------

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};

void CObject::Serialize(CArchive&) {}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself. A null base
    // matches nothing.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    std::lock_guard lock(RegistryMutex());
    auto& reg = Registry();
    auto it = reg.find(name);
    return it == reg.end() ? nullptr : it->second;
}

CRuntimeClassRegistrar::CRuntimeClassRegistrar(const CRuntimeClass* cls)
{
    std::lock_guard lock(RegistryMutex());
    // A second class registered under the same name replaces the first.
    Registry()[cls->m_lpszClassName] = cls;
}

bool CClassAllowList::Allows(const CRuntimeClass* cls) const
{
    // A listed class admits its subclasses too; an empty list admits nothing.
    for (const CRuntimeClass* allowed : m_classes) {
        if (cls->IsDerivedFrom(allowed))
            return true;
    }
    return false;
}

QString CClassAllowList::Describe() const
{
    QStringList names;
    for (const CRuntimeClass* c : m_classes)
        names << QString::fromLatin1(c->m_lpszClassName);
    return names.join(QStringLiteral(", "));
}

// --- archive ----------------------------------------------------------------------------------

CArchive::CArchive(Mode mode, QByteArray* buffer) : m_mode(mode), m_buffer(buffer) {}

CArchive::CArchive(QIODevice* device) : m_mode(load), m_buffer(&m_window), m_device(device)
{
    const qint64 at = device ? device->pos() : 0;
    const qint64 size = device ? device->size() : 0;
    // m_start is the device offset of the window's first byte, so the archive may begin in the
    // middle of a device. m_end is kept from falling below it, since the unsigned difference of
    // the two is used as a size.
    m_start = uint64_t(std::max<qint64>(at, 0));
    m_end = uint64_t(std::max<qint64>(size, at));
}

namespace {
/// A buffer that a stream owns is handed on once it holds a chunk.
void Spill(QByteArray* buffer)
{
    // Only a buffer that belongs to a stream is emptied here; a plain one goes on growing in
    // memory.
    if (buffer->size() >= CArchiveStream::kChunkBytes)
        if (CArchiveStream* stream = CArchiveStream::Of(buffer))
            stream->Finish();
}
} // namespace

void CArchive::Fail(const QString& what) const
{
    // Never returns. Callers rely on this and go on as if the check had passed.
    throw CArchiveException(QStringLiteral("The file is damaged or not of this program: %1 (at byte %2).")
                                .arg(what)
                                .arg(Position()));
}

void CArchive::Need(size_t size)
{
    if (m_mode != load)
        throw CArchiveException(std::string("Reading from an archive opened for writing."));
    // Checked before Fill, which counts on the device having this many bytes left. Once Need
    // returns, the bytes lie in one piece at m_pos.
    if (size > Remaining())
        Fail(QStringLiteral("unexpected end of data"));
    if (m_device && size > size_t(m_window.size()) - m_pos)
        Fill(size);
}

void CArchive::Fill(size_t size)
{
    // The unread rest moves to the front; the window then takes at least a chunk more, so small
    // reads cost one device read per chunk.
    const size_t rest = size_t(m_window.size()) - m_pos;
    // m_start grows by what m_pos loses, so their sum, the absolute position, is unchanged by the
    // move.
    if (m_pos > 0) {
        std::memmove(m_window.data(), m_window.constData() + m_pos, rest);
        m_window.truncate(qsizetype(rest));
        m_start += m_pos;
        m_pos = 0;
    }
    const size_t ahead = size_t(m_end - m_start) - rest; // not yet in the window
    // With 10 bytes unread, 30 ahead and 40 asked for, at least 30 more are needed; a larger chunk
    // is cut to the 30 that exist, and the window ends up with 40.
    const size_t more = std::min(ahead, std::max(size - rest, size_t(CArchiveStream::kChunkBytes)));
    m_window.resize(qsizetype(rest + more));
    ReadDevice(m_window.data() + rest, more);
}

void CArchive::ReadDevice(char* data, size_t size)
{
    // A device may deliver fewer bytes than asked for, so reading goes on until the block is
    // complete.
    while (size > 0) {
        const qint64 got = m_device->read(data, qint64(size));
        if (got <= 0) // shortened while it was read, or a read error: the archive ends here
            Fail(QStringLiteral("unexpected end of data"));
        data += got;
        size -= size_t(got);
    }
}

template <class T>
void CArchive::WriteRaw(T v)
{
    if (m_mode != store)
        throw CArchiveException(std::string("Writing to an archive opened for reading."));
    static_assert(std::endian::native == std::endian::little, "archives are little-endian");
    m_buffer->append(reinterpret_cast<const char*>(&v), sizeof(T));
    Spill(m_buffer);
}

template <class T>
T CArchive::ReadRaw()
{
    Need(sizeof(T));
    T v;
    // Copied and not cast, because m_pos need not be aligned for T.
    std::memcpy(&v, m_buffer->constData() + m_pos, sizeof(T));
    m_pos += sizeof(T);
    return v;
}

template <class T>
void CArchive::CheckFinite(const T* values, size_t count) const
{
    // DuplicateSerializable switches the check off; otherwise infinities and NaN are refused in
    // both directions.
    if (!m_finiteOnly)
        return;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            Fail(m_mode == store ? QStringLiteral("a value to be stored is not a finite number")
                                 : QStringLiteral("a value that is not a finite number"));
}

CArchive& CArchive::operator<<(bool v) { WriteRaw<uint8_t>(v ? 1 : 0); return *this; }
CArchive& CArchive::operator<<(int8_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(uint8_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(int16_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(uint16_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(int32_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(uint32_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(int64_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(uint64_t v) { WriteRaw(v); return *this; }
CArchive& CArchive::operator<<(float v)
{
    // Checked first, so that a refused value leaves no bytes in the buffer.
    CheckFinite(&v, 1);
    WriteRaw(v);
    return *this;
}
CArchive& CArchive::operator<<(double v)
{
    CheckFinite(&v, 1);
    WriteRaw(v);
    return *this;
}

CArchive& CArchive::operator<<(const QString& v)
{
    // Most texts are short ASCII names, whose UTF-8 bytes are their code units: they are written
    // without a converted copy made on the heap for each one.
    constexpr qsizetype kDirect = 256;
    // The loop stops at the first non-ASCII unit and the text then takes the general way below.
    // For "né" it stops at index 1, and a count of 3 with three UTF-8 bytes is written. The count
    // is of bytes, not of characters, in both cases.
    if (const qsizetype size = v.size(); size <= kDirect) {
        char bytes[kDirect];
        const QChar* units = v.constData();
        qsizetype i = 0;
        for (; i < size && units[i].unicode() < 0x80; ++i)
            bytes[i] = char(units[i].unicode());
        if (i == size) {
            WriteCount(uint64_t(size));
            WriteBytes(bytes, size_t(size));
            return *this;
        }
    }
    const QByteArray utf8 = v.toUtf8();
    WriteCount(uint64_t(utf8.size()));
    WriteBytes(utf8.constData(), size_t(utf8.size()));
    return *this;
}

CArchive& CArchive::operator>>(bool& v)
{
    const uint8_t b = ReadRaw<uint8_t>();
    // Only 0 and 1 are ever written for a bool, so another byte means damaged data.
    if (b > 1)
        Fail(QStringLiteral("invalid truth value"));
    v = b != 0;
    return *this;
}
CArchive& CArchive::operator>>(int8_t& v) { v = ReadRaw<int8_t>(); return *this; }
CArchive& CArchive::operator>>(uint8_t& v) { v = ReadRaw<uint8_t>(); return *this; }
CArchive& CArchive::operator>>(int16_t& v) { v = ReadRaw<int16_t>(); return *this; }
CArchive& CArchive::operator>>(uint16_t& v) { v = ReadRaw<uint16_t>(); return *this; }
CArchive& CArchive::operator>>(int32_t& v) { v = ReadRaw<int32_t>(); return *this; }
CArchive& CArchive::operator>>(uint32_t& v) { v = ReadRaw<uint32_t>(); return *this; }
CArchive& CArchive::operator>>(int64_t& v) { v = ReadRaw<int64_t>(); return *this; }
CArchive& CArchive::operator>>(uint64_t& v) { v = ReadRaw<uint64_t>(); return *this; }
CArchive& CArchive::operator>>(float& v)
{
    // Read into a local first: the caller's variable keeps its old value if the check throws.
    const float read = ReadRaw<float>();
    CheckFinite(&read, 1);
    v = read;
    return *this;
}
CArchive& CArchive::operator>>(double& v)
{
    const double read = ReadRaw<double>();
    CheckFinite(&read, 1);
    v = read;
    return *this;
}

CArchive& CArchive::operator>>(QString& v)
{
    const uint64_t size = ReadCount(1);
    // ReadCount has shown that the bytes exist, but with a device they may not be in the window
    // yet.
    Need(size);
    v = QString::fromUtf8(m_buffer->constData() + m_pos, qsizetype(size));
    m_pos += size;
    return *this;
}

void CArchive::WriteBytes(const void* data, size_t size)
{
    if (m_mode != store)
        throw CArchiveException(std::string("Writing to an archive opened for reading."));
    if (size == 0)
        return;
    // A block of a chunk or more is handed to the stream directly and is not gathered in the
    // buffer first.
    if (qsizetype(size) >= CArchiveStream::kChunkBytes)
        if (CArchiveStream* stream = CArchiveStream::Of(m_buffer)) {
            stream->WriteThrough(static_cast<const char*>(data), qsizetype(size));
            return;
        }
    m_buffer->append(static_cast<const char*>(data), qsizetype(size));
    Spill(m_buffer);
}

void CArchive::ReadBytes(void* data, size_t size)
{
    if (m_device && size >= size_t(CArchiveStream::kChunkBytes) && size > size_t(m_window.size()) - m_pos) {
        // A large block goes from the device straight to its place, past the window.
        if (size > Remaining())
            Fail(QStringLiteral("unexpected end of data"));
        const size_t inWindow = size_t(m_window.size()) - m_pos;
        std::memcpy(data, m_window.constData() + m_pos, inWindow);
        // The window is used up and emptied, and m_start then advances by the part read directly.
        // With m_start 1000, 300 bytes in the window and m_pos 100, a direct read of 5000 takes
        // 200 from the window, sets m_start to 1300, reads 4800 and ends at 6100, which is 1100 +
        // 5000.
        m_start += m_window.size();
        m_window.truncate(0);
        m_pos = 0;
        ReadDevice(static_cast<char*>(data) + inWindow, size - inWindow);
        m_start += size - inWindow;
        return;
    }
    Need(size);
    if (size == 0)
        return; // an empty vector's data() may be null, which memcpy must not get
    std::memcpy(data, m_buffer->constData() + m_pos, size);
    m_pos += size;
}

void CArchive::WriteHeader(const QString& kind)
{
    // ReadHeader must take these in the same order: the magic bytes, the version, the kind.
    WriteBytes(kMagic, sizeof kMagic);
    *this << uint32_t(kFormatVersion) << kind;
}

void CArchive::ReadHeader(const QString& expectedKind)
{
    char magic[sizeof kMagic];
    // Tested ahead of ReadBytes so that a short or empty file gets this message and not the one
    // about damage.
    if (Remaining() < sizeof kMagic)
        throw CArchiveException(std::string("The file is empty or too short to be a document of this program."));
    ReadBytes(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        throw CArchiveException(std::string("The file is not a document of this program."));
    uint32_t version = 0;
    *this >> version;
    // Tested before the kind is read, as a newer format might lay out what follows differently.
    // Older versions pass.
    if (version > kFormatVersion) {
        throw CArchiveException(QStringLiteral("The file was written by a newer version (format %1); this version reads format %2 and older.")
                                    .arg(version)
                                    .arg(kFormatVersion));
    }
    QString kind;
    *this >> kind;
    if (kind != expectedKind) {
        throw CArchiveException(QStringLiteral("The file holds a \"%1\", not a \"%2\".").arg(kind, expectedKind));
    }
}

uint16_t CArchive::ReadSchema(uint16_t newest, const char* className)
{
    uint16_t schema = 0;
    *this >> schema;
    // Older schemas are accepted and returned, so that the caller can choose how to read the
    // fields.
    if (schema > newest) {
        Fail(QStringLiteral("%1 has schema %2, newer than the %3 this version reads")
                 .arg(QString::fromLatin1(className))
                 .arg(schema)
                 .arg(newest));
    }
    return schema;
}

// The byte 0xFF announces a 64-bit count, so 255 itself needs the long form: 254 takes one byte,
// 255 takes nine.
void CArchive::WriteCount(uint64_t count)
{
    // Small counts take one byte: archives hold many short strings and lists.
    if (count < 0xFF) {
        *this << uint8_t(count);
    } else {
        *this << uint8_t(0xFF) << count;
    }
}

uint64_t CArchive::ReadCount(size_t minBytesPerItem)
{
    uint8_t small = 0;
    *this >> small;
    uint64_t count = small;
    if (small == 0xFF)
        *this >> count;
    // A damaged count must be stopped here, since callers allocate by it before they read the
    // items.
    if (count > kMaxCount)
        Fail(QStringLiteral("a count of %1 is beyond any real document").arg(count));
    const size_t perItem = minBytesPerItem ? minBytesPerItem : 1;
    // Dividing avoids the overflow that count * perItem could have. With 100 bytes left and 8 per
    // item, 12 items pass and 13 fail.
    if (count > Remaining() / perItem)
        Fail(QStringLiteral("a count of %1 does not fit in the rest of the file").arg(count));
    return count;
}

void CArchive::WriteDoubles(const std::vector<double>& v)
{
    // Checked before the count is written, so a bad value does not leave a count without its data.
    CheckFinite(v.data(), v.size());
    WriteCount(v.size());
    WriteBytes(v.data(), v.size() * sizeof(double));
}

void CArchive::ReadDoubles(std::vector<double>& v)
{
    const uint64_t n = ReadCount(sizeof(double));
    // Filled apart from v, which therefore stays as it was if the read or the check throws.
    std::vector<double> read(n);
    ReadBytes(read.data(), n * sizeof(double));
    CheckFinite(read.data(), read.size());
    v = std::move(read);
}

void CArchive::WriteInts(const std::vector<int32_t>& v)
{
    WriteCount(v.size());
    WriteBytes(v.data(), v.size() * sizeof(int32_t));
}

void CArchive::ReadInts(std::vector<int32_t>& v)
{
    const uint64_t n = ReadCount(sizeof(int32_t));
    // Read in place, as integers need no check of their values; if ReadBytes throws, v has already
    // been resized.
    v.resize(n);
    ReadBytes(v.data(), n * sizeof(int32_t));
}

void CArchive::WriteStrings(const std::vector<QString>& v)
{
    WriteCount(v.size());
    for (const QString& s : v)
        *this << s;
}

void CArchive::ReadStrings(std::vector<QString>& v)
{
    // Even an empty string takes one byte, its count, so the number of strings cannot exceed the
    // bytes left.
    const uint64_t n = ReadCount(1);
    std::vector<QString> out;
    out.reserve(n);
    for (uint64_t i = 0; i < n; ++i) {
        QString s;
        *this >> s;
        out.push_back(std::move(s));
    }
    v = std::move(out);
}

void CArchive::WriteObject(const CObject* obj)
{
    if (!obj) {
        *this << uint8_t(tagNull);
        return;
    }
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    // Refused before the object gets a number or a tag is written.
    if (!cls->m_pfnCreateObject) {
        throw CArchiveException(QStringLiteral("Class %1 cannot be stored: it has no serial form.")
                                    .arg(QString::fromLatin1(cls->m_lpszClassName)));
    }
    // The number is given before Serialize runs, which is what ends cycles: if A holds B and B
    // points back to A, A gets 0, B gets 1, and the pointer back is written as a reference to 0.
    if (const int64_t number = m_written.FindOrAdd(obj); number >= 0) {
        *this << uint8_t(tagReference) << uint32_t(number);
        return;
    }
    // Class names are plain ASCII, so their bytes are their UTF-8 form: written as a string is,
    // without two conversions per object.
    *this << uint8_t(tagNew);
    const size_t nameLength = std::strlen(cls->m_lpszClassName);
    WriteCount(nameLength);
    WriteBytes(cls->m_lpszClassName, nameLength);
    // Serialize is not const because the same method also loads.
    const_cast<CObject*>(obj)->Serialize(*this);
}

// Returns the number an object already has, or -1 after giving it the next one. The table uses
// open addressing: a taken slot sends the search on to the next, wrapping round at the end.
int64_t CArchive::CWrittenObjects::FindOrAdd(const CObject* obj)
{
    // The table is kept at most half full, so the search below meets a free slot and ends. An
    // empty table grows here too, before the mask is formed; one of 64 slots grows once it holds
    // 32 objects.
    if (size_t(m_count) * 2 >= m_slots.size())
        Grow();
    const size_t mask = m_slots.size() - 1;
    // Objects lie at least 16 bytes apart; the multiplication spreads their addresses.
    size_t at = size_t((uint64_t(reinterpret_cast<uintptr_t>(obj)) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    for (;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (slot.obj == obj)
            return slot.number;
        if (!slot.obj) {
            slot = {obj, m_count++};
            return -1;
        }
    }
}

void CArchive::CWrittenObjects::Grow()
{
    // Sizes start at 64 and double, so they remain powers of two, which masking with size - 1
    // requires.
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(64, m_slots.size() * 2)));
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.obj)
            continue;
        // Must be the same formula as in FindOrAdd, or objects already numbered would not be found
        // and would be written again as new. The numbers themselves move along unchanged.
        size_t at = size_t((uint64_t(reinterpret_cast<uintptr_t>(slot.obj)) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
        while (m_slots[at].obj)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

// Returns null for tagNull, an object read earlier for tagReference, and for tagNew a new object
// that the caller owns.
CObject* CArchive::ReadObjectImpl(const CClassAllowList& allowed, bool allowReference)
{
    uint8_t tag = 0;
    *this >> tag;
    if (tag == tagNull)
        return nullptr;
    if (tag == tagReference) {
        if (!allowReference)
            Fail(QStringLiteral("a shared object where an owned one must stand"));
        uint32_t index = 0;
        *this >> index;
        // An entry is null when reading that object failed, so a reference to it is refused like
        // an unknown number.
        if (index >= m_read.size() || !m_read[index])
            Fail(QStringLiteral("reference to an object that was not read before"));
        CObject* obj = m_read[index];
        // A reference has to satisfy the list of the place where it stands, which may differ from
        // the list its object was first read under.
        if (!allowed.Allows(obj->GetRuntimeClass()))
            Fail(QStringLiteral("reference to a %1 where only %2 may stand")
                     .arg(QString::fromLatin1(obj->GetRuntimeClass()->m_lpszClassName), allowed.Describe()));
        return obj;
    }
    if (tag != tagNew)
        Fail(QStringLiteral("unknown object tag %1").arg(tag));

    // The name is looked up where it lies in the buffer; a text is made of it only for an error.
    const uint64_t nameLength = ReadCount(1);
    Need(nameLength);
    // The view points into the buffer and holds only until the next read, which may move the
    // window; it must not be used once Serialize has begun.
    const std::string_view name(m_buffer->constData() + m_pos, size_t(nameLength));
    m_pos += nameLength;
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (!cls || !cls->m_pfnCreateObject)
        Fail(QStringLiteral("unknown class \"%1\"")
                 .arg(QString::fromUtf8(name.data(), qsizetype(name.size())).left(64)));
    // Checked before CreateObject, so an object of a refused class is never constructed.
    if (!allowed.Allows(cls))
        Fail(QStringLiteral("a %1 where only %2 may stand")
                 .arg(QString::fromUtf8(name.data(), qsizetype(name.size())), allowed.Describe()));
    // Each nested object is a further recursion through Serialize; the limit keeps damaged data
    // from exhausting the stack.
    if (m_depth >= kMaxDepth)
        Fail(QStringLiteral("objects nested too deeply"));

    std::unique_ptr<CObject> obj(cls->CreateObject());
    const size_t slot = m_read.size();
    // Entered before Serialize, as WriteObject numbers an object before its contents. This keeps
    // the numbers equal on both sides and lets the contents refer back to the object that holds
    // them.
    m_read.push_back(obj.get());
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        --m_depth;
        // The unique_ptr deletes the object as the exception leaves, so the entry must not keep
        // pointing to it.
        m_read[slot] = nullptr;
        throw;
    }
    --m_depth;
    // m_read keeps a bare pointer: the object has to live as long as references to it may still be
    // read.
    return obj.release();
}

// --- helpers ----------------------------------------------------------------------------------

CObject* DuplicateSerializable(const CObject& obj)
{
    // The copy is made by storing and loading again, so it holds what Serialize carries and
    // nothing else. An object shared inside the original is stored once and is shared inside the
    // copy too. A class without a create function makes WriteObject throw, and the exception
    // reaches the caller.
    QByteArray buffer;
    CArchive out(CArchive::store, &buffer);
    // A copy in memory carries the values as they are: it never becomes a file.
    out.SetFiniteOnly(false);
    out.WriteObject(&obj);
    CArchive in(CArchive::load, &buffer);
    in.SetFiniteOnly(false);
    // The list holds just the class of the object itself, and the caller owns the result.
    return in.ReadObject(CClassAllowList{obj.GetRuntimeClass()});
}

QString SaveArchiveFile(const QString& path, const QString& kind, const CObject& root)
{
    // The archive is completed in memory before CAtomicFile is called, so a Serialize that throws
    // yields its message while the file at the path is still untouched.
    QByteArray buffer;
    try {
        CArchive ar(CArchive::store, &buffer);
        ar.SetFilePath(path);
        ar.WriteHeader(kind);
        ar.WriteObject(&root);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return CAtomicFile::Write(path, buffer);
}

CObject* LoadArchiveFile(const QString& path, const QString& kind, const CClassAllowList& allowed,
                         QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The error pointer may be null; the null result alone then tells of the failure.
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    QByteArray buffer = file.readAll();
    try {
        CArchive ar(CArchive::load, &buffer);
        ar.SetFilePath(path);
        ar.ReadHeader(kind);
        // Held by a unique_ptr so that the root is freed if one of the checks below throws.
        std::unique_ptr<CObject> root(ar.ReadObject(allowed));
        // A null object is valid in the format, but not as the root of a document.
        if (!root)
            ar.Fail(QStringLiteral("the document holds no object"));
        // Bytes left over mean that the reading did not match what was written, even though no
        // single step failed.
        if (ar.Remaining() != 0)
            ar.Fail(QStringLiteral("unexpected data after the end of the document"));
        return root.release();
    } catch (const CArchiveException& e) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return nullptr;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("%1: not enough memory to read the file").arg(path);
        return nullptr;
    }
}
