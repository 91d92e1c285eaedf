// A model taken over from the Fennic sibling's exported model, against the scripted stand-in:
// the link to the work copy and its input powers, and the answers and missing files that stop
// the import.
#include "automation/CProjectManager.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "framework/CFennicWrapper.h"

#include "FakeSiblings.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs CProjectManager::ImportFennicModel against a faked sibling process and empty files on disk,
// then checks the project, the questions asked and the calls the sibling received. The fixture
// creates the files, Script() writes the sibling's answers around their paths, and OkCancelUi
// plays the user. One test follows a complete import; the other takes a table of stops through the
// same script, restoring the files before each row. The script is set before the import that uses
// it.
const QString kClass = QStringLiteral("Fennic.Application");

class OkCancelUi : public IHarloUserInteraction {
public:
    // Installs the object as the global interaction handler for its lifetime; the handler it
    // displaces is kept so that the destructor can put it back.
    OkCancelUi() { m_previous = SetHarloUserInteraction(this); }
    ~OkCancelUi() override { SetHarloUserInteraction(m_previous); }
    void ShowMessage(const QString& text) override { messages << text; }
    Answer AskYesNo(const QString& text) override
    {
        questions << text;
        return Answer::Yes;
    }
    Answer AskOkCancel(const QString& text) override
    {
        questions << text;
        // The question is recorded before the comparison, so the count already includes it: with
        // cancelAt 2 the first question gets Ok at size 1 and the second Cancel. A cancelAt of 0
        // never matches.
        return questions.size() == cancelAt ? Answer::Cancel : Answer::Ok;
    }
    QStringList messages;
    QStringList questions;
    int cancelAt = 0; // the question (counted from 1) answered Cancel

private:
    IHarloUserInteraction* m_previous = nullptr;
};

// Creates an empty file together with its folders. A failed ASSERT returns from this function
// only, so the caller carries on although the test is marked as failed.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class ProjectManagerFennicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
        m_revo = m_fakes.Dir() + QStringLiteral("/revo");
        Touch(m_revo + QStringLiteral("/Work/[4]car.revo"));
        Touch(m_revo + QStringLiteral("/in1.txt"));
        Touch(m_revo + QStringLiteral("/in2.txt"));
    }

    void Script(bool exportOk)
    {
        // %1 becomes the fixture's folder and %2 the result of the export. in1.txt is reported in
        // a folder that SetUp does not fill, in2.txt where it really lies, so the two take
        // different routes to a usable path. The process id 4 has to match the [4] in the work
        // copy's name.
        const QString json = QStringLiteral(R"({
 "objects": {
  "app": { "OpenProjectFile": true, "ProjectFile": "@proj", "Quit": { "quit": true } },
  "proj": {
   "TargetCavityName": "Cabin",
   "RevoProjectFilePath": { "byArgs": { "0": "%1/car.revo" } },
   "RevoModelIndex": { "byArgs": { "0": 1 } },
   "RevoModelName": { "byArgs": { "0": "Variant" } },
   "GetWorkingProcessId": 4,
   "ExportProcessModel": %2,
   "InputPowerCount": { "byArgs": { "0": 2 } },
   "InputPowerFilePath": { "byArgs": { "0,0": "/moved/elsewhere/in1.txt", "0,1": "%1/in2.txt" } },
   "InputPowerDataName": { "byArgs": { "0,0": "IP1", "0,1": "IP2" } }
  }
 }
})")
                                 .arg(m_revo, exportOk ? QStringLiteral("true") : QStringLiteral("false"));
        m_fakes.Script(kClass, json.toUtf8());
    }

    CFakeSiblings m_fakes;
    QString m_revo;
    CHarloProject m_project{true};
    // Declared last, so it is destroyed first and the former handler is back before the project
    // and the fakes go.
    OkCancelUi m_ui;
};

TEST_F(ProjectManagerFennicTest, TheModelLinksToTheExportedWorkCopy)
{
    Script(true);
    CProjectManager pm(&m_project);
    ASSERT_TRUE(pm.ImportFennicModel(1, m_fakes.Dir() + QStringLiteral("/car.fnpj")))
        << qPrintable(m_ui.messages.join('\n'));
    EXPECT_EQ(m_ui.questions, (QStringList{"Select a model on Fennic, and then click [OK] button.",
                                           "Would you like to import the [4] model of Fennic?"}));
    CHarloModelData* model = m_project.GetModel(1);
    EXPECT_EQ(model->GetID(), HarloType::FennicModel);
    EXPECT_EQ(GetProgressLevel(model), 2);
    EXPECT_EQ(model->GetSourceType(), 2);
    const CRevoProject* link = model->GetLink();
    EXPECT_EQ(link->GetProjectFile(), m_revo + QStringLiteral("/Work/[4]car.revo"));
    EXPECT_EQ(link->GetMainTargetCavity(), QStringLiteral("Cabin"));
    // The sibling answers RevoModelIndex with 1; the link is expected to hold one more than that.
    EXPECT_EQ(link->GetModelProjectIndex(), 2);
    EXPECT_EQ(link->GetModelProjectName(), QStringLiteral("Variant"));
    CZoStringList files;
    link->GetInputPowerFiles(files);
    // A file that moved is found by its name beside the model program's project.
    EXPECT_EQ(files.Items(), (std::vector<QString>{m_revo + "/in1.txt", m_revo + "/in2.txt"}));
    EXPECT_EQ(link->GetInputPowerDataName(0), QStringLiteral("IP1"));
    EXPECT_EQ(link->GetInputPowerDataName(1), QStringLiteral("IP2"));
    EXPECT_TRUE(m_fakes.Calls(kClass).contains(QStringLiteral("proj.ExportProcessModel()")))
        << "the export is asked for without an index";
    // The sibling this import started is asked to quit.
    ASSERT_EQ(m_fakes.Pids(kClass).size(), 1);
    // The process ends in its own time, so its absence is waited for rather than checked once.
    EXPECT_TRUE(CFakeSiblings::WaitUntil([&] { return CFakeSiblings::ProcessGone(m_fakes.Pids(kClass).first()); }));
}

TEST_F(ProjectManagerFennicTest, AnswersAndMissingFilesStopTheImport)
{
    const struct {
        const char* label;
        bool exportOk;
        int cancelAt;
        const char* removed; // a file gone before the import
        QString message;
        // Whether the model is already a Fennic model when the import stops: missing files are
        // noticed after that change, the cancels and the failed export before it.
        bool modelChanged;
    } cases[] = {
        {"Cancel on choosing the model", true, 1, nullptr, QString(), false},
        {"Cancel on the model number", true, 2, nullptr, QString(), false},
        {"the export fails", false, 0, nullptr, QStringLiteral("Failed to export the [4] model!"), false},
        {"no work copy", true, 0, "/Work/[4]car.revo",
         QStringLiteral("File is not found.\n[%1/Work/[4]car.revo]"), true},
        {"an input power nowhere", true, 0, "/in1.txt", QStringLiteral("File is not found.\n[%1/in1.txt]"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts back what an earlier row removed. Otherwise the work copy deleted in the fourth row
        // would still be gone in the fifth.
        Touch(m_revo + QStringLiteral("/Work/[4]car.revo"));
        Touch(m_revo + QStringLiteral("/in1.txt"));
        if (c.removed)
            QFile::remove(m_revo + QString::fromUtf8(c.removed));
        Script(c.exportOk);
        m_ui.messages.clear();
        m_ui.questions.clear();
        m_ui.cancelAt = c.cancelAt;
        // A new project for each row, so a model changed by one row cannot affect the modelChanged
        // check of the next.
        CHarloProject project(true);
        EXPECT_FALSE(CProjectManager(&project).ImportFennicModel(1, m_fakes.Dir() + QStringLiteral("/car.fnpj")));
        // Only the missing-file messages carry a %1 for the folder; the others are compared as
        // they stand.
        const QString message = c.message.contains(QStringLiteral("%1")) ? c.message.arg(m_revo) : c.message;
        EXPECT_EQ(m_ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
        EXPECT_EQ(project.GetModel(1)->GetID() == HarloType::FennicModel, c.modelChanged);
        // Holds for the changed models too: when in1.txt is missing, in2.txt is not kept on its
        // own.
        EXPECT_EQ(project.GetModel(1)->GetLink()->GetInputPowerFileCount(), 0);
    }
    CHarloProject project(true);
    EXPECT_FALSE(CProjectManager(&project).ImportFennicModel(1, QString())) << "the file dialog was cancelled";
}

} // namespace
