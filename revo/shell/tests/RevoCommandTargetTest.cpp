// The commands without windows: what each hands to the project window (chooser messages with
// their command and element, the model dialogs with their model index), the comparison of all
// results, and the refusal of every command while the program is busy.
#include "RevoDocTestSupport.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoCommandRules.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"
#include "model/CModelProtection.h"
#include "shell/CModelExportGuard.h"
#include "shell/RevoAppStringIds.h"

#include "element/ElementTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace revo_doc_test;

namespace {

/// The application with a selected model project and a main window that is only there.
class SelectingApp : public CRevoApp {
public:
    int GetSelectedModelIndex() const override { return selected; }
    IRevoUserInteraction& UserInteraction() override { return ui; }
    /// Every file dialog is recorded and answered with a file of the test's folder.
    QString AskOpenFile(const CRevoFileDialogRequest&) override { return Answer(QStringLiteral("in.txt")); }
    QString AskSaveFile(const CRevoFileDialogRequest& request) override
    {
        return Answer(QStringLiteral("out") + request.defaultExt);
    }
    QString Answer(const QString& name)
    {
        ++fileDialogs;
        return fileFolder.isEmpty() ? QString() : fileFolder + QLatin1Char('/') + name;
    }
    int selected = 0;
    RecordingUserInteraction ui;
    int fileDialogs = 0;
    QString fileFolder;
};

class NoWindow : public IRevoMainWindow {
public:
    bool IsVisible() const override { return true; }
    void Show() override {}
    void Hide() override {}
    qint64 Handle() const override { return 0; }
    bool MoveToCorner(int) override { return false; }
    QString AskOpenFilename(const QString&, const QString&, const QString&) override { return {}; }
    void Close() override {}
};

/// Records what the commands ask of the windows.
class RecordingUi : public IRevoCommandUi {
public:
    CMElement* GetSelectedElement() const override { return selectedElement; }
    void GetProjectSelection(CMElementList& list) const override
    {
        if (selectedElement)
            list.Add(selectedElement);
    }
    void ChooseSubsystems(int message, int command, CMElement* element) override
    {
        calls << QStringLiteral("choose %1 %2").arg(message).arg(command);
        elements.push_back(element);
    }
    void OpenModelDialog(int message, int command, int index) override
    {
        calls << QStringLiteral("dialog %1 %2 %3").arg(message).arg(command).arg(index);
    }
    void StartComparison() override { calls << QStringLiteral("comparison"); }
    QStringList calls;
    std::vector<CMElement*> elements;
    CMElement* selectedElement = nullptr;
};

class RevoCommandTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetMainWindow(&window);
        ASSERT_NE(app.OpenDocumentFile(SourceDir() + "/examples/sample-car.revo"), nullptr);
        base = app.GetModelProject(0);
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override { app.CloseAllDocuments(); }

    /// Runs `id` and returns what it asked of the windows.
    QStringList Run(int id)
    {
        ui.calls.clear();
        ui.elements.clear();
        EXPECT_TRUE(commands.Execute(id)) << id;
        return ui.calls;
    }

    DocTestEnvironment env{20000};
    SelectingApp app;
    NoWindow window;
    RecordingUi ui;
    CRevoCommandTarget commands{app, ui};
    CHSEAProject* base = nullptr;
};

TEST_F(RevoCommandTargetTest, ModelDialogsGetTheSelectedModel)
{
    app.selected = 1;
    const struct {
        int id;
        const char* call;
    } cases[] = {
        {RevoCmd::InputPowerData, "dialog 5076 2379 1"}, {RevoCmd::Solve, "dialog 5076 2380 1"},
        {RevoCmd::SolveOneWatt, "dialog 5085 2567 1"},   {RevoCmd::OneWattInputPower, "dialog 5085 2565 0"},
        {RevoCmd::InputEnergyData, "dialog 5107 2579 1"},
    };
    for (const auto& c : cases) {
        ui.calls.clear();
        EXPECT_TRUE(commands.Execute(c.id)) << c.id;
        EXPECT_EQ(ui.calls, QStringList{QString::fromLatin1(c.call)}) << c.id;
    }
}

TEST_F(RevoCommandTargetTest, DataViewsAskForOneSubsystemOrAPair)
{
    app.selected = 0;
    EXPECT_EQ(Run(2401), QStringList{"choose 5070 2401"});
    EXPECT_EQ(ui.elements.at(0), base->GetASEAData());
    EXPECT_EQ(Run(2402), QStringList{"choose 5071 2402"});
    EXPECT_EQ(Run(2410), QStringList{"choose 5071 2410"});
    EXPECT_EQ(Run(2505), QStringList{"choose 5070 2505"});
    EXPECT_EQ(ui.elements.at(0), base->GetHSEAData());

    // A user data set: a pair for CLF data, one subsystem for the other kinds.
    auto* clf = new CHSEAGeneralData(QStringLiteral("UD CLF"), base, ElementType::UserClfData);
    auto* tdlf = new CHSEAGeneralData(QStringLiteral("UD TDLF"), base, ElementType::UserTdlfData);
    ui.selectedElement = clf;
    EXPECT_EQ(Run(RevoCmd::ShowUserData), QStringList{"choose 5070 2534"});
    ui.selectedElement = tdlf;
    EXPECT_EQ(Run(RevoCmd::ShowUserData), QStringList{"choose 5071 2534"});
}

TEST_F(RevoCommandTargetTest, ResultEntriesAndAllResults)
{
    auto* r0 = new CHSEAResultData(base->GetASEADataBase(), QStringLiteral("R0"), base, nullptr);
    auto* r1 = new CHSEAResultData(base->GetHSEADataBase(), QStringLiteral("R1"), base, nullptr);
    EXPECT_EQ(Run(9301), QStringList{"choose 5071 9300"});
    EXPECT_EQ(ui.elements.at(0), r1);
    EXPECT_EQ(Run(9100), QStringList{"choose 5070 9100"});
    EXPECT_EQ(ui.elements.at(0), r0);
    // "All Results" (right after the last entry) starts the comparison on the first result.
    EXPECT_EQ(Run(9202), (QStringList{"comparison", "choose 5071 9200"}));
    EXPECT_EQ(ui.elements.at(0), r0);
    // The analytical result is not in the input-contribution menu: entry 0 is R1.
    EXPECT_EQ(Run(9900), QStringList{"choose 5071 9900"});
    EXPECT_EQ(ui.elements.at(0), r1);
    // Beyond the list, and "All Results" of a block without it: nothing.
    EXPECT_TRUE(Run(9305).isEmpty());
    EXPECT_TRUE(Run(9802).isEmpty());
}

TEST_F(RevoCommandTargetTest, NothingRunsWhileBusyOrWithoutWhatItNeeds)
{
    {
        CRevoCommandTarget::CBusyScope busy;
        EXPECT_TRUE(CRevoCommandTarget::IsBusy());
        EXPECT_FALSE(commands.Execute(RevoCmd::Solve));
        EXPECT_FALSE(commands.Execute(RevoCmd::FileSave));
        EXPECT_FALSE(commands.Execute(9000));
    }
    EXPECT_FALSE(CRevoCommandTarget::IsBusy());
    EXPECT_TRUE(ui.calls.isEmpty());

    // The base model cannot be removed; without a main window the views send nothing.
    app.selected = 0;
    EXPECT_FALSE(commands.Execute(RevoCmd::RemoveModel));
    app.SetMainWindow(nullptr);
    EXPECT_TRUE(Run(2401).isEmpty()); // enabled with a document, but no model is selected
    app.SetMainWindow(&window);
}

} // namespace

TEST_F(RevoCommandTargetTest, NoCommandWritesTheDataOfALockedModel)
{
    // Every command that takes a model project's data to a file or a workbook.
    const int commands_[] = {RevoCmd::ExportModelDatabase,  RevoCmd::ExportUserData,       RevoCmd::ExportHSEAModel,
                             RevoCmd::ExportGeometry,       RevoCmd::ExportGeometryLocked, RevoCmd::OutputResults,
                             RevoCmd::OutputResultsHybrid1, RevoCmd::OutputResultsHybrid2, RevoCmd::ExportInitCavityIDlf,
                             RevoCmd::ExportClfMagXml};
    // User data of the model to export: an input-power set of its bands.
    const CASEAModelData* analytical = base->GetASEAData();
    ASSERT_NE(analytical, nullptr);
    ui.selectedElement = new CHSEAGeneralData(QStringLiteral("U"), base, ElementType::InputPowerData,
                                              analytical->GetFreqDomainType(), analytical->GetFreq(0),
                                              analytical->GetFreq(analytical->GetFreqCount() - 1));
    QTemporaryDir dir;
    app.fileFolder = dir.path();
    const QString locked = RevoAppText(RevoAppStr::MsgModelLocked);
    const QString prot = app.GetDocument()->FormatString(CModelExportGuard::kMsgProtected, {});

    // Unlocked, each that runs gets as far as asking for its file (the ones the sample lacks data
    // for say so); one its rules keep disabled here cannot write anything either.
    std::vector<int> disabled;
    for (int id : commands_) {
        app.fileDialogs = 0;
        app.ui.messages.clear();
        if (!commands.Execute(id)) {
            disabled.push_back(id);
            continue;
        }
        EXPECT_TRUE(app.fileDialogs > 0 || !app.ui.messages.isEmpty()) << id;
        EXPECT_FALSE(app.ui.messages.contains(locked) || app.ui.messages.contains(prot)) << id;
    }
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(name));

    // Locked, each refuses before it asks for a file, says why and writes nothing.
    ASSERT_GT(base->GetPanelProtection()->LockPanels(QStringLiteral("pw"), nullptr), 0);
    for (int id : commands_) {
        app.fileDialogs = 0;
        app.ui.messages.clear();
        const bool ran = commands.Execute(id);
        EXPECT_EQ(app.fileDialogs, 0) << id;
        if (!ran) {
            EXPECT_NE(std::find(disabled.begin(), disabled.end(), id), disabled.end()) << id;
            continue;
        }
        EXPECT_TRUE(app.ui.messages.contains(locked) || app.ui.messages.contains(prot))
            << id << ": " << app.ui.messages.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
