// Version texts of the program file as the module helpers give them, and the date conversion of
// the project history.
#include "shell/CModuleInfo.h"
#include "framework/CVerRes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <limits>

TEST(VersionTextTest, FileProductAndCompactTextsOfARegisteredModule)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("revo"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    CVerRes::RegisterModule(program, ProgramVersionBlock::Make(2, 10, 3, 15, QStringLiteral("Revo"), QStringLiteral("(c) V")));
    CVerRes res;
    ASSERT_TRUE(res.Load(program));
    EXPECT_EQ(res.GetFileVersionText(), QStringLiteral("2.10.3 build(15)"));
    EXPECT_EQ(res.GetBuildKey(), QStringLiteral("2103B15"));
    EXPECT_EQ(res.GetProductVersionText(), QStringLiteral("2.10.3"));
    EXPECT_EQ(res.GetFileDescription(), QStringLiteral("Revo"));
    EXPECT_EQ(res.GetLegalCopyright(), QStringLiteral("(c) V"));

    const CModuleInfo module(program);
    EXPECT_EQ(module.GetFileName(), QStringLiteral("revo"));
    EXPECT_EQ(module.GetFileVersion(), QStringLiteral("2.10.3 build(15)"));
    EXPECT_EQ(module.GetProductVersion(), QStringLiteral("2.10.3"));
    EXPECT_EQ(module.GetVersionStamp(), QStringLiteral("Revo 2103B15"));
    EXPECT_NEAR(double(module.GetFileTime()), double(QDateTime::currentSecsSinceEpoch()), 120.0);

    // A product version other than the file version keeps its own words, without the build.
    ProgramVersionBlock other = ProgramVersionBlock::Make(4, 1, 0, 7890);
    other.productVersionMS = (5u << 16) | 2u;
    other.productVersionLS = (7u << 16) | 99u;
    CVerRes::RegisterModule(program, other);
    ASSERT_TRUE(res.Load(program));
    EXPECT_EQ(res.GetBuildKey(), QStringLiteral("410B7890"));
    EXPECT_EQ(res.GetProductVersionText(), QStringLiteral("5.2.7"));
    CVerRes::UnregisterModule(program);
}

TEST(VersionTextTest, AModuleWithoutVersionOrFileGivesEmptyTexts)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("plain"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    CVerRes res;
    EXPECT_FALSE(res.Load(program));
    EXPECT_TRUE(res.GetFileVersionText().isEmpty());
    EXPECT_TRUE(res.GetProductVersionText().isEmpty());
    EXPECT_TRUE(res.GetFileDescription().isEmpty());

    const CModuleInfo plain(program);
    EXPECT_TRUE(plain.GetFileVersion().isEmpty());
    EXPECT_TRUE(plain.GetProductVersion().isEmpty());
    EXPECT_TRUE(plain.GetVersionStamp().isEmpty());
    EXPECT_GT(plain.GetFileTime(), 0);

    const CModuleInfo missing(dir.filePath(QStringLiteral("gone")));
    EXPECT_EQ(missing.GetFileTime(), 0);
    EXPECT_EQ(missing.GetFileName(), QStringLiteral("gone"));

    // The running program is found without being named.
    EXPECT_FALSE(CModuleInfo().GetModulePath().isEmpty());
}

TEST(VersionTextTest, DateToCalendarTimeTakesLocalTime)
{
    // 2 January 1970 12:00 local time is day 25570.5 of the automation calendar.
    std::tm tm{};
    tm.tm_year = 70;
    tm.tm_mon = 0;
    tm.tm_mday = 2;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    EXPECT_EQ(DateToCalendarTime(25570.5), int64_t(std::mktime(&tm)));

    std::tm later{};
    later.tm_year = 124;
    later.tm_mon = 1;
    later.tm_mday = 29;
    later.tm_hour = 6;
    later.tm_min = 30;
    later.tm_sec = 15;
    later.tm_isdst = -1;
    // 29 February 2024 06:30:15 = day 45351 + 23415 s.
    EXPECT_EQ(DateToCalendarTime(45351.0 + 23415.0 / 86400.0), int64_t(std::mktime(&later)));

    EXPECT_EQ(DateToCalendarTime(std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ(DateToCalendarTime(1e300), -1);

    // And back: the dates a history hands to clients read as the same seconds, before the
    // calendar's day 0 too.
    EXPECT_DOUBLE_EQ(CalendarTimeToDate(std::mktime(&tm)), 25570.5);
    for (double date : {45351.0 + 23415.0 / 86400.0, 0.25, -1.75, 2.0})
        EXPECT_NEAR(CalendarTimeToDate(DateToCalendarTime(date)), date, 1e-9) << date;
}
