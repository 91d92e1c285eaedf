// Objects of deleted elements (a removed model project and everything in it, an input-power set
// replaced by an import) raise the documented error, whatever the allocator does with their
// memory: the server runs with AddressSanitizer's quarantine off, so the copies made afterwards
// take those addresses at once. One client holds the objects, another deletes and copies.
#include "RevoBusClients.h"

#include "automation/CDispatch.h"

#include "SeaRevoServer.h"
#include "SeaTestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace RevoBusClients;

struct StaleHeld {
    CDispatch object;
    QString name;
    long id = 0;
};

using RevoDeletedElementsServerTest = SeaRevoServer::Fixture;

/// Objects of `element` and of its descendants, depth first, until `limit` are held.
void StaleCollect(CDispatch element, std::vector<StaleHeld>& out, size_t limit)
{
    if (!element.GetIDispatch() || out.size() >= limit)
        return;
    out.push_back({element, element.GetString(QStringLiteral("Name")), element.GetLong(QStringLiteral("ID"))});
    const long children = element.GetLong(QStringLiteral("ChildCount"));
    for (long i = 0; i < children && out.size() < limit; ++i) {
        CDispParams at(1);
        at.SetLong(0, i);
        StaleCollect(element.GetDispatch(QStringLiteral("Child"), &at), out, limit);
    }
}

TEST_F(RevoDeletedElementsServerTest, ObjectsOfDeletedElementsRaiseAfterTheirMemoryIsTakenAgain)
{
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    ASSERT_TRUE(SeaRevoServer::CopySampleDocument(document));
    Client holder(QStringLiteral("stale-holder"));
    ASSERT_TRUE(holder.IsConnected());
    Server server;
    QString error;
    ASSERT_TRUE(server.Start(QStringLiteral(REVO_PROGRAM), holder, QString(), "quarantine_size_mb=0", &error))
        << qPrintable(error);
    CDispatch app = holder.Object(server.Service(), QStringLiteral("/Application"));
    CDispParams open(1);
    open.SetString(0, document);
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    const long models = doc.GetLong(QStringLiteral("ModelProjectCount"));
    ASSERT_GE(models, 2);

    // The holder's objects: an input-power set of the base model, and the second model project
    // with what lies in it.
    std::vector<StaleHeld> held;
    CDispParams oneWatt(2);
    oneWatt.SetString(0, QStringLiteral("P1"));
    oneWatt.SetString(1, QStringLiteral("Engine bay"));
    CDispatch set = doc.CallDispatch(QStringLiteral("Add1WInputPowerData"), &oneWatt);
    ASSERT_TRUE(set.GetIDispatch());
    held.push_back({set, set.GetString(QStringLiteral("Name")), set.GetLong(QStringLiteral("ID"))});
    CDispParams second(1);
    second.SetLong(0, 1);
    CDispatch model = doc.GetDispatch(QStringLiteral("ModelProject"), &second);
    StaleCollect(model, held, 400);
    for (const char* member : {"ASEAData", "HSEAData", "ModelData", "TrimDatabase"}) {
        CDispatch data = model.GetDispatch(QLatin1String(member));
        if (data.GetIDispatch())
            held.push_back({data, data.GetString(QStringLiteral("Name")), data.GetLong(QStringLiteral("ID"))});
    }
    ASSERT_GT(held.size(), 50u);

    // Another client replaces the set by an import of that name, removes the model project and
    // copies the base model project a few times.
    const QString powers = m_dir.filePath(QStringLiteral("P1.txt"));
    ASSERT_TRUE(QFile::copy(SeaSourceDir() + QStringLiteral("/examples/sample-car-input.txt"), powers));
    Client changer(QStringLiteral("stale-changer"));
    CDispatch changerDoc = changer.Object(server.Service(), QStringLiteral("/Application")).GetDispatch(QStringLiteral("ProjectFile"));
    CDispParams import(2);
    import.SetString(0, powers);
    import.SetLong(1, 0);
    EXPECT_EQ(changerDoc.CallString(QStringLiteral("ImportInputPowerFile"), &import), QStringLiteral("P1"));
    changerDoc.InvokeMethodByName(QStringLiteral("RemoveModelProject"), &second);
    for (int i = 0; i < 3; ++i) {
        CDispParams copy(3);
        copy.SetLong(0, 0);
        copy.SetString(1, QStringLiteral("Copy %1").arg(i));
        copy.SetBool(2, false);
        EXPECT_TRUE(changerDoc.CallDispatch(QStringLiteral("CopyModelProject"), &copy).GetIDispatch());
    }

    // Every old object raises code 4; none answers as the element that took its memory.
    QStringList answered;
    for (StaleHeld& h : held) {
        QString text;
        QString now;
        const int code = RaisedCode([&] { now = h.object.GetString(QStringLiteral("Name")); }, &text);
        if (code == 0)
            answered << QStringLiteral("\"%1\" (ID %2) answers as \"%3\" (ID %4)")
                            .arg(h.name)
                            .arg(h.id)
                            .arg(now)
                            .arg(h.object.GetLong(QStringLiteral("ID")));
        else
            EXPECT_EQ(code, 4) << qPrintable(h.name) << ": " << qPrintable(text);
    }
    EXPECT_TRUE(answered.isEmpty()) << answered.size() << " of " << held.size() << " old objects answer:\n"
                                    << qPrintable(answered.mid(0, 10).join(QLatin1Char('\n')));

    // The server lives on and ends cleanly with its creator.
    EXPECT_EQ(doc.GetLong(QStringLiteral("ModelProjectCount")), models + 2);
    app.InvokeMethodByName(QStringLiteral("CloseWindows"));
    ASSERT_TRUE(server.Process().WaitForExit(120000));
    EXPECT_EQ(server.Process().ExitSignal(), 0);
    EXPECT_EQ(server.Process().ExitCode(), 0);
}

} // namespace
