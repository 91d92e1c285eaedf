// The shipped samples must open the same in every clone: no file under examples/ may keep a path
// of the machine that made it.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

QString ExamplesFolder() { return QStringLiteral(SEA_TEST_SOURCE_DIR "/examples"); }

/// The absolute paths in a file's bytes (text or archive): Unix roots, and drive letters with a
/// folder (a bare "T:/" is also a run of archive bytes).
QStringList AbsolutePathsIn(const QByteArray& bytes)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:^|[^A-Za-z0-9_.])((?:/(?:home|root|tmp|work|usr|var|mnt|opt|srv|media)/|[A-Za-z]:[\\/][\w .-]+[\\/])[ -~]{0,60}))"));
    QStringList found;
    // Latin-1 keeps every byte one character, so an archive's binary fields cannot hide a path.
    const QString text = QString::fromLatin1(bytes);
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

TEST(SampleFiles, PatternFindsUnixAndDrivePathsButNotRelativeOnes)
{
    struct Case {
        const char* bytes;
        int paths;
    };
    const Case cases[] = {
        {"\x28/work/wt/numbers/examples/sample-car.ntf", 1},
        {"model=/home/ann/car.ntf;", 1},
        {"C:\\Models\\car.ntf", 1},
        {"sample-car.ntf", 0},
        {"jolt/Jolt_BASE.revo", 0},
        {"0.8/1.2 mm; Steel 0.8/", 0},
        {"https://example.org/tmp/x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsolutePathsIn(QByteArray(c.bytes)).size(), c.paths) << c.bytes;
}

TEST(SampleFiles, NoFileUnderExamplesKeepsAnAbsolutePath)
{
    QDirIterator it(ExamplesFolder(), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // This file's own cases are paths on purpose.
        if (path.endsWith(QStringLiteral("/SampleFilesTest.cpp")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QStringList paths = AbsolutePathsIn(file.readAll());
        EXPECT_TRUE(paths.isEmpty()) << qPrintable(path) << ": " << qPrintable(paths.join(QStringLiteral(", ")));
        ++files;
    }
    // The sample car's and the flat-sample rig's documents at least.
    EXPECT_GE(files, 10);
}

} // namespace
