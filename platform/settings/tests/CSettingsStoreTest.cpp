/*
 * Runs the settings store against a temporary folder, so the user's own settings stay untouched.
 * The fixture redirects the process-wide root before a test body and restores it afterwards;
 * stores and the shared-value functions called in between pick up that root when they are made.
 * The tests cover defaults, round trips through the file, hand-written bad text and a location
 * that cannot be written. Since the root is shared, two of these tests must not run at once in one
 * process.
 */
#include "settings/CSettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees a file left by another.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is written when
        // the folder could not be made.
        ASSERT_TRUE(m_dir.isValid());
        // The "config" folder does not exist yet, so a first write also has to create it.
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/config"));
    }
    void TearDown() override { CSettingsStore::SetRootPath(QString()); }

    /// Writes raw INI text, as a user or another version might have left it.
    void WriteIni(const QByteArray& text)
    {
        // QFile does not create missing folders. The file is closed when f goes out of scope, so a
        // store made after this call sees the whole text.
        QDir().mkpath(CSettingsStore::RootPath());
        QFile f(CSettingsStore::FilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Deletes the folder when the fixture is destroyed, which happens after TearDown.
    QTemporaryDir m_dir;
};

TEST_F(SettingsTest, SharedValuesDefaultAndPersist)
{
    EXPECT_EQ(GetLanguageOption(), 9);
    EXPECT_EQ(GetAutoCheckLastVer(), 1);
    SetLanguageOption(17);
    SetAutoCheckLastVer(0);
    EXPECT_EQ(GetLanguageOption(), 17);
    EXPECT_EQ(GetAutoCheckLastVer(), 0);
    EXPECT_TRUE(QFile::exists(CSettingsStore::FilePath()));
    EXPECT_TRUE(CSettingsStore::FilePath().startsWith(m_dir.path()));

    // A program's own key does not see the maker's values.
    CSettingsStore program(CSettingsStore::ProgramKey(QStringLiteral("Vornhal Works"), QStringLiteral("Revo")));
    EXPECT_EQ(program.KeyPath(), QStringLiteral("Software\\Vornhal Works\\Revo\\Settings"));
    EXPECT_FALSE(program.Contains(CSettingsStore::kLanguage));
    // The value -1 differs from the shared default 9 and the stored 17, so it can only have come
    // from the caller's argument.
    EXPECT_EQ(program.ReadInt(CSettingsStore::kLanguage, -1), -1);
}

TEST_F(SettingsTest, TypedValuesRoundTripThroughTheFile)
{
    {
        CSettingsStore s(QStringLiteral("Software\\Vornhal Works\\Revo\\Settings"));
        ASSERT_TRUE(s.IsOpen());
        EXPECT_TRUE(s.WriteInt(QStringLiteral("Min"), std::numeric_limits<int>::min()));
        EXPECT_TRUE(s.WriteInt(QStringLiteral("Max"), std::numeric_limits<int>::max()));
        EXPECT_TRUE(s.WriteDouble(QStringLiteral("Third"), 1.0 / 3.0));
        // This is the smallest positive double, where lost digits or rounding to zero would show.
        EXPECT_TRUE(s.WriteDouble(QStringLiteral("Tiny"), 4.9e-324));
        // Commas, semicolons, quotes and equals signs have a meaning in INI text, so they must be
        // escaped to survive.
        EXPECT_TRUE(s.WriteString(QStringLiteral("Text"), QStringLiteral("a, b; \"c\" = ü")));
        // The comma inside an element must not split it, and the empty middle element must keep
        // its place.
        EXPECT_TRUE(s.WriteStringList(QStringLiteral("List"), {QStringLiteral("x,y"), QString(), QStringLiteral("z")}));
        EXPECT_TRUE(s.WriteStringList(QStringLiteral("Empty"), {}));
        EXPECT_TRUE(s.WriteStringList(QStringLiteral("One"), {QStringLiteral("only")}));
        EXPECT_FALSE(s.WriteDouble(QStringLiteral("Bad"), std::nan("")));
        EXPECT_FALSE(s.WriteDouble(QStringLiteral("Bad"), INFINITY));
        // WriteDouble refuses before it touches the store, so no key is left behind.
        EXPECT_FALSE(s.Contains(QStringLiteral("Bad")));
    }
    // A fresh store reads the file again.
    CSettingsStore s(QStringLiteral("Software\\Vornhal Works\\Revo\\Settings"));
    EXPECT_EQ(s.ReadInt(QStringLiteral("Min")), std::numeric_limits<int>::min());
    EXPECT_EQ(s.ReadInt(QStringLiteral("Max")), std::numeric_limits<int>::max());
    EXPECT_EQ(s.ReadDouble(QStringLiteral("Third")), 1.0 / 3.0);
    EXPECT_EQ(s.ReadDouble(QStringLiteral("Tiny")), 4.9e-324);
    EXPECT_EQ(s.ReadString(QStringLiteral("Text")), QStringLiteral("a, b; \"c\" = ü"));
    EXPECT_EQ(s.ReadStringList(QStringLiteral("List")), (QStringList{QStringLiteral("x,y"), QString(), QStringLiteral("z")}));
    // The list was stored empty, so the default must not replace it.
    EXPECT_EQ(s.ReadStringList(QStringLiteral("Empty"), {QStringLiteral("default")}), QStringList());
    // A list of one is stored like plain text and has to come back as a list of one.
    EXPECT_EQ(s.ReadStringList(QStringLiteral("One")), QStringList{QStringLiteral("only")});
    EXPECT_EQ(s.ReadStringList(QStringLiteral("Absent"), {QStringLiteral("d")}), QStringList{QStringLiteral("d")});

    EXPECT_TRUE(s.Remove(QStringLiteral("Max")));
    EXPECT_FALSE(s.Contains(QStringLiteral("Max")));
    EXPECT_EQ(s.ReadInt(QStringLiteral("Max"), 5), 5);
}

TEST_F(SettingsTest, MalformedValuesReadAsTheDefault)
{
    // Hand-edited or foreign values: typed reads must never turn them into a number.
    WriteIni("[Software]\n"
             "Vornhal%20Works\\Language=seventeen\n"
             "Vornhal%20Works\\AutoCheckLastVer=99999999999\n"
             "Vornhal%20Works\\Half=0,5\n"
             "Vornhal%20Works\\NotANumber=nan\n"
             "Vornhal%20Works\\Inf=inf\n"
             "Vornhal%20Works\\Spaced= 42 \n"
             "Vornhal%20Works\\Trailing=42abc\n"
             "Vornhal%20Works\\Hex=0x10\n");
    CSettingsStore s(CSettingsStore::kMakerKey);
    EXPECT_EQ(GetLanguageOption(), 9);
    EXPECT_EQ(GetAutoCheckLastVer(), 1); // beyond int
    struct Case { const char* name; int intValue; double doubleValue; };
    // Here -1 stands for "the default was returned". "42abc" and "0x10" fail because the whole
    // text must be a decimal number, while the blanks around 42 are dropped.
    const Case cases[] = {
        {"Half", -1, -1.0},     // a decimal comma is not a number here
        {"NotANumber", -1, -1.0},
        {"Inf", -1, -1.0},
        {"Spaced", 42, 42.0},
        {"Trailing", -1, -1.0},
        {"Hex", -1, -1.0},
    };
    for (const Case& c : cases) {
        // Adds the case name to a failure message, since the checks below are the same for each
        // row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.ReadInt(QString::fromLatin1(c.name), -1), c.intValue);
        EXPECT_EQ(s.ReadDouble(QString::fromLatin1(c.name), -1.0), c.doubleValue);
    }
}

TEST_F(SettingsTest, UnwritableLocationReportsFailure)
{
    // The root is a plain file, so no settings file can be made below it.
    const QString blocker = m_dir.path() + QStringLiteral("/blocker");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Must precede the store, which takes its path at construction; TearDown undoes it.
    CSettingsStore::SetRootPath(blocker);
    CSettingsStore s(CSettingsStore::kMakerKey);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(s.WriteInt(CSettingsStore::kLanguage, 17));
    // A new store finds no value, so the refused 17 has left no trace.
    EXPECT_EQ(GetLanguageOption(), 9);
}

} // namespace
