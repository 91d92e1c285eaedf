// The shared version reader: texts of a registered program file and the version-text parsers.
#include "framework/CVerRes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the version reader from two sides. The first test registers a version block under a path,
// loads it back and compares the texts built from its numbers; the other two run tables of texts
// through the free parsing functions, which need no registered file. Registration goes through
// static functions and outlives a single reader, so the test that registers a path also removes
// it.
TEST(CVerRes, VersionTextsOfARegisteredFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harlo"));
    CVerRes res;
    EXPECT_FALSE(res.Load(path));
    EXPECT_FALSE(res.Load(QString()));
    EXPECT_TRUE(res.GetFileVersionText().isEmpty());
    EXPECT_TRUE(res.GetBuildKey().isEmpty());
    EXPECT_TRUE(res.GetProductVersionText().isEmpty());
    EXPECT_TRUE(res.GetFileDescription().isEmpty());

    // The four numbers appear again in each text: 2, 10, 3 and 15 give "2.10.3 build(15)", and the
    // build key joins them without dots as "2103B15".
    CVerRes::RegisterModule(path, ProgramVersionBlock::Make(2, 10, 3, 15, QStringLiteral("Harlo"), QStringLiteral("(c) VW")));
    // Found again under another spelling of the same path.
    ASSERT_TRUE(res.Load(dir.path() + QStringLiteral("/./harlo")));
    EXPECT_EQ(res.GetFileVersionText(), QStringLiteral("2.10.3 build(15)"));
    EXPECT_EQ(res.GetBuildKey(), QStringLiteral("2103B15"));
    EXPECT_EQ(res.GetProductVersionText(), QStringLiteral("2.10.3"));
    EXPECT_EQ(res.GetFileDescription(), QStringLiteral("Harlo"));
    EXPECT_EQ(res.GetLegalCopyright(), QStringLiteral("(c) VW"));
    CVerRes::UnregisterModule(path);
    // The reader still holds the block loaded above, so a failed load must also drop the old one;
    // IsLoaded() turning false shows that.
    EXPECT_FALSE(res.Load(path));
    EXPECT_FALSE(res.IsLoaded());
}

TEST(CVerRes, BuildNumbers)
{
    struct Case {
        const char* key;
        // The digits after the first B count, up to the next other character: "1B2B3" gives 2.
        // Without a B the text is read from its start.
        int build;
    } cases[] = {{"410B7890", 7890}, {"7890", 7890}, {"2103B15 latest", 15}, {"B", 0}, {"", 0},
                 {"1B2B3", 2}, {"xyz", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetBuildNumber(QString::fromLatin1(c.key)), c.build) << c.key;
}

TEST(CVerRes, ParseVersionStringTable)
{
    struct Case {
        const char* text;
        int major, minor, release, build;
    } cases[] = {
        {"2.21.14 build(15860)", 2, 21, 14, 15860},
        {"4.1.0 build(7569))", 4, 1, 0, 7569}, // closing parentheses removed from the end
        {"4.1 build(12)", 4, 1, 0, 12},         // a missing part reads 0
        {"4.1.2", 4, 1, 2, 0},                  // no build part
        {"", 0, 0, 0, 0},
        {"x.y.z build(abc)", 0, 0, 0, 0},       // unreadable parts read 0
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the parser writes all four outputs, even when the expected
        // value is 0.
        int a = -1, b = -1, r = -1, n = -1;
        ParseVersionString(QString::fromLatin1(c.text), a, b, r, n);
        EXPECT_EQ(a, c.major) << c.text;
        EXPECT_EQ(b, c.minor) << c.text;
        EXPECT_EQ(r, c.release) << c.text;
        EXPECT_EQ(n, c.build) << c.text;
        EXPECT_EQ(ParseBuildNumber(QString::fromLatin1(c.text)), c.build) << c.text;
    }
}
