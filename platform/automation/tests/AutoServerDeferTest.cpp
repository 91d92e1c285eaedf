// A release or a client's leaving that reaches the server while a member runs (a long member lets
// other messages in) waits for that member: the object it works on stays whole until it returns,
// and goes right after. In-process, no bus needed.
#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"
#include "automation/CAutoServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

/// An object whose member lets its own client's references go while it runs.
class CDeferProbe : public CAutoObject {
    DECLARE_AUTO_CLASS()
public:
    CDeferProbe()
    {
        SetClientOwned(true);
        ++s_live;
    }
    ~CDeferProbe() override { --s_live; }

    /// The client leaves (true) or releases the object (false) meanwhile; true when the object
    /// is still whole afterwards.
    bool LetGoWhileRunning(bool leave)
    {
        CAutoServer* server = Server();
        const QString client = server->CurrentClient();
        if (leave)
            server->DropClient(client);
        else
            server->Release(server->PathOf(this), client);
        return m_mark == 42 && s_live == 1;
    }

    static inline int s_live = 0;

private:
    int m_mark = 42;
};

const CAutoClass& CDeferProbe::AutoClass()
{
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("Test.DeferProbe"));
        c.WriteMethod(QStringLiteral("LetGoWhileRunning"), &CDeferProbe::LetGoWhileRunning);
        return c;
    }();
    return cls;
}

TEST(AutoServerDeferTest, ALeavingOrReleasingClientWaitsForTheRunningMember)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "sea_automation_tests";
        static char* argv[] = {arg0, nullptr};
        static QCoreApplication app(argc, argv);
    }
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "the client leaves" : "the client releases");
        CAutoServer server;
        auto* probe = new CDeferProbe;
        const QString path = server.Export(probe, QStringLiteral("c1"));
        ASSERT_EQ(CDeferProbe::s_live, 1);
        EXPECT_TRUE(server.Invoke(path, QStringLiteral("c1"), QStringLiteral("LetGoWhileRunning"), DISPATCH_METHOD, {leave})
                        .toBool());
        // Still there for the reply; gone once the server's queue has been handled.
        EXPECT_EQ(CDeferProbe::s_live, 1);
        EXPECT_FALSE(server.IsCallRunning());
        QCoreApplication::processEvents();
        EXPECT_EQ(CDeferProbe::s_live, 0);
        EXPECT_EQ(server.ObjectAt(path), nullptr);
    }
}

} // namespace
