#include "automation/CAutoFilePath.h"

#include <QDir>
#include <QFileInfo>

QString CAutoFilePath::Normalised(const QString& path)
{
    // "/a/.." and "/a/." name folders, as "/a/" does; ".." is resolved before the absolute-path
    // check, so that it cannot lead a path out of what the check saw.
    const QString last = QFileInfo(path).fileName();
    if (path.isEmpty() || last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return QString();
    const QString clean = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(clean) || QFileInfo(clean).fileName().isEmpty())
        return QString();
    return clean;
}

bool CAutoFilePath::IsComplete(const QString& path)
{
    return !Normalised(path).isEmpty();
}
