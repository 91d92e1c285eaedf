// The main frame on the sample document: the project window lists the base model and its copies,
// the frame can be grabbed as an image, progress shows in the status bar and in the shared
// memory, table windows are chosen by template and reused, and the result menus are filled.
#include "RevoWinTestSupport.h"

#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CMainFrame.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoWinApp.h"

#include "shell/CRevoAppSettings.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoVersionCheck.h"
#include "shell/RevoAppStringIds.h"
#include "shell/CRevoElementWatch.h"
#include "shell/CRevoProject.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "element/CZoFunc.h"
#include "element/ElementTypes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTableWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace revo_win_test;

namespace {

CRevoStartupPlan PlanFor(const QString& file)
{
    // No running-object registration: tests must not claim the program's bus name.
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), file}, 0, false);
    plan.registerActive = false;
    return plan;
}

TEST(MainFrameTest, SampleDocumentShowsItsModelProjectsAndGrabsAnImage)
{
    WinTestEnvironment env;
    const QString path = env.CopySample();
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(path))) << env.messages.join('\n').toStdString();
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("sample-car.revo - ")));

    // One tab per model project, in document order, each tree rooted at its model project.
    CDockTreeWnd* projectWindow = frame->GetProjectWindow();
    const int count = app.GetModelProjectCount();
    ASSERT_GE(count, 3);
    ASSERT_EQ(projectWindow->GetTabCount(), count);
    for (int i = 0; i < count; ++i) {
        CMTreeCtrl* tree = projectWindow->GetTree(i);
        ASSERT_NE(tree, nullptr);
        ASSERT_GT(tree->topLevelItemCount(), 0);
        EXPECT_EQ(CMTreeCtrl::ElementOf(tree->topLevelItem(0)), app.GetModelProject(i)) << i;
    }
    EXPECT_EQ(app.GetModelProject(0)->GetName(), QStringLiteral("Base Model"));
    EXPECT_EQ(frame->dockWidgetArea(projectWindow), Qt::LeftDockWidgetArea);
    EXPECT_EQ(projectWindow->windowTitle(), QStringLiteral("Project Window"));

    // The selected model follows the active tab; -1 asks for it.
    projectWindow->SetActiveTab(1);
    EXPECT_EQ(app.GetSelectedModelIndex(), 1);
    EXPECT_EQ(app.GetModelProject(-1), app.GetModelProject(1));
    EXPECT_EQ(app.GetModelProject(count), nullptr);
    EXPECT_FALSE(frame->MoveToCorner(0));
    EXPECT_FALSE(frame->MoveToCorner(5));

    const QImage image = frame->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 400);
    const QString shot = env.Path(QStringLiteral("main-frame.png"));
    ASSERT_TRUE(image.save(shot));
    EXPECT_TRUE(QImage(shot).size() == image.size());
}

TEST(MainFrameTest, StartedWithoutFileShowsNoDocument)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(QString())));
    EXPECT_EQ(app.GetDocument(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->GetProjectWindow()->GetTabCount(), 0);
    EXPECT_FALSE(app.VersionCheckRan());
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), QStringLiteral("Revo"));
    // A file that cannot be read ends the start-up.
    CRevoWinApp other;
    EXPECT_FALSE(other.Start(PlanFor(env.Path(QStringLiteral("missing.revo")))));
}

namespace {
class FakeVersionServer : public IRevoVersionFetcher {
public:
    bool Fetch(const QUrl& url, const QString&, QByteArray* body) override
    {
        requests.push_back(url);
        *body = file;
        return true;
    }
    QByteArray file;
    std::vector<QUrl> requests;
};
} // namespace

TEST(MainFrameTest, ADroppedFileBecomesTheDocument)
{
    WinTestEnvironment env;
    const QString path = env.CopySample();
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(QString())));
    CMainFrame* frame = app.GetMainFrame();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    ASSERT_NE(app.GetDocument(), nullptr) << env.messages.join('\n').toStdString();
    EXPECT_EQ(app.GetDocument()->GetPathName(), path);
    EXPECT_EQ(frame->GetProjectWindow()->GetTabCount(), app.GetModelProjectCount());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("sample-car.revo")));
}

TEST(MainFrameTest, StartUpVersionCheckAsksOnlyAboutANewerVersion)
{
    WinTestEnvironment env;
    ASSERT_TRUE(CRevoAppSettings::WriteText(CRevoAppSettings::kUpdateHost, QStringLiteral("updates.example.org")));
    FakeVersionServer server;
    server.file = "2103B20001\nhttps://updates.example.org/new.html\n";
    for (int autoCheck : {0, 1}) {
        SetAutoCheckLastVer(autoCheck);
        CRevoWinApp app;
        ASSERT_TRUE(app.CreateMainFrame());
        app.GetMainFrame()->SetVersionFetcher(&server);
        std::vector<QUrl> opened;
        app.GetMainFrame()->SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo")}, GetAutoCheckLastVer(),
                                                       !CRevoCommandTarget::UpdateHost().isEmpty());
        plan.registerActive = false;
        ASSERT_TRUE(app.Start(plan));
        EXPECT_EQ(app.VersionCheckRan(), autoCheck == 1);
        EXPECT_TRUE(opened.empty()); // the test's message handler answers No
    }
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_TRUE(server.requests[0].toString().endsWith(QStringLiteral("&AUTO")));
    EXPECT_EQ(env.messages, QStringList{RevoAppText(RevoAppStr::AskOpenDownloadPage)});
}

TEST(MainFrameTest, FrameCommandsSwitchLanguageAndProjectWindow)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(QString())));
    CMainFrame* frame = app.GetMainFrame();
    CRevoCommandTarget& commands = frame->Commands();
    EXPECT_EQ(app.GetCurrentLanguage(), 9);
    EXPECT_TRUE(commands.IsChecked(RevoCmd::LanguageEnglish));

    ASSERT_TRUE(commands.Execute(RevoCmd::LanguageJapanese));
    EXPECT_EQ(app.GetCurrentLanguage(), 17);
    EXPECT_EQ(GetLanguageOption(), 17);
    frame->UpdateCommandUi();
    EXPECT_TRUE(frame->FindAction(RevoCmd::LanguageJapanese)->isChecked());
    EXPECT_FALSE(frame->FindAction(RevoCmd::LanguageEnglish)->isChecked());
    ASSERT_TRUE(commands.Execute(RevoCmd::LanguageEnglish));
    EXPECT_EQ(app.GetCurrentLanguage(), 9);

    EXPECT_TRUE(frame->GetProjectWindow()->isVisible());
    ASSERT_TRUE(commands.Execute(RevoCmd::ToggleProjectWindow));
    EXPECT_FALSE(frame->GetProjectWindow()->isVisible());
    EXPECT_FALSE(commands.IsChecked(RevoCmd::ToggleProjectWindow));
    ASSERT_TRUE(commands.Execute(RevoCmd::ToggleProjectWindow));
    EXPECT_TRUE(frame->GetProjectWindow()->isVisible());

    // The start-up check switch toggles the setting.
    ASSERT_TRUE(commands.Execute(RevoCmd::AutoCheckLatestVersion));
    EXPECT_EQ(GetAutoCheckLastVer(), 0);
    EXPECT_FALSE(commands.IsChecked(RevoCmd::AutoCheckLatestVersion));
}

TEST(MainFrameTest, ProgressShowsInStatusBarAndSharedMemory)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.CreateMainFrame());
    ASSERT_TRUE(app.CreateProgressMemory(getpid()));
    CProgressStatusBar* bar = app.GetMainFrame()->GetStatusBar();
    IRevoUserInteraction& ui = app.UserInteraction();

    // The text set while hidden shows with the pane.
    ui.SetStatusText(QStringLiteral("Solving"));
    EXPECT_FALSE(bar->IsProgressShown());
    ui.SetProgressRange(0, 50);
    ui.BeginProgress();
    EXPECT_TRUE(bar->IsProgressShown());
    EXPECT_EQ(bar->GetTextLabel()->text(), QStringLiteral("Solving"));
    EXPECT_EQ(bar->GetProgressBar()->width(), CProgressStatusBar::kProgressWidth);
    for (int i = 0; i < 3; ++i)
        ui.StepProgress();
    EXPECT_EQ(bar->GetProgressBar()->maximum(), 50);
    EXPECT_EQ(bar->GetProgressBar()->value(), 3);
    EXPECT_EQ(app.ReadProgressText(), QByteArray("0,50,3"));
    ui.SetProgressRange(0, 20);
    EXPECT_EQ(app.ReadProgressText(), QByteArray("0,70,3"));
    ui.EndProgress();
    EXPECT_FALSE(bar->IsProgressShown());
    EXPECT_EQ(app.GetProgress().GetWaitCursorCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Progress inside a wait cursor ends only its own.
    ui.BeginWaitCursor();
    ui.BeginProgress();
    ui.EndProgress();
    EXPECT_EQ(app.GetProgress().GetWaitCursorCount(), 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    ui.EndWaitCursor();
    EXPECT_EQ(app.GetProgress().GetWaitCursorCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainFrameTest, TableWindowsByTemplateReusedAndClosedWithTheirElement)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();
    CHSEAProject* base = app.GetModelProject(0);
    ASSERT_NE(base, nullptr);

    auto* plain = new CZoFunc(QStringLiteral("Plain"), 4, base);
    auto* comparison = new CZoFunc(QStringLiteral("SPL Cabin Comparison"), 4, base);
    auto* table = new CZoFunc(QStringLiteral("Table"), 4, base);
    table->SetID(ElementType::ContributionTable);
    CMElement* notTable = new CMElement(QStringLiteral("Folder"), base);

    struct Case {
        CMElement* element;
        const char* templateName;
    } cases[] = {{plain, "DataView"}, {comparison, "CompView"}, {table, "PCDataView"}};
    for (const Case& c : cases) {
        auto* window = qobject_cast<CHSEADataTableWnd*>(frame->OpenDataTableWindow(c.element, frame));
        ASSERT_NE(window, nullptr) << c.templateName;
        EXPECT_EQ(window->GetTemplateName(), QString::fromLatin1(c.templateName));
        // The second open activates the first window.
        EXPECT_EQ(frame->OpenDataTableWindow(c.element, frame), window);
    }
    EXPECT_EQ(frame->GetTableWindowCount(), 3);
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(frame->OpenDataTableWindow(notTable, frame), nullptr);
    EXPECT_EQ(frame->FindTableWindow(plain)->GetTable()->rowCount(), 4);

    // The frame's table rules follow the active child (the graph settings are still to come).
    EXPECT_TRUE(CRevoCommandRules::IsAllowedByRule(RevoCmd::GraphSettings, frame->Commands().State()));
    EXPECT_TRUE(frame->Commands().IsEnabled(RevoCmd::CopyImage));

    // An element about to be deleted takes its window with it: nothing keeps a dangling pointer.
    CRevoElementWatch::Instance().ElementDeleting(plain);
    base->DeleteChild(plain, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->FindTableWindow(plain), nullptr);
    EXPECT_EQ(frame->GetTableWindowCount(), 2);
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 2);
}

TEST(MainFrameTest, ResultMenusListTheSelectedModelsResults)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();
    CHSEAProject* base = app.GetModelProject(0);
    for (int i = 0; i < 2; ++i)
        new CHSEAResultData(base->GetASEADataBase(), QStringLiteral("Result %1").arg(i), base, nullptr);
    frame->GetProjectWindow()->SetActiveTab(0);

    QMenu* energy = frame->GetResultMenu(RevoCmd::ResultEnergy);
    ASSERT_NE(energy, nullptr);
    frame->FillResultMenu(energy);
    QStringList texts;
    for (QAction* a : energy->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"All Results", "-", "Result 0", "Result 1"}));
    EXPECT_EQ(energy->actions().front()->data().toInt(), 9002);

    // The trim-optimisation block stays disabled without its setting.
    QMenu* trim = frame->GetResultMenu(RevoCmd::ResultTrimOptimisation);
    frame->FillResultMenu(trim);
    ASSERT_EQ(trim->actions().size(), 2);
    EXPECT_FALSE(trim->actions().front()->isEnabled());

    // Another model without results: one greyed "no result", and the popup keeps its block.
    frame->GetProjectWindow()->SetActiveTab(1);
    frame->FillResultMenu(energy);
    ASSERT_EQ(energy->actions().size(), 1);
    EXPECT_EQ(energy->actions().front()->text(), QStringLiteral("no result"));
    EXPECT_FALSE(energy->actions().front()->isEnabled());
    EXPECT_EQ(energy->actions().front()->data().toInt(), 9000);
}

} // namespace
