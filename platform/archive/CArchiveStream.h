// Stores an archive into a device as it goes: the archive writes into the stream's buffer, and
// the buffer is handed to the device whenever it holds a chunk, so a large document is never
// built whole in memory before it is written.
//
//   CArchiveStream stream(&device);
//   CArchive ar(CArchive::store, &stream.Buffer());
//   ... Serialize(ar) ...
//   stream.Finish();
//
// A write the device refuses throws a CArchiveException from the archive call that filled the
// chunk (or from Finish). One stream serves one archive on one thread at a time.
#pragma once

#include <QByteArray>

class QIODevice;

class CArchiveStream {
public:
    /// The buffer is handed on once it holds this many bytes; a larger block goes straight on.
    static constexpr qsizetype kChunkBytes = qsizetype(1) << 20;

    explicit CArchiveStream(QIODevice* device);
    ~CArchiveStream();
    CArchiveStream(const CArchiveStream&) = delete;
    CArchiveStream& operator=(const CArchiveStream&) = delete;

    /// The buffer an archive stores into.
    QByteArray& Buffer() { return m_buffer; }
    /// Writes what the buffer still holds.
    void Finish();

    /// The stream whose buffer `buffer` is (on this thread), or null: an archive in memory has none.
    static CArchiveStream* Of(const QByteArray* buffer);
    /// Writes `size` bytes to the device after what the buffer holds.
    void WriteThrough(const char* data, qsizetype size);

private:
    QIODevice* m_device;
    QByteArray m_buffer;
    CArchiveStream* m_previous;
};
