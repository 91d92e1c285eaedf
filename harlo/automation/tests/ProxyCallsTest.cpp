// The model-program proxies' call sequences and array rules against a scripted stand-in that
// records what it receives, and the one failure every empty proxy shares.
#include "FakeSiblings.h"

#include "automation/COleException.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoSEAData.h"
#include "automation/CZoCOM_HSEAUserData.h"
#include "automation/CZoCOM_Leak.h"
#include "automation/CZoCOM_SEAModelData.h"
#include "automation/CZoCOM_Trim.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"
#include "automation/CZoCOM_Trims.h"

#include "element/CZoSubsystemTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kProxyRevo = QStringLiteral("Revo.Application");

// "app" plays a model project whose data sets are missing, "hsea" its hybrid data.
const QByteArray kProxyScript = R"js({"objects": {
    "app": {"ASEAData": null, "HSEAData": "@hsea", "TrimDatabase": null,
            "UpdateHSEAData": null, "ChildCount": 0, "Other": "@other"},
    "other": {},
    "hsea": {"GetTDlf": {"result": 0.0, "byArgs": {"Roof,4": 0.03}}, "SetClf": null,
             "SetTDlf": null, "SetClfArray": null, "SetTDlfArray": null, "TrimDatabase": null,
             "GetTDlfArray": {"result": null, "byArgs": {"Roof": [0.01, 0.02]}},
             "GetClfArray": {"result": null, "byArgs": {
                 "Row,B": [1.5, 2.5], "Empty,B": {"R8": []}, "Matrix,B": [[1.5, 2.5], [3.5, 4.5]],
                 "Ints,B": [1, 2], "Texts,B": ["a", "b"], "Scalar,B": 7.5}},
             "GetExpTDlfArray": {"result": null, "byArgs": {"Row": [0.5], "Matrix": [[0.5], [0.5]]}},
             "GetExpErArray": {"result": null, "byArgs": {"Row,B": [0.5], "Matrix,B": [[0.5], [0.5]]}}}
}})js";

class ProxyCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes googletest skip the test body, so without a bus the
        // proxies are never used.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        CDispatch::SetStartTimeout(60000);
        m_fakes.ServeClass(kProxyRevo);
        m_fakes.Script(kProxyRevo, kProxyScript);
        CDispatch app;
        ASSERT_TRUE(app.CreateDispatch(kProxyRevo));
        m_model.AttachDispatch(app);
        ASSERT_TRUE(m_model.GetHSEAData(&m_hsea));
        m_fakes.ClearLog(kProxyRevo);
    }
    QStringList Calls() const { return m_fakes.Calls(kProxyRevo); }

    CFakeSiblings m_fakes;
    CRevoModelProject m_model;
    CRevoHSEAData m_hsea;
};

TEST_F(ProxyCallsTest, CompositeMembersSendTheirCallsInOrder)
{
    struct Case {
        const char* label;
        std::function<void()> run;
        QStringList calls;
    } cases[] = {
        {"keep the total DLF",
         [&] { m_hsea.SetClfKeepTDlf(QStringLiteral("Roof"), QStringLiteral("Cabin"), 4, 0.002); },
         {"hsea.GetTDlf(BSTR:Roof,I4:4)", "hsea.SetClf(BSTR:Roof,BSTR:Cabin,I4:4,R8:0.002)",
          "hsea.SetTDlf(BSTR:Roof,I4:4,R8:0.03)"}},
        {"keep the total DLF over all bands",
         [&] {
             // The write-back must carry the spectrum read before the CLFs changed: Roof answers
             // [0.01, 0.02], and the same two values return in SetTDlfArray.
             EXPECT_TRUE(m_hsea.SetClfArrayKeepTDlf(QStringLiteral("Roof"), QStringLiteral("Cabin"),
                                                    {0.1, 0.2}));
         },
         {"hsea.GetTDlfArray(BSTR:Roof)", "hsea.SetClfArray(BSTR:Roof,BSTR:Cabin,R8[0.1,0.2])",
          "hsea.SetTDlfArray(BSTR:Roof,R8[0.01,0.02])"}},
        // Without the source's spectrum to restore, no CLF is changed.
        {"no total DLF to keep",
         [&] {
             // Door has no entry of its own in the script, so the read yields null, the member
             // returns false and the log ends after that one call.
             EXPECT_FALSE(m_hsea.SetClfArrayKeepTDlf(QStringLiteral("Door"), QStringLiteral("Cabin"),
                                                     {0.1, 0.2}));
         },
         {"hsea.GetTDlfArray(BSTR:Door)"}},
        {"update without reapplying", [&] { m_model.UpdateHSEAData(true, false); },
         {"app.UpdateHSEAData(BOOL:1)"}},
        {"update and reapply", [&] { m_model.UpdateHSEAData(false, true); },
         {"app.UpdateHSEAData(BOOL:0)", "app.ChildCount()"}},
    };
    for (const Case& c : cases) {
        // The log accumulates over calls, so it is emptied for each case; the comparison then
        // covers number, order and arguments together.
        m_fakes.ClearLog(kProxyRevo);
        c.run();
        EXPECT_EQ(Calls(), c.calls) << c.label;
    }
}

TEST_F(ProxyCallsTest, OnlyAOneDimensionalArrayOfDoublesIsRead)
{
    // Three values, more than a readable source delivers, so a reader that appended or overwrote
    // only the front would show. Row must leave exactly {1.5, 2.5}, and Empty must succeed with no
    // values at all.
    const QList<double> untouched{9.0, 9.0, 9.0};
    struct Case {
        const char* source;
        bool ok;
        QList<double> values;
    } cases[] = {
        {"Row", true, {1.5, 2.5}},
        {"Empty", true, {}},
        {"Matrix", false, untouched},
        {"Ints", false, untouched},
        {"Texts", false, untouched},
        {"Scalar", false, untouched},
        {"Nothing", false, untouched},
    };
    for (const Case& c : cases) {
        QList<double> values = untouched;
        // Source and "B" together form the script key, as in "Row,B". "Nothing" has no key and
        // gets the null default, which must fail like a wrong element type or dimension.
        EXPECT_EQ(m_hsea.GetClfArray(QLatin1String(c.source), QStringLiteral("B"), &values), c.ok)
            << c.source;
        EXPECT_EQ(values, c.values) << c.source;
    }
    // The other array readers follow the same rule.
    QList<double> values = untouched;
    EXPECT_TRUE(m_hsea.GetExpTDlfArray(QStringLiteral("Row"), &values));
    EXPECT_EQ(values, QList<double>{0.5});
    // One reset serves the three failing reads below; a write by one of them would show in the
    // comparison after them.
    values = untouched;
    EXPECT_FALSE(m_hsea.GetExpTDlfArray(QStringLiteral("Matrix"), &values));
    EXPECT_FALSE(m_hsea.GetExpErArray(QStringLiteral("Matrix"), QStringLiteral("B"), &values));
    EXPECT_FALSE(m_hsea.GetTDlfArray(QStringLiteral("Door"), &values));
    EXPECT_EQ(values, untouched);
    EXPECT_TRUE(m_hsea.GetExpErArray(QStringLiteral("Row"), QStringLiteral("B"), &values));
    EXPECT_EQ(values, QList<double>{0.5});
}

TEST_F(ProxyCallsTest, DataSetsAreEmptiedOnNoObjectWhileTheTrimDatabaseIsKept)
{
    // Each proxy first holds some object, so that keeping and emptying tell apart.
    const auto held = [&](CZoCOMObject& proxy) {
        // "Other" answers with an object that has no members, which is enough for the proxy to
        // count as attached.
        proxy.AttachDispatch(m_model.GetDispatch().GetDispatch(QStringLiteral("Other")));
        return proxy.HasDispatch();
    };
    CRevoASEAData asea;
    ASSERT_TRUE(held(asea));
    EXPECT_FALSE(m_model.GetASEAData(&asea));
    EXPECT_FALSE(asea.HasDispatch());

    CZoCOM_TrimDB db;
    ASSERT_TRUE(held(db));
    EXPECT_FALSE(m_model.GetTrimDatabase(&db));
    EXPECT_TRUE(db.HasDispatch());

    CRevoASEAData seaData; // the analytical data's own trim database keeps its proxy too
    seaData.AttachDispatch(m_hsea.GetDispatch());
    // The script's hsea object also answers null for TrimDatabase, and db still holds the object
    // attached above, so a reader that emptied it would be noticed.
    EXPECT_FALSE(seaData.GetTrimDatabase(&db));
    EXPECT_TRUE(db.HasDispatch());
}

// Returns the exception's code and copies its description to text. Without an exception it returns
// 0 and leaves text alone; exceptions of other types pass through to googletest, which fails the
// test.
int NullDispatchCode(const std::function<void()>& call, QString* text)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        *text = e.m_strDescription;
        return e.m_wCode;
    }
    return 0;
}

TEST(EmptyProxyTest, EveryMemberOfAnEmptyProxyRaisesNullDispatch)
{
    CRevoModelProject model;
    CRevoSEAData sea;
    CZoCOM_TrimDB db;
    CZoCOM_Trims trims;
    CZoCOM_TrimFace face;
    CZoCOM_Trim trim;
    CZoCOM_TrimLayer layer;
    CZoCOM_Leak leak;
    CZoCOM_HSEAModelData hybrid;
    CZoCOM_HSEAUserData user;
    CZoSubsystemTable table;
    QString s;
    // The lambdas capture by reference, so proxies passed as arguments are empty too. Two cases
    // pass a null pointer as well: the missing object must be reported before that argument
    // matters.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"model project trim database", [&] { model.GetTrimDatabase(&db); }},
        {"keep total DLF", [&] { sea.SetClfKeepTDlf("A", "B", 0, 1.0); }},
        {"trims", [&] { db.GetTrims("Roof", &trims); }},
        {"parts group list", [&] { db.GetPartsGroupPlateList(0, &table); }},
        {"find face", [&] { trims.FindTrimFace("Cabin"); }},
        {"delete leaks", [&] { trims.DeleteAllLeaks(); }},
        {"face flag", [&] { face.SetModifiedFlag(true); }},
        {"layer with null proxy", [&] { trim.GetLayer(0, nullptr); }},
        {"insertion loss", [&] { trim.GetIL(0); }},
        {"type fields", [&] { layer.GetTypeFields(&s, &s, &s, &s, &s, &s); }},
        {"type tokens", [&] { layer.GetTypeTokens(&s, &s, &s, &s, &s); }},
        {"leak area", [&] { leak.GetArea(); }},
        {"environment", [&] { hybrid.SetEnvironment(1); }},
        {"max CLFs", [&] { hybrid.UpdateMaxClfs(); }},
        {"add CLF", [&] { user.AddClfData("A", "B", nullptr); }},
    };
    for (const auto& [label, call] : cases) {
        // Fresh for each case, so a call that raises nothing leaves it empty and fails both
        // expectations instead of passing on the previous case's text.
        QString text;
        EXPECT_EQ(NullDispatchCode(call, &text), 2) << label;
        EXPECT_EQ(text, QStringLiteral("ZO_COM:Null Dispatch")) << label;
    }
    // The failed plate list read must not have put entries into the caller's table.
    EXPECT_EQ(table.GetCount(), 0);
}

} // namespace
