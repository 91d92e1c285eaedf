/*
 * Checks the text, file and message helpers of CGfxUtil through its static calls. Most tests run a
 * table of inputs and print the failing input with the assertion; the name tests also undo their
 * change, so that adding and removing a mark, or mirroring twice, must give the first name back.
 * The locale, the warning handler and the string resolver are state shared by the whole process,
 * so the tests that change them set them back before they end. Copying is checked here for its
 * failures only.
 */
#include "gfx/CGfxUtil.h"

#include "archive/CArchive.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>

namespace {

TEST(GfxUtilWaveMarks, ClassifyAndStrip)
{
    struct Case {
        const char* name;
        int flag1;
        int flag0;
        const char* stripped;
        const char* mark;
    };
    // The marks -E, -S, -F and a bare trailing "-" stand for types 0, 1, 2 and 3. The second
    // argument matters for the bare "-" alone: "Cabin-" is 3 with flag 1 but 2 with flag 0. Only
    // the last mark counts and only it is stripped, so "Door-L-F" becomes "Door-L" and "A--"
    // becomes "A-".
    const Case cases[] = {
        {"Door-E", 0, 0, "Door", "-E"},
        {"Door-S", 1, 1, "Door", "-S"},
        {"Door-F", 2, 2, "Door", "-F"},
        {"Cabin-", 3, 2, "Cabin", "-"},
        {"Door-L-F", 2, 2, "Door-L", "-F"},
        {"Cabin-R-", 3, 2, "Cabin-R", "-"},
        {"Door", -1, -1, "Door", ""},
        {"Door-L", -1, -1, "Door-L", ""},
        {"Door-f", -1, -1, "Door-f", ""}, // marks are upper case
        {"DoorF", -1, -1, "DoorF", ""},
        {"-F", -1, -1, "-F", ""}, // a mark alone is not a marked name
        {"-", -1, -1, "-", ""},
        {"", -1, -1, "", ""},
        {"A--", 3, 2, "A-", "-"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(CGfxUtil::GetWaveType(name, 1), c.flag1) << c.name;
        // Leaving the flag out must give the same answer as passing 1.
        EXPECT_EQ(CGfxUtil::GetWaveType(name), c.flag1) << c.name;
        EXPECT_EQ(CGfxUtil::GetWaveType(name, 0), c.flag0) << c.name;
        QString s = name;
        EXPECT_EQ(CGfxUtil::RemoveWaveSign(s), QString::fromUtf8(c.mark)) << c.name;
        EXPECT_EQ(s, QString::fromUtf8(c.stripped)) << c.name;
    }
}

TEST(GfxUtilWaveMarks, AddThenReadBack)
{
    // The name is changed in place, and removing the mark returns it, so each type has to survive
    // the way there and back.
    for (int type = 0; type <= 3; ++type) {
        QString name = QStringLiteral("Roof");
        ASSERT_TRUE(CGfxUtil::AddWaveSign(name, type));
        EXPECT_EQ(name, QStringLiteral("Roof") + CGfxUtil::GetWaveSign(type));
        EXPECT_EQ(CGfxUtil::GetWaveType(name, 1), type);
        EXPECT_EQ(CGfxUtil::RemoveWaveSign(name), CGfxUtil::GetWaveSign(type));
        EXPECT_EQ(name, QStringLiteral("Roof"));
    }
    QString cavity = QStringLiteral("Trunk");
    CGfxUtil::AddWaveSign(cavity, 3);
    EXPECT_EQ(cavity, QStringLiteral("Trunk-"));
    // A type outside 0 to 3 is refused, and the name must stay without a half-added mark.
    for (int bad : {-1, 4, 5, 99}) {
        QString name = QStringLiteral("Roof");
        EXPECT_FALSE(CGfxUtil::AddWaveSign(name, bad));
        EXPECT_EQ(name, QStringLiteral("Roof"));
    }
}

TEST(GfxUtilSides, LeftRightAndMirror)
{
    struct Case {
        const char* name;
        int side;
        bool mirrored;
        const char* partner;
    };
    // The side is read from the very end of the name, while mirroring also looks in front of a
    // wave mark. "Door-L-F" therefore has side -1 and still becomes "Door-R-F". A name without an
    // upper case -L or -R after some text is left as it is and gives false.
    const Case cases[] = {
        {"Door-L", 0, true, "Door-R"},
        {"Door-R", 1, true, "Door-L"},
        {"Front Door-L", 0, true, "Front Door-R"},
        {"Door-L-F", -1, true, "Door-R-F"},
        {"Door-R-E", -1, true, "Door-L-E"},
        {"Cabin-L-", -1, true, "Cabin-R-"},
        {"Roof", -1, false, "Roof"},
        {"Roof-F", -1, false, "Roof-F"},
        {"Door-l", -1, false, "Door-l"},
        {"DoorL", -1, false, "DoorL"},
        {"-L", -1, false, "-L"},
        {"", -1, false, ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(CGfxUtil::GetLeftRight(name), c.side) << c.name;
        QString s = name;
        EXPECT_EQ(CGfxUtil::GetSymmetricSubsystem(s), c.mirrored) << c.name;
        EXPECT_EQ(s, QString::fromUtf8(c.partner)) << c.name;
        // Mirroring twice gives the name back.
        CGfxUtil::GetSymmetricSubsystem(s);
        EXPECT_EQ(s, name) << c.name;
    }
}

TEST(GfxUtilFormats, NumbersAreLocaleFree)
{
    // A decimal comma locale must not leak into the texts.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by the next setlocale call, so it is copied
    // before the locale changes.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));

    struct Case {
        double v;
        int decimals;
        const char* sci;
        const char* gen;
    };
    // The general form writes fixed decimals, so 1.23456e-4 with two of them is "0.00", but a huge
    // value such as 2.5e20 changes to the exponent form. The number of decimals is held between 0
    // and 17: -3 acts as 0, and 40 gives the 17 decimals seen for one third.
    const Case cases[] = {
        {1.23456e-4, 2, "1.23e-04", "0.00"},
        {12.3456, 2, "1.23e+01", "12.35"},
        {-0.5, 1, "-5.0e-01", "-0.5"},
        {0.0, 3, "0.000e+00", "0.000"},
        {1234.5, 0, "1e+03", "1234"}, // ties go to even, as printf does
        {2.5e20, 2, "2.50e+20", "2.50e+20"},
        {1.0, -3, "1e+00", "1"},
        {1.0 / 3.0, 40, "3.33333333333333315e-01", "0.33333333333333331"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CGfxUtil::SciFormat(c.v, c.decimals), QString::fromLatin1(c.sci)) << c.v;
        EXPECT_EQ(CGfxUtil::GenFormat(c.v, c.decimals), QString::fromLatin1(c.gen)) << c.v;
    }
    EXPECT_EQ(CGfxUtil::SciFormat(std::nan(""), 2), "nan");
    EXPECT_EQ(CGfxUtil::GenFormat(-INFINITY, 2), "-inf");

    // Later tests in the same process would otherwise run with German settings. The checks above
    // are EXPECT and not ASSERT, so a failed one still reaches these lines.
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(QLocale::c());
}

TEST(GfxUtilFormats, FrequencyText)
{
    struct Case {
        double f;
        const char* text;
    };
    // At most three decimals are kept and trailing zeros dropped: 31.62278 becomes "31.623" and
    // 1000.0 stays "1000". A small negative value that rounds to zero loses its sign.
    const Case cases[] = {{125.0, "125"},  {31.5, "31.5"}, {1250.0, "1250"}, {12.5, "12.5"},
                          {1000.0, "1000"}, {0.0, "0"},     {31.62278, "31.623"}, {1.05, "1.05"},
                          {20000.0, "20000"}, {-0.0001, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(CGfxUtil::GetManipulatedFrequencyString(c.f), QString::fromLatin1(c.text)) << c.f;
}

TEST(GfxUtilFiles, FileExistAndInvalidCharacters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    {
        // The inner block closes the file before it is looked up.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_TRUE(CGfxUtil::FileExist(file));
    EXPECT_FALSE(CGfxUtil::FileExist(dir.path())); // a folder is not a file
    EXPECT_FALSE(CGfxUtil::FileExist(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(CGfxUtil::FileExist(QString()));

    // Only the colon, slash, star and question mark go; brackets, the space, the underscore and
    // the dot stay, so "Car: A/B*?" becomes "Car AB".
    EXPECT_EQ(CGfxUtil::RemoveInvalidCharacters(QStringLiteral("SystemDef[Car: A/B*?]_St.txt")),
              QStringLiteral("SystemDef[Car AB]_St.txt"));
    // Control characters such as tab and newline are dropped like the reserved ones, with nothing
    // put in their place.
    EXPECT_EQ(CGfxUtil::RemoveInvalidCharacters(QStringLiteral("a\\b\"c<d>e|f\tg\nh")), QStringLiteral("abcdefgh"));
    EXPECT_EQ(CGfxUtil::RemoveInvalidCharacters(QStringLiteral("Modèle-1 (L)")), QStringLiteral("Modèle-1 (L)"));
}

// A class whose load fails halfway, to see that a failed copy gives null and leaks nothing.
class CBrokenCopy : public CObject {
    DECLARE_SERIAL(CBrokenCopy)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // Storing succeeds, so the copy can only break on the way back.
            ar.WriteSchema(1);
        } else {
            // The schema is read first and matches, so the failure comes when the new object
            // already exists and has to be released.
            ar.ReadSchema(1, "CBrokenCopy");
            ar.Fail(QStringLiteral("cannot be read back"));
        }
    }
};
IMPLEMENT_SERIAL(CBrokenCopy, CObject)

TEST(GfxUtilDuplicate, NullAndFailuresGiveNull)
{
    EXPECT_EQ(CGfxUtil::DuplicateObject(nullptr), nullptr);
    CBrokenCopy broken;
    EXPECT_EQ(CGfxUtil::DuplicateObject(&broken), nullptr);
}

TEST(GfxUtilWarningBox, GoesThroughTheInstalledHandler)
{
    // Without a handler a plain warning is acknowledged and a question declined.
    CGfxUtil::SetWarningBoxHandler({});
    EXPECT_EQ(CGfxUtil::WarningBox(QStringLiteral("headless")), CGfxUtil::kIdOk);
    // The answer without a handler follows the button set: No for yes/no and Cancel for OK/Cancel.
    EXPECT_EQ(CGfxUtil::WarningBox(QStringLiteral("go on?"), CGfxUtil::kYesNo | CGfxUtil::kIconQuestion),
              CGfxUtil::kIdNo);
    EXPECT_EQ(CGfxUtil::WarningBox(QStringLiteral("overwrite?"), CGfxUtil::kOkCancel), CGfxUtil::kIdCancel);

    QString shown;
    unsigned shownFlags = 0;
    // The handler holds references to locals of this test, so it must be taken out before they go
    // out of scope.
    CGfxUtil::SetWarningBoxHandler([&](const QString& text, unsigned flags) {
        shown = text;
        shownFlags = flags;
        return CGfxUtil::kIdCancel;
    });
    EXPECT_EQ(CGfxUtil::WarningBox(QStringLiteral("Disk full"), CGfxUtil::kOkCancel), CGfxUtil::kIdCancel);
    EXPECT_EQ(shown, QStringLiteral("Disk full"));
    EXPECT_EQ(shownFlags, CGfxUtil::kOkCancel);

    // A message given by number shows as "#8073" while no resolver is installed, and carries the
    // warning icon flag by default.
    EXPECT_EQ(CGfxUtil::WarningBox(8073), CGfxUtil::kIdCancel);
    EXPECT_EQ(shown, QStringLiteral("#8073"));
    EXPECT_EQ(shownFlags, CGfxUtil::kIconWarning);
    CGfxUtil::SetStringResolver([](int id) { return QStringLiteral("text %1").arg(id); });
    CGfxUtil::WarningBox(8073);
    EXPECT_EQ(shown, QStringLiteral("text 8073"));

    // Empty functions bring back the behaviour without a handler or resolver, which other tests
    // may count on.
    CGfxUtil::SetStringResolver({});
    CGfxUtil::SetWarningBoxHandler({});
}

} // namespace
