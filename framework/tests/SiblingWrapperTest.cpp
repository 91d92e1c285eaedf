// The sibling wrappers against scripted stand-ins of the siblings: which process a wrapper
// starts and ends (and which it must leave alone), and the members each slot sends.
#include "FakeSiblings.h"

#include "automation/COleException.h"
#include "framework/CBexWrapper.h"
#include "framework/CFennicWrapper.h"
#include "framework/CHSEASysWrapper.h"
#include "framework/CJoltWrapper.h"
#include "framework/CQuillWrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <csignal>

namespace {

// A wrapper that takes the running object instead of starting its own, as when the user
// already runs the sibling.
template <class W>
class CAttachedWrapper : public W {
public:
    // The this-> is needed because m_app belongs to a base that depends on W, where an unqualified
    // name would not be looked up. The sibling must already be running under this class name,
    // otherwise the caller has to treat the wrapper as not attached.
    bool AttachActive(const QString& className) { return this->m_app.GetActiveObject(className); }
};

// One row of the process tests. It holds factories rather than wrappers, so each test builds a
// fresh wrapper of its own and sees it only through CZoCOMWrapper.
struct SiblingCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and made of
    // letters and digits.
    const char* label;
    QString className;
    QString quitCall; // what the sibling receives when asked to end
    std::function<std::unique_ptr<CZoCOMWrapper>()> make;
    // Gives null when no running object could be taken.
    std::function<std::unique_ptr<CZoCOMWrapper>(const QString&)> attach;
};

// Folds the wrapper class into the two factories, so the rest of the process tests need no
// template. The lambdas capture nothing, W alone tells them what to build.
template <class W>
SiblingCase Case(const char* label, const QString& className, const char* quitCall)
{
    return {label, className, QString::fromLatin1(quitCall),
            [] { return std::make_unique<W>(); },
            [](const QString& cls) -> std::unique_ptr<CZoCOMWrapper> {
                // Kept under its derived type until the return, since AttachActive is not a member
                // of CZoCOMWrapper.
                auto w = std::make_unique<CAttachedWrapper<W>>();
                if (!w->AttachActive(cls))
                    return nullptr;
                return w;
            }};
}

// A row added here runs through every SiblingProcessTest. Quill is the one row whose quit request
// is CloseWindows instead of Quit.
std::vector<SiblingCase> AllSiblings()
{
    return {Case<CBexWrapper>("Bex", CBexWrapper::kClassName, "app.Quit()"),
            Case<CJoltWrapper>("Jolt", CJoltWrapper::kClassName, "app.Quit()"),
            Case<CHSEASysWrapper>("Corvel", CHSEASysWrapper::kClassName, "app.Quit()"),
            Case<CFennicWrapper>("Fennic", CFennicWrapper::kClassName, "app.Quit()"),
            Case<CQuillWrapper>("Quill", CQuillWrapper::kClassName, "app.CloseWindows()")};
}

const QByteArray kEndScript = R"js({"objects": {"app": {
    "Quit": {"quit": true}, "CloseWindows": {"quit": true},
    "GetProcessID": "$pid", "ProcessID": "$pid"}}})js";

// Gives the code of the dispatch exception the call throws, and 0 when it throws nothing. An
// exception of another type passes through and fails the test. In these tests 1 goes with a
// missing application and 2 with a missing project.
int Code(const std::function<void()>& call)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        return e.m_wCode;
    }
    return 0;
}

// Like Code, but for the description; a call that throws nothing gives a null QString, which
// cannot match an expected message.
QString Text(const std::function<void()>& call)
{
    try {
        call();
    } catch (const COleDispatchException& e) {
        return e.m_strDescription;
    }
    return QString();
}

class SiblingProcessTest : public ::testing::TestWithParam<SiblingCase> {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so a missing bus shows up as
        // this message and not as a row of failed connects.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        CDispatch::SetStartTimeout(60000);
    }
    // The quit wait is set through a static call and outlasts the test, so the short one a test
    // sets is replaced here. gtest calls TearDown even after a fatal failure in the body.
    void TearDown() override { CDispatch::SetQuitWait(10000); }
    CFakeSiblings m_fakes;
};

TEST_P(SiblingProcessTest, ConnectsOnceAndQuitEndsTheProcessItStarted)
{
    const SiblingCase& c = GetParam();
    m_fakes.Script(c.className, kEndScript);
    auto wrapper = c.make();
    ASSERT_TRUE(wrapper->Connect());
    // The second call must succeed on the connection already held; the start count below would be
    // 2 if it launched another process.
    ASSERT_TRUE(wrapper->Connect());
    EXPECT_EQ(m_fakes.Starts(c.className), 1);
    // value(0) gives 0 when no process was recorded, which the next check turns into a failure
    // before the pid is used.
    const pid_t pid = m_fakes.Pids(c.className).value(0);
    ASSERT_GT(pid, 0);

    wrapper->Quit();
    EXPECT_FALSE(wrapper->HasApplication());
    EXPECT_FALSE(wrapper->HasProject());
    // Looks for the one call instead of comparing the whole log, because connecting sends
    // different members for different siblings.
    EXPECT_TRUE(m_fakes.Calls(c.className).contains(c.quitCall));
    // The process ends on its own time after the request, so its end is polled for and not checked
    // at once.
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(pid); }));
}

TEST_P(SiblingProcessTest, ASiblingThatIgnoresQuitIsEndedAfterTheWait)
{
    const SiblingCase& c = GetParam();
    m_fakes.Script(c.className, R"js({"stayAfterQuit": true, "objects": {"app": {
        "Quit": {"quit": true}, "CloseWindows": {"quit": true}}}})js");
    // Shortened so that the test does not sit through the usual wait before the process is ended.
    CDispatch::SetQuitWait(300);
    auto wrapper = c.make();
    ASSERT_TRUE(wrapper->Connect());
    const pid_t pid = m_fakes.Pids(c.className).value(0);
    wrapper->Quit();
    // Shows that the sibling was asked first, even though the request did not end it.
    EXPECT_TRUE(m_fakes.Calls(c.className).contains(c.quitCall));
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(pid); }));
}

TEST_P(SiblingProcessTest, ACopyTheUserRunsIsOnlyLetGo)
{
    const SiblingCase& c = GetParam();
    m_fakes.Script(c.className, kEndScript);
    // Must come before the attach, which finds only an object that is already running.
    auto user = m_fakes.StartUserCopy(c.className);
    ASSERT_TRUE(user);
    {
        // The inner block destroys the wrapper before the checks below, so they cover its
        // destructor as well as Quit.
        auto wrapper = c.attach(c.className);
        ASSERT_TRUE(wrapper);
        ASSERT_TRUE(wrapper->HasApplication());
        wrapper->Quit();
        EXPECT_FALSE(wrapper->HasApplication());
    }
    EXPECT_FALSE(m_fakes.Calls(c.className).contains(c.quitCall));
    EXPECT_TRUE(user->IsRunning());
    EXPECT_TRUE(CFakeSiblings::NameOnBus(AutoWire::ActiveName(c.className)));
}

TEST_P(SiblingProcessTest, DestroyingTheWrapperSendsNoQuitButLeavesNoOrphan)
{
    const SiblingCase& c = GetParam();
    m_fakes.Script(c.className, kEndScript);
    auto wrapper = c.make();
    ASSERT_TRUE(wrapper->Connect());
    const pid_t pid = m_fakes.Pids(c.className).value(0);
    // Destruction without a Quit: the started process must still end, yet the log must show no
    // quit request.
    wrapper.reset();
    EXPECT_FALSE(m_fakes.Calls(c.className).contains(c.quitCall));
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(pid); }));
}

TEST_P(SiblingProcessTest, AFailedConnectLeavesTheWrapperUnconnected)
{
    const SiblingCase& c = GetParam();
    // Points the class at a program that does not exist. It has to be written before Connect,
    // which is what tries to start the program.
    CSettingsStore(CDispatch::kProgramsKey)
        .WriteString(c.className, m_fakes.Dir() + QStringLiteral("/no-such-program"));
    auto wrapper = c.make();
    EXPECT_FALSE(wrapper->Connect());
    EXPECT_FALSE(wrapper->HasApplication());
    EXPECT_EQ(Code([&] { wrapper->SetVisible(true); }), 1);
    EXPECT_EQ(Text([&] { wrapper->IsVisible(); }), QStringLiteral("ZO_COM:Application not available"));
    EXPECT_EQ(Code([&] { wrapper->OpenProjectFile(QStringLiteral("/tmp/x")); }), 1);
    EXPECT_EQ(Code([&] { wrapper->GetAppDispatch(); }), 1);
    // The project is reported as missing here even though there is no application either, while
    // GetAppDispatch above fails with code 1.
    EXPECT_EQ(Text([&] { wrapper->GetProjectDispatch(); }), QStringLiteral("ZO_COM:Project not available"));
    // GetProjectFile hands back an empty dispatch where GetProjectDispatch throws.
    EXPECT_FALSE(wrapper->GetProjectFile().GetIDispatch());
    wrapper->Quit(); // only clears
    EXPECT_EQ(m_fakes.Starts(c.className), 0);
}

// The label completes the name, as in Siblings/SiblingProcessTest.ACopyTheUserRunsIsOnlyLetGo/Bex.
// Five tests over five rows make 25 runs.
INSTANTIATE_TEST_SUITE_P(Siblings, SiblingProcessTest, ::testing::ValuesIn(AllSiblings()),
                         [](const auto& info) { return std::string(info.param.label); });

// For tests that compare a wrapper's whole call log, so an extra, missing or reordered call fails
// them. They leave the quit wait alone and need no TearDown.
class SiblingCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        CDispatch::SetStartTimeout(60000);
    }
    CFakeSiblings m_fakes;
};

TEST_F(SiblingCallTest, BexTakesItsProjectFromTheApplication)
{
    // ProjectFile starts as null and becomes the project object through the "set" of
    // OpenProjectFile, so the wrapper can only find a project by asking again after opening.
    m_fakes.Script(CBexWrapper::kClassName, R"js({"objects": {
        "app": {"ProjectFile": null, "Version": "2.1.0 (17)", "IsVisible": true,
                "SetVisible": null, "GetProcessID": 4711, "Quit": {"quit": true},
                "OpenProjectFile": {"result": true, "byArgs": {"/data/bad.bex": false},
                                    "set": {"app.ProjectFile": "@project"}}},
        "project": {"Save": true, "FilePathName": "/data/a.bex"}}})js");
    CBexWrapper bex;
    ASSERT_TRUE(bex.Connect());
    EXPECT_FALSE(bex.HasProject());
    EXPECT_FALSE(bex.Save()); // no project: nothing sent
    // Code 2, not 1: the application is there and only the project is missing.
    EXPECT_EQ(Code([&] { bex.GetProjectPath(); }), 2);
    // A refused open does not ask for the project again; in the log the next call after it is the
    // second open.
    EXPECT_FALSE(bex.OpenProjectFile(QStringLiteral("/data/bad.bex")));
    EXPECT_FALSE(bex.HasProject());
    EXPECT_TRUE(bex.OpenProjectFile(QStringLiteral("/data/a.bex")));
    EXPECT_TRUE(bex.Save());
    EXPECT_EQ(bex.GetProjectPath(), QStringLiteral("/data/a.bex"));
    {
        CDispatch project = bex.GetProjectFile(); // a reference of the caller's own
        EXPECT_EQ(project.GetString(QStringLiteral("FilePathName")), QStringLiteral("/data/a.bex"));
    }
    bex.SetVisible(true);
    EXPECT_TRUE(bex.IsVisible());
    EXPECT_EQ(bex.GetVersion(), QStringLiteral("2.1.0 (17)"));
    EXPECT_EQ(bex.GetProcessID(), 4711);
    bex.Quit();
    // app.ProjectFile() appears three times: from Connect, from the open that succeeded and from
    // GetProjectFile. The Save and GetProjectPath made without a project leave no entry.
    EXPECT_EQ(m_fakes.Calls(CBexWrapper::kClassName),
              (QStringList{"app.ProjectFile()", "app.OpenProjectFile(BSTR:/data/bad.bex)",
                           "app.OpenProjectFile(BSTR:/data/a.bex)", "app.ProjectFile()",
                           "project.Save()", "project.FilePathName()", "app.ProjectFile()",
                           "project.FilePathName()", "app.SetVisible(BOOL:1)", "app.IsVisible()",
                           "app.Version()", "app.GetProcessID()", "app.Quit()"}));
}

TEST_F(SiblingCallTest, JoltKeepsTheProjectAndItsInputDataGroup)
{
    m_fakes.Script(CJoltWrapper::kClassName, R"js({"objects": {
        "app": {"OpenProjectFile": {"result": true, "byArgs": {"/j/bad.jlt": false}},
                "Project": "@project", "Save": true, "ProjectFile": "/j/a.jlt",
                "ModuleFileName": "/opt/jolt/bin/jolt", "Quit": {"quit": true}},
        "project": {"InputDataGroup": "@inputs"},
        "inputs": {}}})js");
    CJoltWrapper jolt;
    ASSERT_TRUE(jolt.Connect());
    EXPECT_FALSE(jolt.HasProject()); // Jolt's connect takes no project
    EXPECT_TRUE(jolt.OpenProjectFile(QStringLiteral("/j/a.jlt")));
    EXPECT_TRUE(jolt.HasProject());
    // Fetched once while the project is opened; the getter sends nothing, so the log holds a
    // single project.InputDataGroup().
    EXPECT_TRUE(jolt.GetInputDataGroup().GetIDispatch());
    EXPECT_EQ(jolt.GetProjectFile().ObjectPath(), jolt.GetProjectDispatch().ObjectPath());
    // Jolt saves through the application, and its ProjectFile member is the path as text, whereas
    // Bex gets an object from the member of that name.
    EXPECT_TRUE(jolt.Save());
    EXPECT_EQ(jolt.GetProjectPath(), QStringLiteral("/j/a.jlt"));
    EXPECT_EQ(jolt.GetModuleFileName(), QStringLiteral("/opt/jolt/bin/jolt"));
    // A failed open also drops the project and input data group held from the earlier one.
    EXPECT_FALSE(jolt.OpenProjectFile(QStringLiteral("/j/bad.jlt")));
    EXPECT_FALSE(jolt.HasProject());
    EXPECT_FALSE(jolt.GetInputDataGroup().GetIDispatch());
    jolt.Quit();
    // After Quit the missing application is reported, code 1. Both calls fail before anything is
    // sent, so app.Quit() stays last in the log.
    EXPECT_EQ(Code([&] { jolt.Save(); }), 1);
    EXPECT_EQ(Code([&] { jolt.GetProjectPath(); }), 1);
    EXPECT_EQ(m_fakes.Calls(CJoltWrapper::kClassName),
              (QStringList{"app.OpenProjectFile(BSTR:/j/a.jlt)", "app.Project()",
                           "project.InputDataGroup()", "app.Save()", "app.ProjectFile()",
                           "app.ModuleFileName()", "app.OpenProjectFile(BSTR:/j/bad.jlt)",
                           "app.Quit()"}));
}

TEST_F(SiblingCallTest, JoltWithoutAProjectObjectFailsWithCode2)
{
    // The open reports success but the script has no Project member, so the wrapper has nothing to
    // hold and must throw instead of returning true.
    m_fakes.Script(CJoltWrapper::kClassName, R"js({"objects": {"app": {"OpenProjectFile": true}}})js");
    CJoltWrapper jolt;
    ASSERT_TRUE(jolt.Connect());
    EXPECT_EQ(Text([&] { jolt.OpenProjectFile(QStringLiteral("/j/a.jlt")); }),
              QStringLiteral("ZO_COM:Project not available"));
    jolt.Quit();
}

TEST_F(SiblingCallTest, CorvelHoldsTheModelProjectAndClosesOnlyWhenNotQuitting)
{
    m_fakes.Script(CHSEASysWrapper::kClassName, R"js({"objects": {
        "app": {"ProjectFile": "@project", "Visible": null, "IsVisible": false,
                "OpenProjectFile": {"result": "@project", "byArgs": {"/c/none.cvl": null}},
                "ProcessID": "$pid", "Quit": {"quit": true}},
        "project": {"Project": "@model", "Path": "/c/a.cvl", "Save": true, "Close": null},
        "model": {}}})js");
    CHSEASysWrapper corvel;
    ASSERT_TRUE(corvel.Connect());
    // Connect has already fetched both levels, app.ProjectFile() and then project.Project(), as
    // the first two log entries show.
    EXPECT_TRUE(corvel.HasProject());
    EXPECT_TRUE(corvel.HasModelProject());
    corvel.SetVisible(false);
    EXPECT_FALSE(corvel.IsVisible());
    EXPECT_EQ(corvel.GetProjectPath(), QStringLiteral("/c/a.cvl"));
    EXPECT_TRUE(corvel.Save());
    corvel.CloseProject();
    EXPECT_FALSE(corvel.HasProject());
    EXPECT_FALSE(corvel.HasModelProject());
    // The model project has its own message prefix, HSEA_COM instead of ZO_COM.
    EXPECT_EQ(Text([&] { corvel.GetModelProject(); }),
              QStringLiteral("HSEA_COM:Model Project not available"));
    // Corvel's open returns the project object itself, so null means failure, and a success needs
    // no further app.ProjectFile().
    EXPECT_FALSE(corvel.OpenProjectFile(QStringLiteral("/c/none.cvl")));
    EXPECT_TRUE(corvel.OpenProjectFile(QStringLiteral("/c/a.cvl")));
    EXPECT_TRUE(corvel.GetModelProject().GetIDispatch());
    // A project is open at this point, yet Quit sends no project.Close(); the one in the log comes
    // from CloseProject.
    corvel.Quit();
    EXPECT_EQ(m_fakes.Calls(CHSEASysWrapper::kClassName),
              (QStringList{"app.ProjectFile()", "project.Project()", "app.Visible(BOOL:0)",
                           "app.IsVisible()", "project.Path()", "project.Save()", "project.Close()",
                           "app.OpenProjectFile(BSTR:/c/none.cvl)",
                           "app.OpenProjectFile(BSTR:/c/a.cvl)", "project.Project()", "app.Quit()"}));
}

TEST_F(SiblingCallTest, FennicSendsItsProjectMembersWithTypedIndexes)
{
    // The byArgs keys are the arguments joined by commas: "0,2" answers GetInputPowerFilePath(0,
    // 2).
    m_fakes.Script(CFennicWrapper::kClassName, R"js({"objects": {
        "app": {"OpenProjectFile": true, "ProjectFile": "@project", "ProjectFilePath": "/f/a.fnc",
                "ClientHWnd": 0, "Quit": {"quit": true}},
        "project": {"TargetCavityName": "Cabin", "GetWorkingProcessId": 99,
                    "RevoProjectFilePath": {"byArgs": {"0": "/r/car.revo"}},
                    "RevoModelIndex": {"byArgs": {"0": 2}},
                    "RevoModelName": {"byArgs": {"0": "Base Model"}},
                    "InputPowerCount": {"byArgs": {"0": 3}},
                    "InputPowerFilePath": {"byArgs": {"0,2": "/r/in2.txt"}},
                    "InputPowerDataName": {"byArgs": {"0,2": "Engine"}},
                    "ExportProcessModel": true}}})js");
    CFennicWrapper fennic;
    ASSERT_TRUE(fennic.Connect());
    EXPECT_FALSE(fennic.IsVisible()); // a member the sibling lacks: false, silently
    // Fails with code 2 before sending, so the log starts with the open.
    EXPECT_EQ(Code([&] { fennic.ExportProcessModel(0); }), 2);
    ASSERT_TRUE(fennic.OpenProjectFile(QStringLiteral("/f/a.fnc")));
    EXPECT_EQ(fennic.GetProjectPath(), QStringLiteral("/f/a.fnc"));
    EXPECT_EQ(fennic.GetTargetCavityName(), QStringLiteral("Cabin"));
    EXPECT_EQ(fennic.GetRevoProjectFilePath(0), QStringLiteral("/r/car.revo"));
    EXPECT_EQ(fennic.GetRevoModelIndex(0), 2);
    EXPECT_EQ(fennic.GetRevoModelName(0), QStringLiteral("Base Model"));
    EXPECT_EQ(fennic.GetWorkingProcessId(), 99);
    EXPECT_EQ(fennic.GetInputPowerCount(0), 3);
    EXPECT_EQ(fennic.GetInputPowerFilePath(0, 2), QStringLiteral("/r/in2.txt"));
    EXPECT_EQ(fennic.GetInputPowerDataName(0, 2), QStringLiteral("Engine"));
    // An index of -1 is left out of the call, giving ExportProcessModel(), while 0 is a real index
    // and is sent as I4:0.
    EXPECT_TRUE(fennic.ExportProcessModel(-1));
    EXPECT_TRUE(fennic.ExportProcessModel(0));
    // A property put, logged with an equals sign and the unsigned type: app.ClientHWnd()=UI4:77.
    fennic.SetClientHWnd(77);
    fennic.Quit();
    EXPECT_EQ(m_fakes.Calls(CFennicWrapper::kClassName),
              (QStringList{"app.OpenProjectFile(BSTR:/f/a.fnc)", "app.ProjectFile()",
                           "app.ProjectFilePath()", "project.TargetCavityName()",
                           "project.RevoProjectFilePath(I4:0)", "project.RevoModelIndex(I4:0)",
                           "project.RevoModelName(I4:0)", "project.GetWorkingProcessId()",
                           "project.InputPowerCount(I4:0)", "project.InputPowerFilePath(I4:0,I4:2)",
                           "project.InputPowerDataName(I4:0,I4:2)", "project.ExportProcessModel()",
                           "project.ExportProcessModel(I4:0)", "app.ClientHWnd()=UI4:77",
                           "app.Quit()"}));
}

TEST_F(SiblingCallTest, ADeadSiblingIsAnErrorNotAZero)
{
    m_fakes.Script(CBexWrapper::kClassName, R"js({"objects": {"app": {"IsVisible": true}}})js");
    CBexWrapper bex;
    ASSERT_TRUE(bex.Connect());
    const pid_t pid = m_fakes.Pids(CBexWrapper::kClassName).value(0);
    // Guards the kill below: with pid 0 it would signal the whole process group, the test program
    // included.
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    // Waits until the process's name has left the bus, so the next call surely meets a dead
    // sibling and not one still going down.
    ASSERT_TRUE(CFakeSiblings::WaitUntil(
        [&] { return !CFakeSiblings::NameOnBus(AutoWire::ProcessName(CBexWrapper::kClassName, pid)); }));
    // Unlike a member the sibling lacks, which reads as false for Fennic, a lost process must
    // throw, or the caller would take it for a hidden window.
    EXPECT_THROW(bex.IsVisible(), COleException);
    bex.Quit(); // nothing left to ask; the wrapper still lets go
    EXPECT_FALSE(bex.HasApplication());
}

} // namespace
