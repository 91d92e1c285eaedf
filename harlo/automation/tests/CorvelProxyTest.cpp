// The SEA modelling sibling's model-project members and proxies against a scripted stand-in of
// the sibling: what each member sends, which answers count as success, and what the members
// do without a project or a model project.
#include "FakeSiblings.h"

#include "automation/COleException.h"
#include "automation/CZoCOM_HSEAProject.h"
#include "automation/CZoCOM_HSEAUserData.h"
#include "automation/CZoCOM_SEAModelData.h"
#include "framework/CHSEASysWrapper.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kCorvel = CHSEASysWrapper::kClassName;

const QByteArray kScript = R"js({"objects": {
    "app": {"ProjectFile": "@project", "Version": "4.2.0 (31)", "ProcessID": "$pid",
            "Quit": {"quit": true}},
    "project": {"Project": "@model", "AddUserDefineData": "@user", "ReplaceASEAModel": true,
                "Close": null},
    "model": {"Name": "Vehicle", "MainTargetSubsystem": "Cabin",
              "GetTargetSubsystemList": "@targets", "ASEAModelData": "@aseaList",
              "ExportData": {"result": null, "byArgs": {
                  "/x/true.dat,,true": true, "/x/false.dat,,true": false, "/x/one.dat,,true": 1,
                  "/x/text.dat,,true": "true"}},
              "ImportData": {"result": null, "byArgs": {"/x/h.dat,true": "@hdata",
                                                         "/x/one.dat,true": 1}},
              "FindOneName": {"result": null, "byArgs": {"Exp,1,true": "@user"}}},
    "targets": {"Count": 2, "Item": {"byArgs": {"0": "Cabin", "1": "Trunk"}}},
    "aseaList": {"Count": 1, "Item": {"byArgs": {"0": "@asea"}}},
    "asea": {"Name": "Base"},
    "user": {"AddClfData": {"result": null, "byArgs": {"Roof,Cabin": "@clf", "Door,Cabin": "@clf"}}},
    "clf": {},
    "hdata": {"UpdateMaxClfs": null, "Environment": 0}}})js";

// What a call threw, or code 0 and no text when it threw nothing, so expecting code 2 also catches
// a call that wrongly succeeds.
struct Failure {
    int code = 0;
    QString text;
};

// Catches this one exception type only; anything else goes on to the test framework and fails the
// test.
Failure FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        return {e.m_wCode, e.m_strDescription};
    }
    return {};
}

class CorvelProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal check, since without the bus the test body could only fail in less clear ways.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        CDispatch::SetStartTimeout(60000);
    }
    void Connect(const QByteArray& script)
    {
        m_fakes.Script(kCorvel, script);
        ASSERT_TRUE(m_corvel.Connect());
        m_fakes.ClearLog(kCorvel);
    }
    QStringList Calls() const { return m_fakes.Calls(kCorvel); }

    CFakeSiblings m_fakes;
    CHSEASysWrapper m_corvel;
};

TEST_F(CorvelProxyTest, ExportDataIsTrueOnlyForTheBooleanTrue)
{
    Connect(kScript);
    CZoCOM_SEAModelData asea;
    ASSERT_TRUE(m_corvel.GetASEAModelData(&asea));
    EXPECT_EQ(asea.GetDispatch().GetString(QStringLiteral("Name")), QStringLiteral("Base"));
    // One path for each kind of answer: boolean true, boolean false, the number 1, the text
    // "true", and null for the path the script does not list. The number and the text could be
    // converted to true, and must still count as failure.
    const std::pair<const char*, bool> cases[] = {
        {"/x/true.dat", true}, {"/x/false.dat", false}, {"/x/one.dat", false},
        {"/x/text.dat", false}, {"/x/none.dat", false}};
    for (const auto& [path, ok] : cases)
        EXPECT_EQ(m_corvel.ExportData(QLatin1String(path), asea, true), ok) << path;
    // Four calls come first: ASEAModelData, Count and Item to fetch the data set, then the read of
    // Name. With a shorter log, value(4) gives an empty string and the comparison fails without a
    // crash.
    EXPECT_EQ(Calls().value(4), QStringLiteral("model.ExportData(BSTR:/x/true.dat,OBJ:asea,BOOL:1)"));

    // An empty proxy has no object to send, so the call throws, even for the path that succeeded
    // above.
    const Failure empty = FailureOf([&] { m_corvel.ExportData("/x/true.dat", CZoCOM_SEAModelData(), true); });
    EXPECT_EQ(empty.code, 2);
    EXPECT_EQ(empty.text, QStringLiteral("ZO_COM:Null Dispatch"));
}

TEST_F(CorvelProxyTest, ImportDataFillsTheProxyOnlyWhenAnObjectComesBack)
{
    Connect(kScript);
    CZoCOM_HSEAModelData hybrid;
    // The number 1 and a null are both answers without an object, and the proxy must stay empty
    // after each.
    EXPECT_FALSE(m_corvel.ImportData(QStringLiteral("/x/one.dat"), &hybrid, true));
    EXPECT_FALSE(m_corvel.ImportData(QStringLiteral("/x/none.dat"), &hybrid, true));
    EXPECT_FALSE(hybrid.HasDispatch());
    ASSERT_TRUE(m_corvel.ImportData(QStringLiteral("/x/h.dat"), &hybrid, true));
    hybrid.UpdateMaxClfs();
    hybrid.SetEnvironment(3);
    EXPECT_EQ(hybrid.GetEnvironment(), 3);
    EXPECT_FALSE(m_corvel.ImportData(QStringLiteral("/x/one.dat"), &hybrid, true));
    EXPECT_EQ(hybrid.GetEnvironment(), 3); // a failed import keeps the proxy
    // The last Environment read still goes to hdata, which shows that the proxy kept the object of
    // the earlier import. I2 shows the value going out as a short.
    EXPECT_EQ(Calls(), (QStringList{"model.ImportData(BSTR:/x/one.dat,BOOL:1)",
                                    "model.ImportData(BSTR:/x/none.dat,BOOL:1)",
                                    "model.ImportData(BSTR:/x/h.dat,BOOL:1)", "hdata.UpdateMaxClfs()",
                                    "hdata.Environment()=I2:3", "hdata.Environment()",
                                    "model.ImportData(BSTR:/x/one.dat,BOOL:1)", "hdata.Environment()"}));
}

TEST_F(CorvelProxyTest, UserDefinedClfsAreFoundOrCreatedThenFilled)
{
    Connect(kScript);
    CZoCOM_HSEAUserData user;
    EXPECT_FALSE(m_corvel.FindOneName(QStringLiteral("Missing"), 1, true, &user));
    EXPECT_FALSE(user.HasDispatch());
    ASSERT_TRUE(m_corvel.FindOneName(QStringLiteral("Exp"), 1, true, &user));
    // The proxy already holds an object here. Finding and creating both lead to the script's user
    // object, so the calls below reach the same one either way.
    ASSERT_TRUE(m_corvel.AddUserDefineData(QStringLiteral("Exp"), 2, &user));
    user.AddClfData(QStringLiteral("Roof"), QStringLiteral("Cabin"), nullptr); // the call is made
    // A plain data proxy is enough as the target, as AddClfData asks only for the base class.
    CZoCOM_Data clf;
    user.AddClfData(QStringLiteral("Door"), QStringLiteral("Cabin"), &clf);
    EXPECT_TRUE(clf.HasDispatch());
    // The script lists no Hood, so null comes back and the error must come even with a null clf.
    // The log below still holds the Hood call, as the request goes out before the check.
    const Failure none = FailureOf([&] { user.AddClfData("Hood", "Cabin", nullptr); });
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.text, QStringLiteral("HSEA_COM:AddClfFunc"));
    // The widths are part of what is checked: FindOneName sends its number as I4,
    // AddUserDefineData as I2.
    EXPECT_EQ(Calls(), (QStringList{"model.FindOneName(BSTR:Missing,I4:1,BOOL:1)",
                                    "model.FindOneName(BSTR:Exp,I4:1,BOOL:1)",
                                    "project.AddUserDefineData(BSTR:Exp,I2:2)",
                                    "user.AddClfData(BSTR:Roof,BSTR:Cabin)",
                                    "user.AddClfData(BSTR:Door,BSTR:Cabin)",
                                    "user.AddClfData(BSTR:Hood,BSTR:Cabin)"}));
}

TEST_F(CorvelProxyTest, ProjectAndModelProjectMembersSendTheirForms)
{
    Connect(kScript);
    // Begins with an old entry, so the comparison below fails if names are appended and not
    // replaced.
    QStringList targets{"stale"};
    EXPECT_EQ(m_corvel.GetMainTargetSubsystem(), QStringLiteral("Cabin"));
    EXPECT_EQ(m_corvel.GetTargetSubsystemList(&targets), 2);
    EXPECT_EQ(targets, (QStringList{"Cabin", "Trunk"}));
    CZoCOM_HSEAProject element;
    ASSERT_TRUE(m_corvel.GetProject(&element));
    // Vehicle is the Name of the script's model object, so the proxy was filled with the object
    // behind Project.
    EXPECT_EQ(element.GetName(), QStringLiteral("Vehicle"));
    // Compared by object path, as these are two ways to the same remote object. The log has one
    // Project call for this line, so one of the two answers from what the wrapper already holds.
    EXPECT_EQ(m_corvel.GetModelProjectDispatch().ObjectPath(), m_corvel.GetModelProject().ObjectPath());
    EXPECT_TRUE(m_corvel.ReplaceASEAModel(QStringLiteral("/x/a.cvm"), true, false));
    EXPECT_EQ(m_corvel.GetVersion(), QStringLiteral("4.2.0 (31)"));
    // A null proxy gives false and sends nothing: the log ends with the Version read before it.
    EXPECT_FALSE(m_corvel.GetProject(nullptr));
    EXPECT_EQ(Calls(), (QStringList{"model.MainTargetSubsystem()", "model.GetTargetSubsystemList()",
                                    "targets.Count()", "targets.Item(I4:0)", "targets.Item(I4:1)",
                                    "project.Project()", "model.Name()", "project.Project()",
                                    "project.ReplaceASEAModel(BSTR:/x/a.cvm,BOOL:1,BOOL:0)",
                                    "app.Version()"}));
}

TEST_F(CorvelProxyTest, WithoutAProjectModelMembersGiveEmptyResultsAndProjectMembersFail)
{
    // A null ProjectFile lets the wrapper connect but leaves it without a project.
    Connect(R"js({"objects": {"app": {"ProjectFile": null, "Version": "4.2.0 (31)"}}})js");
    ASSERT_FALSE(m_corvel.HasProject());
    QStringList targets{"stale"};
    CZoCOM_SEAModelData data;
    EXPECT_EQ(m_corvel.GetTargetSubsystemList(&targets), 0);
    EXPECT_TRUE(targets.isEmpty());
    EXPECT_EQ(m_corvel.GetMainTargetSubsystem(), QString());
    EXPECT_FALSE(m_corvel.GetASEAModelData(&data));
    // The data proxy is still empty too, but the missing project decides first: the result is
    // false and not the Null Dispatch error that ExportData gives when a project is there.
    EXPECT_FALSE(m_corvel.ExportData(QStringLiteral("/x/a.dat"), data, true));
    EXPECT_FALSE(m_corvel.ImportData(QStringLiteral("/x/a.dat"), &data, true));
    EXPECT_FALSE(m_corvel.FindOneName(QStringLiteral("Exp"), 1, true, &data));
    // These members need the project itself and throw, while the model members above answer with
    // false, 0 or an empty value. The label tells which member failed inside the shared loop.
    const std::pair<const char*, std::function<void()>> projectMembers[] = {
        {"GetProject", [&] { m_corvel.GetProject(&data); }},
        {"GetModelProjectDispatch", [&] { m_corvel.GetModelProjectDispatch(); }},
        {"AddUserDefineData", [&] { m_corvel.AddUserDefineData("Exp", 2, &data); }},
        {"ReplaceASEAModel", [&] { m_corvel.ReplaceASEAModel("/x/a.cvm", true, true); }}};
    for (const auto& [label, call] : projectMembers) {
        const Failure f = FailureOf(call);
        EXPECT_EQ(f.code, 2) << label;
        EXPECT_EQ(f.text, QStringLiteral("ZO_COM:Project not available")) << label;
    }
    EXPECT_TRUE(Calls().isEmpty()) << qPrintable(Calls().join(QLatin1Char(' ')));

    m_corvel.Quit();
    // Code 1 here, against code 2 for a missing project, keeps a closed application apart from one
    // without a project.
    EXPECT_EQ(FailureOf([&] { m_corvel.GetVersion(); }).code, 1);
}

TEST_F(CorvelProxyTest, AProjectWithoutItsModelProjectFailsTheModelMembers)
{
    // The state in between: the project is there, but its Project member is null.
    Connect(R"js({"objects": {"app": {"ProjectFile": "@project"}, "project": {"Project": null}}})js");
    ASSERT_TRUE(m_corvel.HasProject());
    QStringList targets{"stale"};
    // Left without an object on purpose or not, it must not matter: ExportData is expected to
    // report the model project, so that check comes before the data set is used.
    CZoCOM_SEAModelData data;
    // The same members that gave empty results without a project must throw here, with a text that
    // names the model project.
    const std::pair<const char*, std::function<void()>> modelMembers[] = {
        {"GetMainTargetSubsystem", [&] { m_corvel.GetMainTargetSubsystem(); }},
        {"GetTargetSubsystemList", [&] { m_corvel.GetTargetSubsystemList(&targets); }},
        {"GetASEAModelData", [&] { m_corvel.GetASEAModelData(&data); }},
        {"ExportData", [&] { m_corvel.ExportData("/x/a.dat", data, true); }},
        {"ImportData", [&] { m_corvel.ImportData("/x/a.dat", &data, true); }},
        {"FindOneName", [&] { m_corvel.FindOneName("Exp", 1, true, &data); }}};
    for (const auto& [label, call] : modelMembers) {
        const Failure f = FailureOf(call);
        EXPECT_EQ(f.code, 2) << label;
        EXPECT_EQ(f.text, QStringLiteral("HSEA_COM:Model Project not available")) << label;
    }
    // The list is emptied before the throw, so a caller that catches the error does not go on with
    // old names.
    EXPECT_TRUE(targets.isEmpty());
}

TEST_F(CorvelProxyTest, MissingOrEmptyListsOfTheModelProject)
{
    // Two different gaps: the target list is null, while the data set list is there but has a
    // Count of 0.
    Connect(R"js({"objects": {"app": {"ProjectFile": "@project"}, "project": {"Project": "@model"},
        "model": {"GetTargetSubsystemList": null, "ASEAModelData": "@empty"},
        "empty": {"Count": 0}, "other": {}}})js");
    QStringList targets{"stale"};
    // A list that does not come back is an error naming the member, not a count of 0.
    const Failure f = FailureOf([&] { m_corvel.GetTargetSubsystemList(&targets); });
    EXPECT_EQ(f.code, 2);
    EXPECT_EQ(f.text, QStringLiteral("HSEASys_COM:GetTargetSubsystemList"));
    EXPECT_TRUE(targets.isEmpty());

    CZoCOM_SEAModelData data;
    // Given a known object first, so that an overwrite by the failed lookup would show in its
    // path.
    data.AttachDispatch(m_corvel.GetModelProject());
    EXPECT_FALSE(m_corvel.GetASEAModelData(&data));
    EXPECT_EQ(data.GetDispatch().ObjectPath(), m_corvel.GetModelProject().ObjectPath()); // untouched
    // No Item call follows the Count of 0, so an empty list is never asked for its first entry.
    EXPECT_EQ(Calls(), (QStringList{"model.GetTargetSubsystemList()", "model.ASEAModelData()",
                                    "empty.Count()"}));
}

} // namespace
