#include "automation/CAutoFilePath.h"

#include <QDir>
#include <QFileInfo>

bool CAutoFilePath::IsComplete(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !QFileInfo(path).fileName().isEmpty();
}
