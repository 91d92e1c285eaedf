// Shared helpers of the model database tests: where the sample files are, reading them.
#pragma once

#include "SeaTestPaths.h"

#include "modeldb/CModelData.h"

#include <QByteArray>
#include <QFile>
#include <QString>


/// The source tree (the folder that holds examples/).
inline QString SourceDir() { return SeaSourceDir(); }

inline QString SamplePath(const char* ext)
{
    return SourceDir() + QStringLiteral("/examples/sample-car.") + QLatin1String(ext);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
