// What a start does by its command line and settings, and the latest-version commands: the
// messages of the manual check, the silent start-up check, and the pages they open.
#include "HarloShellTestSupport.h"

#include "shell/CHarloStartupPlan.h"
#include "shell/CHarloUpdateCheck.h"
#include "shell/HarloAppStringIds.h"

#include "core/HarloLatestVersion.h"
#include "framework/CVerRes.h"

#include <QCoreApplication>

namespace {

// Each case gives a command line and the automation flag, file and start dialog it must lead to.
// The start dialog is expected only when there is neither an automation switch nor a file. A new
// switch or file rule needs its own row here.
TEST(StartupPlanTest, TheCommandLineDecidesWhatAStartDoes)
{
    struct Case {
        QStringList args;
        bool automation;
        QString file;
        bool startDialog;
    };
    // The rows fix how words are told apart. A leading slash does not make a switch by itself,
    // since "/data/car.hlo" is the file, while "/Automation" counts whatever its case. An option
    // such as "--screenshot=x.png" is passed over in the search for the file, and "/embedding"
    // keeps the file that follows it.
    const Case cases[] = {
        {{"harlo"}, false, QString(), true},
        {{"harlo", "/data/car.hlo"}, false, "/data/car.hlo", false},
        {{"harlo", "--screenshot=x.png", "car.hlo"}, false, "car.hlo", false},
        {{"harlo", "--automation"}, true, QString(), false},
        {{"harlo", "/Automation"}, true, QString(), false},
        {{"harlo", "/embedding", "car.hlo"}, true, QString(), false},
    };
    for (const Case& c : cases) {
        // The trace prints the joined arguments with a failure, as all rows share the same
        // expectations.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CHarloStartupPlan plan = CHarloStartupPlan::Make(c.args, 1, true);
        EXPECT_EQ(plan.automation, c.automation);
        EXPECT_EQ(plan.file, c.file);
        EXPECT_EQ(plan.showStartDialog, c.startDialog);
        // An automation start shows nothing, registers nothing and checks nothing.
        EXPECT_EQ(plan.showWindow, !c.automation);
        EXPECT_EQ(plan.createAppProxy, !c.automation);
        EXPECT_EQ(plan.checkSiblings, !c.automation);
        EXPECT_EQ(plan.runVersionCheck, !c.automation);
    }
    // The version check needs both further arguments to allow it: 0 in the second or false in the
    // third turns it off, even for a plain start that would otherwise run it.
    EXPECT_FALSE(CHarloStartupPlan::Make({"harlo"}, 0, true).runVersionCheck);
    EXPECT_FALSE(CHarloStartupPlan::Make({"harlo"}, 1, false).runVersionCheck);
    // The class name and the client are the text after the equals sign. The client keeps its
    // leading colon, so the value must not be cut at other punctuation.
    const CHarloStartupPlan served = CHarloStartupPlan::Make(
        {"harlo", "--automation", "--automation-class=Harlo2.Application", "--automation-client=:1.7"}, 1, true);
    EXPECT_EQ(served.className, QStringLiteral("Harlo2.Application"));
    EXPECT_EQ(served.client, QStringLiteral(":1.7"));
}

// Replaces the version download with a lambda, so a test chooses the published line and whether
// the server answers, then reads back the requests made and the pages opened.
class UpdateCheckTest : public HarloShellTest {
protected:
    void SetUp() override
    {
        HarloShellTest::SetUp();
        // Gives the test program version 2.0.0 with build 1000, the build that the published lines
        // in the tests are measured against.
        CVerRes::RegisterModule(QCoreApplication::applicationFilePath(), ProgramVersionBlock::Make(2, 0, 0, 1000));
        // The lambda captures this fixture, so it must not stay installed after the test. The
        // previous downloader is kept in m_old for TearDown to put back.
        m_old = SetVersionDownloader([this](const QString& host, const QString& path, const QString& mode, QString& line) {
            requests << QStringLiteral("%1 %2 %3").arg(host, path, mode);
            line = published;
            return answered;
        });
    }
    void TearDown() override
    {
        SetVersionDownloader(m_old);
        CVerRes::UnregisterModule(QCoreApplication::applicationFilePath());
        HarloShellTest::TearDown();
    }
    // Runs the manual check with an opener that only records the page, so no browser is started.
    int Check()
    {
        return CHarloUpdateCheck::RunUpdateCheck(QStringLiteral("vornhal.example"), CHarloUpdateCheck::kObjectPath,
                                                 CHarloUpdateCheck::PageUrl(QStringLiteral("vornhal.example")),
                                                 [this](const QUrl& url) { opened << url; });
    }

    QStringList requests;
    QList<QUrl> opened;
    QString published;
    bool answered = true;
    HarloVersionDownloader m_old;
};

// The result is 0 for no newer build, 1 for a newer one and -1 for a failed check, and each
// outcome gives exactly one message.
TEST_F(UpdateCheckTest, TheManualCheckTellsEachOutcome)
{
    struct Case {
        const char* line;
        bool answered;
        int result;
        int message;
    };
    // Build 1000 is installed, so 1000 and 999 are up to date and 1001 is newer. An empty line
    // fails although the server answered, and an unanswered request fails although the line names
    // a newer build.
    const Case cases[] = {
        {"200B1000", true, 0, HarloAppStr::MsgUpToDate},
        {"200B999", true, 0, HarloAppStr::MsgUpToDate},
        {"210B1001", true, 1, HarloAppStr::AskOpenDownloadPage},
        {"1001", true, 1, HarloAppStr::AskOpenDownloadPage}, // a line without "B" is the build
        {"", true, -1, HarloAppStr::MsgCheckFailed},
        {"210B1001", false, -1, HarloAppStr::MsgCheckFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_ui.messages.clear();
        published = QLatin1String(c.line);
        answered = c.answered;
        EXPECT_EQ(Check(), c.result);
        EXPECT_EQ(m_ui.messages, QStringList{HarloAppText(c.message)});
    }
    EXPECT_EQ(requests.front(), QStringLiteral("vornhal.example software/Harlo2.txt MENU"));
    EXPECT_TRUE(opened.isEmpty()) << "the question was answered No";

    // Only a Yes to the question opens the page, and it opens once.
    m_ui.answer = IHarloUserInteraction::Answer::Yes;
    published = QStringLiteral("210B2000");
    answered = true;
    EXPECT_EQ(Check(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://vornhal.example/software/Harlo2.html")));
}

// The return value tells whether a check was made, not whether it found anything: it is true both
// for an up-to-date build and for a server that does not answer.
TEST_F(UpdateCheckTest, TheStartUpCheckIsSilentUnlessANewerBuildExists)
{
    const QString host = QStringLiteral("vornhal.example");
    const QUrl page = CHarloUpdateCheck::PageUrl(host);
    const auto open = [this](const QUrl& url) { opened << url; };
    published = QStringLiteral("200B1000");
    EXPECT_TRUE(CHarloUpdateCheck::RunAutoUpdateCheck(true, host, CHarloUpdateCheck::kObjectPath, page, open));
    answered = false;
    EXPECT_TRUE(CHarloUpdateCheck::RunAutoUpdateCheck(true, host, CHarloUpdateCheck::kObjectPath, page, open));
    EXPECT_TRUE(m_ui.messages.isEmpty());
    EXPECT_EQ(requests.back(), QStringLiteral("vornhal.example software/Harlo2.txt AUTO"));

    answered = true;
    // The version part is still 200, so build 5000 against 1000 alone makes this newer.
    published = QStringLiteral("200B5000");
    CHarloUpdateCheck::RunAutoUpdateCheck(true, host, CHarloUpdateCheck::kObjectPath, page, open);
    EXPECT_EQ(m_ui.messages, QStringList{HarloAppText(HarloAppStr::AskOpenDownloadPage)});

    // No request from an automation start, with the setting off, or without a server.
    const int made = int(requests.size());
    EXPECT_FALSE(CHarloUpdateCheck::RunAutoUpdateCheck(false, host, CHarloUpdateCheck::kObjectPath, page, open));
    SetAutoCheckLastVer(0);
    EXPECT_FALSE(CHarloUpdateCheck::RunAutoUpdateCheck(true, host, CHarloUpdateCheck::kObjectPath, page, open));
    // The setting goes back on so that the next refusal can only come from the empty host.
    SetAutoCheckLastVer(1);
    EXPECT_FALSE(CHarloUpdateCheck::RunAutoUpdateCheck(true, QString(), CHarloUpdateCheck::kObjectPath, QUrl(), open));
    EXPECT_EQ(int(requests.size()), made);
}

// The history is the same page as the download, opened at its "#his" anchor, without a request for
// the version line.
TEST_F(UpdateCheckTest, TheHistoryIsThePagesHistorySection)
{
    CHarloUpdateCheck::ShowUpdateHistory(CHarloUpdateCheck::PageUrl(QStringLiteral("vornhal.example")),
                                         [this](const QUrl& url) { opened << url; });
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toString(), QStringLiteral("https://vornhal.example/software/Harlo2.html#his"));
}

} // namespace
