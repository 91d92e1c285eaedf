// A failure that an event's handler lets through ends that handling, not the program: the
// application object says it through the message service (once, and not at all when the user
// was told already) and the event loop goes on.
#include "framework/ui/CZoApplication.h"

#include "framework/CZoCommandGuard.h"
#include "framework/CZoMessageSink.h"

#include "automation/COleException.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

/// The messages said while it lives.
class Said {
public:
    Said() { m_previous = CZoMessageSink::SetHandler([this](const QString& text) { texts << text; }); }
    ~Said() { CZoMessageSink::SetHandler(m_previous); }
    Said(const Said&) = delete;
    Said& operator=(const Said&) = delete;
    QStringList texts;

private:
    CZoMessageSink::Handler m_previous;
};

/// An object whose handling of its event fails.
class Failing : public QObject {
public:
    explicit Failing(std::function<void()> fail) : m_fail(std::move(fail)) {}
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        m_fail();
        return true;
    }

private:
    std::function<void()> m_fail;
};

/// Posts the failing event and runs the event loop until an event posted after it was handled.
bool RunFromTheEventLoop(const std::function<void()>& fail)
{
    Failing failing(fail);
    QEventLoop loop;
    bool after = false;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            after = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return after;
}

TEST(ApplicationGuardTest, AFailureInAnEventIsSaidAndTheLoopGoesOn)
{
    ASSERT_NE(qobject_cast<CZoApplication*>(qApp), nullptr);
    struct Case {
        const char* name;
        std::function<void()> fail;
        QStringList said;
    };
    const QString head = QStringLiteral("The command could not be completed.\n");
    const Case cases[] = {
        {"told already", [] { throw CZoToldException(); }, {}},
        {"a model program's error",
         [] {
             COleDispatchException e(7, QStringLiteral("The document is locked."));
             e.m_strSource = QStringLiteral("Revo.Application");
             throw e;
         },
         {head + QStringLiteral("The document is locked. (Revo.Application)")}},
        {"a model program that ended", [] { throw COleException(HRESULT(0x80010108), QStringLiteral("The server ended.")); },
         {head + QStringLiteral("The server ended.")}},
        {"any other failure", [] { throw std::runtime_error("disk full"); }, {head + QStringLiteral("disk full")}},
        {"not even an exception", [] { throw 42; }, {QStringLiteral("The command could not be completed.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Said said;
        EXPECT_TRUE(RunFromTheEventLoop(c.fail)) << "the loop ended with the failure";
        EXPECT_EQ(said.texts, c.said);
    }
}

TEST(ApplicationGuardTest, ACommandRunThroughTheGuardEndsAloneAndSaysItOnce)
{
    const Said said;
    bool ranAfter = false;
    EXPECT_FALSE(CZoCommandGuard::Run([] { throw std::runtime_error("no model program"); }));
    EXPECT_TRUE(CZoCommandGuard::Run([&] { ranAfter = true; }));
    EXPECT_TRUE(ranAfter);
    EXPECT_EQ(said.texts, QStringList{QStringLiteral("The command could not be completed.\nno model program")});
}

} // namespace
