#include "archive/CArchiveStream.h"

#include "archive/CArchive.h"

#include <QIODevice>

#include <utility>

namespace {
/// The streams in use on this thread, innermost first (an archive made inside another's save
/// has its own buffer, which no stream owns).
thread_local CArchiveStream* t_streams = nullptr;
} // namespace

CArchiveStream::CArchiveStream(QIODevice* device) : m_device(device), m_previous(t_streams)
{
    m_buffer.reserve(kChunkBytes);
    t_streams = this;
}

CArchiveStream::~CArchiveStream()
{
    // Streams end in the reverse order they began on a thread.
    if (t_streams == this)
        t_streams = m_previous;
}

CArchiveStream* CArchiveStream::Of(const QByteArray* buffer)
{
    for (CArchiveStream* s = t_streams; s; s = s->m_previous)
        if (&s->m_buffer == buffer)
            return s;
    return nullptr;
}

void CArchiveStream::WriteThrough(const char* data, qsizetype size)
{
    Finish();
    while (size > 0) {
        const qint64 written = m_device ? m_device->write(data, size) : -1;
        if (written <= 0)
            throw CArchiveException(QStringLiteral("The file could not be written: %1")
                                        .arg(m_device ? m_device->errorString() : QStringLiteral("no file")));
        data += written;
        size -= qsizetype(written);
    }
}

void CArchiveStream::Finish()
{
    if (m_buffer.isEmpty())
        return;
    const QByteArray held = std::exchange(m_buffer, QByteArray());
    m_buffer.reserve(kChunkBytes);
    WriteThrough(held.constData(), held.size());
}

