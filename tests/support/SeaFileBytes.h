// A file's bytes as tests compare them: what a writer left, or a marker when there is no file,
// so that "unchanged" and "gone" never look alike.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace SeaFileBytes {

inline QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace SeaFileBytes
