// Waiting for a bus name by the bus's owner-change signal: a name claimed while the wait runs,
// one claimed before it began, a claimer that will never come, the deadline, and names
// that cannot be waited on. The claims come from a second connection of this
// process, as a started server's would from its own. (The binary's application object lives in
// DispatchTest.cpp.)
#include "automation/CBusNameWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// A second connection to the session bus that claims names, as another process would.
struct Claimer {
    explicit Claimer(const QString& tag)
        : name(QStringLiteral("sea-bus-name-wait-") + tag)
        , conn(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~Claimer() { QDBusConnection::disconnectFromBus(name); }
    bool Claim(const QString& busName) { return conn.registerService(busName); }
    QString name;
    QDBusConnection conn;
};

QString Unique(const char* what)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("com.vornhalworks.BusNameWaitTest.%1.p%2x%3")
        .arg(QLatin1String(what))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

} // namespace

TEST(BusNameWaitTest, AClaimDuringTheWaitIsSeenWithOneQuestion)
{
    Claimer claimer(QStringLiteral("later"));
    ASSERT_TRUE(claimer.conn.isConnected());
    const QString name = Unique("later");
    CBusNameWait wait(name);
    // The claim comes well after the wait has asked its one question, so only the signal can
    // tell it; a wait that asked again would show in the count.
    std::atomic<bool> claimed{false};
    std::thread late([&] {
        std::this_thread::sleep_for(300ms);
        claimed = claimer.Claim(name);
    });
    QString owner;
    const auto outcome = wait.Wait(Clock::now() + 60s, [] { return true; }, &owner);
    late.join();
    ASSERT_TRUE(claimed.load());
    EXPECT_EQ(outcome, CBusNameWait::Outcome::Owned);
    EXPECT_EQ(owner, claimer.conn.baseService());
    EXPECT_EQ(wait.BusQuestions(), 1);
}

TEST(BusNameWaitTest, ANameOwnedBeforeTheWaitIsFoundAtOnce)
{
    Claimer claimer(QStringLiteral("before"));
    const QString name = Unique("before");
    ASSERT_TRUE(claimer.Claim(name));
    CBusNameWait wait(name);
    QString owner;
    // No time to wait at all: the answer to its one question already holds the owner.
    EXPECT_EQ(wait.Wait(Clock::now(), nullptr, &owner), CBusNameWait::Outcome::Owned);
    EXPECT_EQ(owner, claimer.conn.baseService());
    EXPECT_EQ(wait.BusQuestions(), 1);
}

TEST(BusNameWaitTest, AClaimerThatEndsOrNeverComesEndsTheWait)
{
    const QString name = Unique("never");
    {
        CBusNameWait wait(name);
        int asked = 0;
        QString owner = QStringLiteral("untouched");
        // The claimer is found gone at the third look.
        EXPECT_EQ(wait.Wait(Clock::now() + 60s, [&] { return ++asked < 3; }, &owner, 5ms),
                  CBusNameWait::Outcome::Gone);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(owner, QStringLiteral("untouched"));
    }
    {
        CBusNameWait wait(name);
        QString owner;
        EXPECT_EQ(wait.Wait(Clock::now() + 100ms, [] { return true; }, &owner), CBusNameWait::Outcome::TimedOut);
        EXPECT_TRUE(owner.isEmpty());
    }
    // A name released again later does not count as owned by the wait that follows.
    Claimer claimer(QStringLiteral("released"));
    ASSERT_TRUE(claimer.Claim(name));
    ASSERT_TRUE(claimer.conn.unregisterService(name));
    CBusNameWait wait(name);
    EXPECT_EQ(wait.Wait(Clock::now() + 50ms, nullptr, nullptr), CBusNameWait::Outcome::TimedOut);
}

TEST(BusNameWaitTest, NamesThatCannotBeWaitedOnAreRefused)
{
    const struct {
        const char* why;
        QString name;
    } names[] = {
        {"empty", QString()},
        {"a unique name never changes owner", QStringLiteral(":1.42")},
        {"one element", QStringLiteral("vornhalworks")},
        {"an empty element", QStringLiteral("com..vornhalworks")},
        {"an element starting with a digit", QStringLiteral("com.9vornhal")},
        {"a space", QStringLiteral("com.vornhal works")},
        {"a non-ASCII letter", QStringLiteral("com.vorn\u00e4hal")},
        {"longer than 255", QStringLiteral("com.") + QString(260, QLatin1Char('a'))},
    };
    for (const auto& c : names) {
        CBusNameWait wait(c.name);
        QString owner = QStringLiteral("untouched");
        EXPECT_EQ(wait.Wait(Clock::now() + 60s, [] { return true; }, &owner), CBusNameWait::Outcome::Refused) << c.why;
        EXPECT_EQ(owner, QStringLiteral("untouched")) << c.why;
        EXPECT_EQ(wait.BusQuestions(), 0) << c.why;
    }
}
