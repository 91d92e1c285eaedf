// The latest-version check against a fake server: outcomes -1/0/1, the request it makes, the
// messages of the menu flow, the start-up rules, and line 2 accepted only as an https page on
// the configured host.
#include "shell/CRevoVersionCheck.h"
#include "shell/RevoAppStringIds.h"

#include "model/IRevoUserInteraction.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Drives CRevoVersionCheck without network or windows. The fake server returns a prepared body and
// records each request, while the fake user interface records each message and gives a prepared
// reply. Pages to be opened go to a callback that collects them in a vector, so a test can compare
// what was asked, shown and opened. A CRevoVersionCheck is built from the server, a host and the
// program's own version key, and the tests change the server's fields between calls to steer the
// next outcome.
class FakeServer : public IRevoVersionFetcher {
public:
    // The request is recorded before the answer is decided, so a failed fetch still counts in
    // requests. On failure the body is left untouched.
    bool Fetch(const QUrl& url, const QString& agent, QByteArray* body) override
    {
        requests.push_back(url);
        agents.push_back(agent);
        if (!answer)
            return false;
        *body = file;
        return true;
    }
    bool answer = true;
    QByteArray file;
    std::vector<QUrl> requests;
    QStringList agents;
};

// Stands in for the user: the text and flags of a message go into two parallel lists, and the
// caller gets the prepared reply.
class VersionUi : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        messages << text;
        // The parameter hides the member of the same name, so this-> is needed to reach the
        // vector.
        this->flags.push_back(flags);
        return reply;
    }
    QStringList messages;
    std::vector<unsigned> flags;
    // Yes by default, so a newer version leads on to opening a page unless a test sets another
    // reply.
    int reply = kIdYes;
};

const QString kHost = QStringLiteral("updates.example.org");
// Its build number, 15000, is what the replies below are set around: 15001 is newer, 14000 older.
const QString kOwn = QStringLiteral("2103B15000"); // 2.10.3 build 15000

TEST(RevoVersionCheckTest, BuildNumberOf)
{
    // The number is read after the B; without a B the whole text counts, as 123 shows. A tail that
    // is no number, or an empty text, gives 0.
    EXPECT_EQ(CRevoVersionCheck::BuildNumberOf(QStringLiteral("410B7890")), 7890);
    EXPECT_EQ(CRevoVersionCheck::BuildNumberOf(QStringLiteral("2103B15")), 15);
    EXPECT_EQ(CRevoVersionCheck::BuildNumberOf(QStringLiteral("123")), 123);
    EXPECT_EQ(CRevoVersionCheck::BuildNumberOf(QStringLiteral("410Bx")), 0);
    EXPECT_EQ(CRevoVersionCheck::BuildNumberOf(QString()), 0);
}

TEST(RevoVersionCheckTest, OutcomesAndRequest)
{
    struct Case {
        const char* file;
        bool answer;
        int expected;
    } cases[] = {
        {"2103B15001\r\nhttps://updates.example.org/dl.html\r\n", true, 1},
        {"2103B15000\nhttps://updates.example.org/dl.html\n", true, 0}, // same build
        {"2103B14000\n", true, 0},                                       // older
        {"\nhttps://updates.example.org/dl.html\n", true, -1},           // empty line 1
        {"", true, -1},
        {"2103B15001\n", false, -1},                                     // no answer
    };
    for (const Case& c : cases) {
        FakeServer server;
        server.file = c.file;
        server.answer = c.answer;
        CRevoVersionCheck check(server, kHost, kOwn);
        // Fixes the seconds part of the query, so the whole address can be compared: 7 gives
        // "?7&MENU".
        check.SetSeconds(7);
        // Starts non-empty so that the -1 rows prove the page is cleared on failure and not merely
        // left alone.
        QString page = QStringLiteral("stale");
        EXPECT_EQ(check.CheckLatestVersion(CRevoVersionCheck::kVersionPath, CRevoVersionCheck::kModeMenu, &page),
                  c.expected)
            << c.file;
        // One fetch per check even when there is no answer: a failure is not retried. The assert
        // also guards the index below.
        ASSERT_EQ(server.requests.size(), 1u);
        EXPECT_EQ(server.requests[0].toString(),
                  QStringLiteral("https://updates.example.org/software/revo4.txt?7&MENU"));
        // value(0) gives an empty string if no agent was recorded, so a miss fails the comparison
        // instead of reading out of range.
        EXPECT_EQ(server.agents.value(0), QStringLiteral("GetZoLastVer"));
        if (c.expected == 1)
            EXPECT_EQ(page, QStringLiteral("https://updates.example.org/dl.html"));
        // For outcome 0 the page is not checked, so this test sets no rule for its content there.
        if (c.expected == -1)
            EXPECT_TRUE(page.isEmpty());
    }
}

// What a server may send as line 2: only an https page on the configured host is ever opened.
TEST(RevoVersionCheckTest, Line2IsOpenedOnlyWhenHttpsOnTheConfiguredHost)
{
    struct Case {
        const char* line2;
        bool accepted;
    } cases[] = {
        {"https://updates.example.org/software/Revo4.html", true},
        {"HTTPS://UPDATES.example.org/x", true},
        {"http://updates.example.org/software/Revo4.html", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"https://evil.example.com/software/Revo4.html", false},
        {"https://updates.example.org.evil.com/", false},
        {"https://user@updates.example.org/", false},
        {"https://updates.example.org:8443/", false},
        {"https://updates.example.org/a b", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        FakeServer server;
        server.file = QByteArray("2103B99999\n") + c.line2 + "\n";
        CRevoVersionCheck check(server, kHost, kOwn);
        VersionUi ui;
        std::vector<QUrl> opened;
        check.CheckFromMenu(ui, [&](const QUrl& url) { opened.push_back(url); });
        ASSERT_EQ(opened.size(), 1u) << c.line2;
        const QString expected = c.accepted ? QString::fromLatin1(c.line2)
                                            : QStringLiteral("https://updates.example.org/software/Revo4.html");
        // Compared as QUrl, which lowercases scheme and host, so the upper-case row matches
        // however its address was passed on.
        EXPECT_EQ(opened[0], QUrl(expected)) << c.line2;
    }
}

TEST(RevoVersionCheckTest, MenuFlowMessages)
{
    FakeServer server;
    CRevoVersionCheck check(server, kHost, kOwn);
    std::vector<QUrl> opened;
    // Shared by all the flows below, so the list also shows whether an earlier one opened a page.
    const auto open = [&](const QUrl& url) { opened.push_back(url); };

    server.file = "2103B15000\n";
    VersionUi upToDate;
    check.CheckFromMenu(upToDate, open);
    EXPECT_EQ(upToDate.messages, QStringList{RevoAppText(RevoAppStr::MsgUpToDate)});

    server.file = "\n";
    VersionUi failed;
    check.CheckFromMenu(failed, open);
    EXPECT_EQ(failed.messages, QStringList{RevoAppText(RevoAppStr::MsgCheckFailed)});

    server.file = "2103B15001\nhttps://updates.example.org/new.html\n";
    VersionUi no;
    // Answering No must end the flow after the question, with no page opened.
    no.reply = IRevoUserInteraction::kIdNo;
    check.CheckFromMenu(no, open);
    EXPECT_EQ(no.messages, QStringList{RevoAppText(RevoAppStr::AskOpenDownloadPage)});
    // The mask keeps the low four bits, which are compared with the yes/no button set; higher flag
    // bits may vary.
    EXPECT_EQ(no.flags.at(0) & 0xF, IRevoUserInteraction::kYesNo);
    EXPECT_TRUE(opened.empty());

    // No server configured: the menu says the check failed and nothing is requested.
    FakeServer unused;
    CRevoVersionCheck off(unused, QString(), kOwn);
    VersionUi offUi;
    off.CheckFromMenu(offUi, open);
    EXPECT_EQ(offUi.messages, QStringList{RevoAppText(RevoAppStr::MsgCheckFailed)});
    EXPECT_TRUE(unused.requests.empty());
}

// The return value tells whether a check was made, not whether a newer version was found: it is
// true for an up-to-date reply and for a failed fetch too.
TEST(RevoVersionCheckTest, StartUpCheckRunsOnlyForAUserWithTheSettingOn)
{
    FakeServer server;
    server.file = "2103B15000\n";
    VersionUi ui;
    std::vector<QUrl> opened;
    const auto open = [&](const QUrl& url) { opened.push_back(url); };

    CRevoVersionCheck check(server, kHost, kOwn);
    EXPECT_FALSE(check.CheckAtStart(false, true, ui, open)); // started by a client
    EXPECT_FALSE(check.CheckAtStart(true, false, ui, open)); // AutoCheckLastVer 0
    // Both refusals come before any fetch; the request count further down relies on starting from
    // zero here.
    EXPECT_TRUE(server.requests.empty());

    FakeServer unused;
    CRevoVersionCheck off(unused, QString(), kOwn);
    EXPECT_FALSE(off.CheckAtStart(true, true, ui, open));    // no server configured
    EXPECT_TRUE(unused.requests.empty());

    // Up to date or failed: silent.
    EXPECT_TRUE(check.CheckAtStart(true, true, ui, open));
    server.answer = false;
    EXPECT_TRUE(check.CheckAtStart(true, true, ui, open));
    EXPECT_TRUE(ui.messages.isEmpty());
    // Exactly the up-to-date and the failed check; the refused starts added none.
    ASSERT_EQ(server.requests.size(), 2u);
    // Only the ending is compared because the seconds are not fixed in this test.
    EXPECT_TRUE(server.requests[0].query().endsWith(QStringLiteral("&AUTO")));

    // Newer: the question, and on Yes line 2 (a hostile one falls back to the built-in page).
    server.answer = true;
    server.file = "2103B15001\nfile:///bin/sh\n";
    EXPECT_TRUE(check.CheckAtStart(true, true, ui, open));
    // The same ui served the silent checks, so a single entry means only this newer reply raised a
    // message.
    EXPECT_EQ(ui.messages, QStringList{RevoAppText(RevoAppStr::AskOpenDownloadPage)});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://updates.example.org/software/Revo4.html")));
}

TEST(RevoVersionCheckTest, HostSettingMustBeAPlainHost)
{
    FakeServer server;
    // A scheme, path, user, query or blank each makes the setting count as not configured.
    for (const char* bad : {"http://x.org", "x.org/path", "user@x.org", "x.org?q", " "}) {
        CRevoVersionCheck check(server, QString::fromLatin1(bad), kOwn);
        EXPECT_FALSE(check.IsConfigured()) << bad;
    }
    // A port is allowed, and then becomes part of the match: the same host without :8443 is
    // refused below.
    CRevoVersionCheck withPort(server, QStringLiteral("localhost:8443"), kOwn);
    ASSERT_TRUE(withPort.IsConfigured());
    EXPECT_EQ(withPort.VersionFileUrl(CRevoVersionCheck::kVersionPath, CRevoVersionCheck::kModeAuto, 59).toString(),
              QStringLiteral("https://localhost:8443/software/revo4.txt?59&AUTO"));
    EXPECT_TRUE(withPort.IsAcceptedDownloadAddress(QStringLiteral("https://localhost:8443/p")));
    EXPECT_FALSE(withPort.IsAcceptedDownloadAddress(QStringLiteral("https://localhost/p")));
    // Needs no instance; the history is the download page with the fragment "his" added.
    EXPECT_EQ(CRevoVersionCheck::VersionHistoryUrl(QStringLiteral("https://x.org/software/Revo4.html")).toString(),
              QStringLiteral("https://x.org/software/Revo4.html#his"));
}

} // namespace
