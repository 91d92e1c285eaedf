// The user guide names every program setting that turns a command on: every flag the programs read
// with GetRegFlag, and every "Enable..." value name of their string tables, looked up in the sources
// so that a setting added later without its line in the guide fails here.
#include "SeaTestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString ReadGuideSettingsSource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The program sources (tests left out) under the folders of both programs and their framework.
QStringList GuideSettingsSources()
{
    QStringList files;
    for (const char* folder : {"revo", "harlo", "framework"}) {
        QDirIterator it(SeaSourceDir() + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QStringLiteral("/tests/")))
                files << path;
        }
    }
    return files;
}

} // namespace

TEST(GuideSettingsTest, EverySettingThatTurnsOnACommandIsNamedInTheGuide)
{
    const QStringList sources = GuideSettingsSources();
    ASSERT_GT(sources.size(), 100) << "the sources are not at " << SeaSourceDir().toStdString();

    // The value names of the string tables: {Reg..., "name"} or {Reg..., QStringLiteral("name")}.
    const QRegularExpression entry(QStringLiteral("\\{\\s*(?:\\w+::)*(Reg\\w+)\\s*,\\s*(?:QStringLiteral\\()?\"([^\"]+)\""));
    const QRegularExpression flagRead(QStringLiteral("GetRegFlag\\(\\s*(?:\\w+::)*(Reg\\w+)"));
    QMap<QString, QString> names;
    QSet<QString> read;
    for (const QString& path : sources) {
        const QString text = ReadGuideSettingsSource(path);
        for (auto it = entry.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            names.insert(m.captured(1), m.captured(2));
        }
        for (auto it = flagRead.globalMatch(text); it.hasNext();)
            read.insert(it.next().captured(1));
    }
    QSet<QString> wanted;
    for (const QString& id : read) {
        EXPECT_TRUE(names.contains(id)) << id.toStdString() << " is read as a flag but has no value name";
        wanted.insert(names.value(id));
    }
    for (const QString& name : names)
        if (name.startsWith(QStringLiteral("Enable")))
            wanted.insert(name);
    // The five commands of the model program's settings at least, and the deletion flag.
    for (const char* known : {"EnableModelDatabase", "EnableDataFilesImport", "EnableHSEAModelExport", "EnableQuillImport",
                              "EnableTrimOptimization", "DeleteAnyElement"})
        EXPECT_TRUE(wanted.contains(QLatin1String(known))) << known << " was not found in the sources";

    const QString guide = ReadGuideSettingsSource(SeaSourceDir() + QStringLiteral("/docs/user-guide.md"));
    ASSERT_FALSE(guide.isEmpty());
    for (const QString& name : wanted)
        EXPECT_TRUE(guide.contains(QLatin1Char('`') + name + QLatin1Char('`')))
            << "the user guide does not name the setting `" << name.toStdString() << "`";
}
