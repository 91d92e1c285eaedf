// The binary archive every document and library of the suite stores itself in.
// Objects write a schema number first and their fields after it; readers create only the
// classes a place allows and check every count and length against what is left, so a damaged
// or hostile file ends in a CArchiveException and never in a crash or a huge allocation.
#pragma once

#include "archive/CObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

class QIODevice;

/// Raised for every malformed, truncated or disallowed archive content.
class CArchiveException : public std::runtime_error {
public:
    explicit CArchiveException(const std::string& what) : std::runtime_error(what) {}
    explicit CArchiveException(const QString& what) : std::runtime_error(what.toStdString()) {}
};

/// The classes a place in an archive may hold: a read object must derive from one of them.
class CClassAllowList {
public:
    CClassAllowList(std::initializer_list<const CRuntimeClass*> classes) : m_classes(classes) {}
    bool Allows(const CRuntimeClass* cls) const;
    QString Describe() const;

private:
    std::vector<const CRuntimeClass*> m_classes;
};

class CArchive {
public:
    enum Mode { store, load };

    /// The format version written after the magic; readers refuse newer ones.
    static constexpr uint32_t kFormatVersion = 1;
    /// Objects nested deeper than this are refused (a hostile file could overflow the stack).
    static constexpr int kMaxDepth = 200;
    /// No single count may exceed this, whatever the file's size.
    static constexpr uint64_t kMaxCount = uint64_t(1) << 28;

    /// Storing appends to `buffer`; loading reads it from the start.
    CArchive(Mode mode, QByteArray* buffer);
    /// Loads from an open device, from its current position to its size at this call, through a
    /// window of a chunk or so: a large document is never held whole in memory besides the
    /// objects read from it. A device that ends early is damaged data.
    explicit CArchive(QIODevice* device);
    /// The buffer of a device archive is its own window: a copy would read another's.
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    /// Magic, format version and the kind of document (for example "Harlo.Document").
    void WriteHeader(const QString& kind);
    /// Checks magic, version and kind; throws with a message naming what is wrong.
    void ReadHeader(const QString& expectedKind);

    // Primitive values, little-endian.
    CArchive& operator<<(bool v);
    CArchive& operator<<(int8_t v);
    CArchive& operator<<(uint8_t v);
    CArchive& operator<<(int16_t v);
    CArchive& operator<<(uint16_t v);
    CArchive& operator<<(int32_t v);
    CArchive& operator<<(uint32_t v);
    CArchive& operator<<(int64_t v);
    CArchive& operator<<(uint64_t v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const QString& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(int8_t& v);
    CArchive& operator>>(uint8_t& v);
    CArchive& operator>>(int16_t& v);
    CArchive& operator>>(uint16_t& v);
    CArchive& operator>>(int32_t& v);
    CArchive& operator>>(uint32_t& v);
    CArchive& operator>>(int64_t& v);
    CArchive& operator>>(uint64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(QString& v);

    void WriteBytes(const void* data, size_t size);
    void ReadBytes(void* data, size_t size);

    /// A class's schema number, written first by every Serialize.
    void WriteSchema(uint16_t schema) { *this << schema; }
    /// Reads a schema and refuses one newer than `newest` (the reader cannot know its layout).
    uint16_t ReadSchema(uint16_t newest, const char* className);

    /// Writes an element count. Readers use ReadCount, which checks it against the bytes left.
    void WriteCount(uint64_t count);
    /// Reads a count; each item takes at least `minBytesPerItem` bytes in the file, so a count
    /// that cannot fit in what is left is refused before anything is allocated.
    uint64_t ReadCount(size_t minBytesPerItem = 1);

    /// Archives hold finite numbers only: no quantity the suite stores may be NaN or infinite, so
    /// a value that is not finite marks a damaged file (refused when read) or a fault in the data
    /// (refused when written, so that no file is made that could not be read back). An archive
    /// that only copies objects in memory may carry them as they are.
    void SetFiniteOnly(bool finiteOnly) { m_finiteOnly = finiteOnly; }
    bool IsFiniteOnly() const { return m_finiteOnly; }

    /// Writes a vector of doubles (count and values).
    void WriteDoubles(const std::vector<double>& v);
    void ReadDoubles(std::vector<double>& v);
    void WriteInts(const std::vector<int32_t>& v);
    void ReadInts(std::vector<int32_t>& v);
    void WriteStrings(const std::vector<QString>& v);
    void ReadStrings(std::vector<QString>& v);

    /// Writes an object with its class name, or a reference to one written before, or null.
    void WriteObject(const CObject* obj);
    /// Reads an object that the caller will own: null or a new object of an allowed class.
    /// A reference is refused here, so no object can get two owners or become its own child.
    /// On failure nothing read by this call is leaked.
    CObject* ReadObject(const CClassAllowList& allowed) { return ReadObjectImpl(allowed, false); }
    /// Reads a non-owning pointer: null, a new object (which the caller then owns) or a
    /// reference to an object read earlier in this archive.
    CObject* ReadObjectRef(const CClassAllowList& allowed) { return ReadObjectImpl(allowed, true); }
    template <class T>
    T* ReadObjectAs(const CClassAllowList& allowed)
    {
        CObject* obj = ReadObject(allowed);
        if (obj && !obj->IsKindOf(T::GetThisClass())) {
            const QString cls = QString::fromLatin1(obj->GetRuntimeClass()->m_lpszClassName);
            delete obj; // the caller never sees it, so it must not leak
            Fail(QStringLiteral("unexpected object of class %1").arg(cls));
        }
        return static_cast<T*>(obj);
    }

    /// Bytes not yet read.
    size_t Remaining() const { return (m_device ? size_t(m_end - m_start) : size_t(m_buffer->size())) - m_pos; }
    /// Position in the buffer or device, for messages.
    size_t Position() const { return size_t(m_start) + m_pos; }

    /// The file the archive is read from or written to (empty for one in memory); objects that
    /// record where they were saved read it.
    const QString& GetFilePath() const { return m_filePath; }
    void SetFilePath(const QString& path) { m_filePath = path; }

    /// Throws a CArchiveException with `what` and the current offset.
    [[noreturn]] void Fail(const QString& what) const;

private:
    CObject* ReadObjectImpl(const CClassAllowList& allowed, bool allowReference);
    void Need(size_t size);
    /// Makes the window hold `size` bytes from the position (a device archive only).
    void Fill(size_t size);
    /// Reads exactly `size` bytes of the device into `data`.
    void ReadDevice(char* data, size_t size);
    template <class T> void WriteRaw(T v);
    template <class T> T ReadRaw();
    template <class T> void CheckFinite(const T* values, size_t count) const;

    /// The objects written so far with their numbers, in one open-addressed array: a document
    /// writes hundreds of thousands of objects, and a node per object missed the cache at every
    /// look-up once the document outgrew it.
    class CWrittenObjects {
    public:
        /// The number `obj` was written under, or -1 after numbering it as the next one.
        int64_t FindOrAdd(const CObject* obj);

    private:
        void Grow();
        struct Slot {
            const CObject* obj = nullptr;
            uint32_t number = 0;
        };
        std::vector<Slot> m_slots; ///< a power of two long, at most half full
        uint32_t m_count = 0;
    };

    Mode m_mode;
    QByteArray* m_buffer;
    size_t m_pos = 0; ///< in the buffer (the window of a device)
    QIODevice* m_device = nullptr;
    QByteArray m_window;  ///< the buffer of a device archive
    uint64_t m_start = 0; ///< where the buffer starts in the device
    uint64_t m_end = 0;   ///< where the device's data ends
    int m_depth = 0;
    bool m_finiteOnly = true;
    QString m_filePath;
    CWrittenObjects m_written;
    std::vector<CObject*> m_read;
};

/// Serialises `obj` into memory and reads it back as a new object of the same class:
/// the deep copy that duplication of elements and serialisable objects rests on.
CObject* DuplicateSerializable(const CObject& obj);

/// Writes `root` into `path` under a header of `kind`: to a temporary file that replaces the
/// old one only when complete. Returns an empty string on success, else the error text.
QString SaveArchiveFile(const QString& path, const QString& kind, const CObject& root);

/// Reads a file written by SaveArchiveFile. Returns the new object, or null with `error` set.
CObject* LoadArchiveFile(const QString& path, const QString& kind, const CClassAllowList& allowed,
                         QString* error);
