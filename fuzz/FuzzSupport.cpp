/*
 * Keeps the fuzz targets' files in one temporary folder, created at first use and removed when the
 * process exits normally. Targets call Init before the rest, since it is what checks that the
 * folder could be made.
 */
#include "FuzzSupport.h"

#include "archive/CAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FuzzSupport {

namespace {
QTemporaryDir& Temporary()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString Folder()
{
    return Temporary().path();
}

QString WriteInput(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = Folder() + QLatin1Char('/') + name;
    QFile file(path);
    // A short write counts as a failure too. The file is closed on return, so its buffer is
    // flushed before the caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QString Example(const QString& name)
{
    const char* folder = std::getenv("SEA_EXAMPLES");
    if (!folder || !*folder) {
        std::fprintf(stderr, "fuzz: set SEA_EXAMPLES to the examples folder\n");
        std::exit(2);
    }
    return QDir(QString::fromLocal8Bit(folder)).filePath(name);
}

void Init()
{
    // Targets call this for every input, but the set-up runs once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!Temporary().isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::exit(2);
    }
    CAtomicFile::SetMarkerFolder(Folder() + QStringLiteral("/markers"));
}

} // namespace FuzzSupport
