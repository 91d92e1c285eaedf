// The rules of "Corvel Project File Settings" against scripted stand-ins of the SEA modelling
// sibling and of the model program: what the user is told when the sibling cannot be reached,
// what is read from the sibling's project, and where the model-program project made on OK goes
// (into a folder of its own under the design project's Work folder, never over a file next to
// the sibling's project).
#include "FakeSiblings.h"

#include "shell/CDlgSetCorvelProject.h"
#include "shell/HarloDlgStringIds.h"

#include "automation/CRevoWrapper.h"
#include "core/CRevoProject.h"
#include "framework/CHSEASysWrapper.h"
#include "shell/tests/SetupDialogFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

/// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The class names are the keys shared by the scripts, the settings and the counts of starts, so a
// fake and the wrapper under test speak of the same program.
const QString kCorvel = CHSEASysWrapper::kClassName;
const QString kRevo = CRevoWrapper::kClassName;

// OpenProjectFile answers with a project for the one path given here and with null for any other,
// so browsing to a different file fails. The main target "Cabin" is listed after "Cabin front",
// which lets a test tell a match on the beginning of the name from an exact one.
QByteArray CorvelScript(const QString& project)
{
    return QStringLiteral(R"js({"objects": {
        "app": {"OpenProjectFile": {"result": null, "byArgs": {"%1": "@project"}}, "Quit": {"quit": true}},
        "project": {"Project": "@model", "Close": null},
        "model": {"MainTargetSubsystem": "Cabin", "GetTargetSubsystemList": "@targets", "HSEAModelData": "@hsea"},
        "targets": {"Count": 3, "Item": {"byArgs": {"0": "Boot", "1": "Cabin front", "2": "Cabin"}}},
        "hsea": {"Count": 2, "Item": {"byArgs": {"0": "@h0", "1": "@h1"}}},
        "h0": {"Name": "Base", "Environment": 0},
        "h1": {"Name": "Exterior", "Environment": 1}}})js")
        .arg(project)
        .toUtf8();
}

/// The model program's side of the make: `made` false answers "NewProject2" with nothing.
QByteArray RevoScript(const QString& savedFrom, bool made)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the path is not
    // taken for a further place. SaveAs copies the file at `savedFrom` to the path in its first
    // argument, which gives the test real contents to look for.
    return QStringLiteral(R"js({"objects": {
        "app": {"NewDocument": "@doc", "Quit": {"quit": true}, "CloseWindows": {"quit": true}},
        "doc": {"NewProject2": %1, "SaveAs": {"result": true, "copyFile": {"from": "%2", "toArg": 0}}},
        "made": {}}})js")
        .arg(made ? QStringLiteral("\"@made\"") : QStringLiteral("null"), savedFrom)
        .toUtf8();
}

// The ASSERT leaves just this helper, not the test that called it. The file is closed when `f`
// goes out of scope, so the text is on disk before the next step reads it.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that cannot be opened reads as empty, so comparing with a non-empty text also fails where
// the file does not exist.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two folders stand side by side: "user" with the sibling's project and the user's own files, and
// "project" with the design project. A write that lands in the wrong one shows up as a changed or
// an extra file.
class CorvelSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        CDispatch::SetStartTimeout(60000);
        ASSERT_TRUE(dir.isValid());
        // Taken before the fakes are made, so TearDown puts back the root that was in force before
        // this test.
        m_settingsRoot = CSettingsStore::RootPath();
        fakes = std::make_unique<CFakeSiblings>();
        fakes->ServeClass(kRevo);
        // Opening a QFile for writing does not create its folder, so both folders must exist
        // before the files below are written.
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        QDir(dir.path()).mkpath(QStringLiteral("project"));
        cvl = dir.filePath(QStringLiteral("user/car.cvl"));
        WriteFile(cvl, "sibling project");
        // It has the name a project made from car.cvl gets, so a make that wrote next to the
        // sibling's project would overwrite this text.
        WriteFile(dir.filePath(QStringLiteral("user/car.revo")), "the user's own");
        WriteFile(dir.filePath(QStringLiteral("user/in.txt")), "input");
        WriteFile(dir.filePath(QStringLiteral("made.revo")), "made from the sibling");
        fakes->Script(kCorvel, CorvelScript(cvl));
        fakes->Script(kRevo, RevoScript(dir.filePath(QStringLiteral("made.revo")), true));
        doc = std::make_unique<FakeDocument>(&project, dir.filePath(QStringLiteral("project/p.hlo")));
        // The link belongs to the project's model and is borrowed here. The old values below are
        // marks: a test that still finds them knows that nothing was stored.
        link = project.GetModel(1)->GetLink();
        link->SetProjectFile(QStringLiteral("/old/old.revo"));
        link->SetMainTargetCavity(QStringLiteral("Old"));
    }
    void TearDown() override
    {
        // The fakes go while the test's settings root is still in force; the saved root comes
        // last, so nothing their destructor does can undo it.
        fakes.reset();
        CSettingsStore::SetRootPath(m_settingsRoot);
    }
    /// A dialog on the link that has opened the sibling's project.
    std::unique_ptr<CDlgSetCorvelProject> Browsed()
    {
        auto d = std::make_unique<CDlgSetCorvelProject>();
        d->SetEditable(true);
        d->SetLink(link);
        // EXPECT and not ASSERT, because gtest's fatal checks can stand only in functions that
        // return void.
        EXPECT_TRUE(d->OnBrowse(cvl));
        return d;
    }
    QStringList WorkEntries() const
    {
        // A Work folder that does not exist and an empty one both give an empty list. Without
        // NoDotAndDotDot an existing folder would always list "." and "..".
        return QDir(dir.filePath(QStringLiteral("project/Work"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order: the folder outlives what works on its files, and
    // `project` outlives `doc`, which was given its address.
    QTemporaryDir dir;
    QString m_settingsRoot;
    std::unique_ptr<CFakeSiblings> fakes;
    QString cvl;
    CHarloProject project{true};
    std::unique_ptr<FakeDocument> doc;
    CRevoProject* link = nullptr;
    RecordingUi ui;
};

} // namespace

TEST_F(CorvelSettingsTest, WithoutTheSiblingTheUserIsToldAndNothingChanges)
{
    // The settings name a program that does not exist for the sibling's class, so starting it
    // fails although the fakes are running.
    CSettingsStore(CDispatch::kProgramsKey).WriteString(kCorvel, dir.filePath(QStringLiteral("no-such-program")));
    CDlgSetCorvelProject d;
    d.SetEditable(true);
    d.SetLink(link);
    EXPECT_FALSE(d.OnBrowse(cvl));
    EXPECT_EQ(ui.messages, QStringList{HarloDlgText(HarloDlgStr::MsgCorvelNotStarted)});
    // The path is taken over only once the project is open; a failed browse leaves the field
    // empty, and the calls below therefore meet a dialog without a project.
    EXPECT_TRUE(d.m_corvelFile.isEmpty());
    EXPECT_TRUE(d.TargetChoices().isEmpty());

    std::vector<CDlgSetCorvelProject::HseaModel> models;
    EXPECT_FALSE(d.ListHseaModels(models));
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgNoCorvelProject));
    EXPECT_FALSE(d.Ok());
    // takeLast() removed the message of ListHseaModels, so this one must come from Ok() itself;
    // otherwise the browse message would be found here.
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgNoCorvelProject));
    EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/old/old.revo"));
    EXPECT_EQ(fakes->Starts(kRevo), 0);

    // Read-only (a model's stored settings), only the post-processor file may change: one with
    // "[HLO]" anywhere in its path, also in a folder's name, is not copied again.
    CDlgSetCorvelProject shown;
    shown.SetLink(link);
    // Neither this folder nor the file exists, so an attempt to copy would fail and Ok() would
    // return false. That it returns true shows that no copy was tried.
    const QString copied = dir.filePath(QStringLiteral("[HLO]old/car.quill"));
    shown.m_quillFile = copied;
    EXPECT_TRUE(shown.Ok());
    EXPECT_EQ(shown.m_quillFile, copied);
    shown.m_quillFile = dir.filePath(QStringLiteral("gone.quill"));
    EXPECT_FALSE(shown.Ok()) << "a file that cannot be copied keeps the dialog open";
    EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/old/old.revo"));
}

TEST_F(CorvelSettingsTest, BrowsingReadsTargetsAndHybridModelsAndTheSiblingEndsWithTheDialog)
{
    auto d = std::make_unique<CDlgSetCorvelProject>();
    d->SetEditable(true);
    d->SetLink(link);
    // The script knows only the path in `cvl`, and this file is not on disk either. The message
    // names the file, and the same dialog can browse again afterwards.
    const QString missing = dir.filePath(QStringLiteral("user/missing.cvl"));
    EXPECT_FALSE(d->OnBrowse(missing));
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgCorvelNotOpened, {missing}));
    EXPECT_TRUE(d->m_corvelFile.isEmpty());

    ASSERT_TRUE(d->OnBrowse(cvl));
    EXPECT_EQ(d->m_corvelFile, cvl);
    EXPECT_EQ(d->TargetChoices(), (QStringList{"Boot", "Cabin front", "Cabin"}));
    // The script's main target is "Cabin". Entry 1, "Cabin front", begins with it and comes before
    // the exact "Cabin" at entry 2, so entry 1 is chosen.
    EXPECT_EQ(d->m_mainTarget, QStringLiteral("Cabin front")) << "the first entry beginning with the main target";

    std::vector<CDlgSetCorvelProject::HseaModel> models;
    ASSERT_TRUE(d->ListHseaModels(models));
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].name, QStringLiteral("Base"));
    struct Case {
        int index;
        QString name;
        int environment;
    };
    // Index 5 lies past the two models: the index is kept as given, but the name is emptied and
    // the environment is 0, so nothing of the model chosen before remains.
    for (const Case& c : {Case{1, QStringLiteral("Exterior"), 1}, Case{0, QStringLiteral("Base"), 0},
                          Case{5, QString(), 0}}) {
        d->SelectHseaModel(models, c.index);
        EXPECT_EQ(d->m_nHseaIndex, c.index);
        EXPECT_EQ(d->m_hseaModel, c.name) << c.index;
        EXPECT_EQ(d->m_exteriorEnv, c.environment) << c.index;
    }
    EXPECT_EQ(link->GetMainTargetCavity(), QStringLiteral("Old")) << "the link waits for OK";

    // The process id has to be read before the dialog goes. One id after two browses means that
    // the failed one left no second process behind.
    const QList<pid_t> pids = fakes->Pids(kCorvel);
    ASSERT_EQ(pids.size(), 1);
    d.reset();
    // A process ends some time after it is asked to, hence the wait instead of a single look.
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(pids[0]); }))
        << "the sibling the dialog started ends with it";
    EXPECT_TRUE(fakes->Calls(kCorvel).contains(QStringLiteral("project.Close()")));
}

TEST_F(CorvelSettingsTest, OkMakesTheProjectInAFolderOfItsOwnAndNeverNextToTheUsersFile)
{
    auto d = Browsed();
    // Validation: each message keeps the dialog, starts no model program and leaves the link.
    std::vector<CDlgSetCorvelProject::HseaModel> models;
    ASSERT_TRUE(d->ListHseaModels(models));
    struct Step {
        std::function<void()> before;
        int message;
    };
    // The steps build on each other: each one supplies what the last message asked for, so the
    // order of the checks is model, input power, target. The third also clears the target that
    // browsing had filled in.
    const Step steps[] = {
        {[] {}, HarloDlgStr::MsgNoHseaModel},
        {[&] { d->SelectHseaModel(models, 1); }, HarloDlgStr::MsgNoInputPower},
        {[&] {
             d->AddInputFiles({dir.filePath(QStringLiteral("user/in.txt"))});
             d->m_mainTarget.clear();
         },
         HarloDlgStr::MsgSelectTarget},
    };
    for (const Step& s : steps) {
        s.before();
        // Cleared after the step's preparation, so the comparison sees just what Ok() said.
        ui.messages.clear();
        EXPECT_FALSE(d->Ok());
        EXPECT_EQ(ui.messages, QStringList{HarloDlgText(s.message)});
    }
    EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/old/old.revo"));
    EXPECT_EQ(fakes->Starts(kRevo), 0);

    d->m_mainTarget = QStringLiteral("Cabin");
    ui.messages.clear();
    ASSERT_TRUE(d->Ok()) << ui.messages.join(u'|').toStdString();

    // The name of the new folder is not fixed, so the path is taken from the link and checked by
    // its parts.
    const QString made = link->GetProjectFile();
    const QString work = dir.filePath(QStringLiteral("project/Work/"));
    EXPECT_TRUE(made.startsWith(work)) << made.toStdString();
    EXPECT_EQ(QFileInfo(made).fileName(), QStringLiteral("car.revo"));
    // absolutePath() ends without a slash; one is added to make it comparable with `work`. Equal
    // texts would mean that the file lies directly in Work.
    EXPECT_NE(QFileInfo(made).absolutePath() + u'/', work) << "a folder of its own";
    EXPECT_EQ(ReadFile(made), QByteArray("made from the sibling"));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("user/car.revo"))), QByteArray("the user's own"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("user"))).entryList(QDir::Files),
              (QStringList{"car.cvl", "car.revo", "in.txt"}));
    // Joined into one text, the calls on the document are compared in number, order and arguments.
    // The make reads the user's own car.cvl, not the copy, and saves straight to the path the link
    // gets.
    EXPECT_EQ(fakes->Calls(kRevo).filter(QStringLiteral("doc.")).join(u'\n').toStdString(),
              QStringList({QStringLiteral("doc.NewProject2(BSTR:%1,I4:1)").arg(cvl),
                           QStringLiteral("doc.SaveAs(BSTR:%1)").arg(made)})
                  .join(u'\n')
                  .toStdString());
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(fakes->Pids(kRevo).value(0)); }))
        << "the model program started for the make is ended";

    // The sibling's project went along into the design project's folder.
    EXPECT_EQ(d->m_corvelFile, dir.filePath(QStringLiteral("project/[HLO]car.cvl")));
    EXPECT_EQ(ReadFile(d->m_corvelFile), QByteArray("sibling project"));
    // The link points at model project 0, "Base Model", of the made file. The hybrid model chosen,
    // "Exterior" with environment 1, stays in the dialog's own fields.
    EXPECT_EQ(link->GetModelProjectIndex(), 0);
    EXPECT_EQ(link->GetModelProjectName(), QStringLiteral("Base Model"));
    EXPECT_EQ(link->GetMainTargetCavity(), QStringLiteral("Cabin"));
    ASSERT_EQ(link->GetInputPowerFileCount(), 1);
    // Input power files are stored under the path the user gave; they are not copied like the
    // sibling's project.
    EXPECT_EQ(link->GetInputPowerFile(0), dir.filePath(QStringLiteral("user/in.txt")));
    EXPECT_EQ(d->m_hseaModel, QStringLiteral("Exterior"));
    EXPECT_EQ(d->m_exteriorEnv, 1);
}

TEST_F(CorvelSettingsTest, AFailedMakeKeepsTheDialogTheLinkAndNoFile)
{
    // Replaces the script from SetUp before the model program is needed, so NewProject2 answers
    // null and there is nothing to save.
    fakes->Script(kRevo, RevoScript(dir.filePath(QStringLiteral("made.revo")), false));
    // A name other than "Base Model", which a successful make stores, so that a link written too
    // early is noticed.
    link->SetModelProjectName(QStringLiteral("Trim B"));
    auto d = Browsed();
    std::vector<CDlgSetCorvelProject::HseaModel> models;
    ASSERT_TRUE(d->ListHseaModels(models));
    // With the model and an input file given and the target filled by browsing, validation passes
    // and Ok() gets as far as the make.
    d->SelectHseaModel(models, 0);
    d->AddInputFiles({dir.filePath(QStringLiteral("user/in.txt"))});
    ui.messages.clear();
    EXPECT_FALSE(d->Ok());
    EXPECT_EQ(ui.messages, QStringList{CDlgSetCorvelProject::kMakeFailed});
    EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/old/old.revo"));
    EXPECT_EQ(link->GetModelProjectName(), QStringLiteral("Trim B"));
    // The dialog still names the user's file and no marked copy or folder in Work is left, so the
    // user can press OK again from the same state.
    EXPECT_EQ(d->m_corvelFile, cvl);
    EXPECT_TRUE(WorkEntries().isEmpty()) << WorkEntries().join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("project/[HLO]car.cvl"))));
}
