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
#include "ui/CRevoDialogMessages.h"

#include "ui/CDlgRename.h"
#include "ui/CDlgTrimOptWnd.h"
#include "ui/CPPageDataView.h"
#include "ui/CPPageModel.h"
#include "ui/CPSheetOptions.h"

#include "framework/CRecentFileList.h"
#include "settings/CSettingsStore.h"
#include "framework/ui/CUserGuideWnd.h"
#include "shell/CRevoAppSettings.h"
#include "shell/CRevoCommandRules.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoVersionCheck.h"
#include "shell/RevoAppStringIds.h"
#include "shell/CRevoElementWatch.h"
#include "shell/CRevoProject.h"
#include "shell/RevoCommandIds.h"

#include "model/CDBFunc.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "element/CZoFunc.h"
#include "element/ElementTypes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTableWidget>
#include <QTextBrowser>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QProgressBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace revo_win_test;

namespace {

// Each test runs the real application in-process: it sets up a WinTestEnvironment, then a
// CRevoWinApp, starts it from a plan such as PlanFor makes, and drives the main frame through its
// command target, Qt events or direct calls. Results are read back from the document, the widgets,
// the settings and env.messages, where the texts of message boxes collect. The environment is
// declared before the application, so it is destroyed after it. ASSERT guards what later lines
// dereference or index, EXPECT the independent checks. Deletions that Qt defers are flushed by
// hand, because no event loop runs between the steps.
CRevoStartupPlan PlanFor(const QString& file)
{
    // No running-object registration: tests must not claim the program's bus name.
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), file}, 0, false);
    // Cleared after Make has built the plan, so whatever Make put there is overridden before Start
    // reads it. The 0 and false given to Make are the arguments that the version check test fills
    // from the auto-check setting and the update host, so a plan from here asks for no check.
    plan.registerActive = false;
    return plan;
}

// Compares the project window with the application's own list of models, index by index, and then
// writes the grabbed frame to a file and reads it back.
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
    // The checks below use models 0 and 1 and the index just past the end, so a sample with fewer
    // models must stop the test here.
    ASSERT_GE(count, 3);
    ASSERT_EQ(projectWindow->GetTabCount(), count);
    for (int i = 0; i < count; ++i) {
        CMTreeCtrl* tree = projectWindow->GetTree(i);
        ASSERT_NE(tree, nullptr);
        ASSERT_GT(tree->topLevelItemCount(), 0);
        // Compares pointers, so the root item must stand for the very model object at that index;
        // a different model with the same name would fail.
        EXPECT_EQ(CMTreeCtrl::ElementOf(tree->topLevelItem(0)), app.GetModelProject(i)) << i;
    }
    EXPECT_EQ(app.GetModelProject(0)->GetName(), QStringLiteral("Base Model"));
    EXPECT_EQ(frame->dockWidgetArea(projectWindow), Qt::LeftDockWidgetArea);
    EXPECT_EQ(projectWindow->windowTitle(), QStringLiteral("Project Window"));

    // The selected model follows the active tab; -1 asks for it.
    projectWindow->SetActiveTab(1);
    // SetActiveTab is the only step taken, so the selected index is shown to come from the active
    // tab without a separate call on the application.
    EXPECT_EQ(app.GetSelectedModelIndex(), 1);
    EXPECT_EQ(app.GetModelProject(-1), app.GetModelProject(1));
    // Valid indices run from 0 to count - 1. With three models, index 3 must give null and not the
    // last model.
    EXPECT_EQ(app.GetModelProject(count), nullptr);
    // The numbers 0 and 5 are both refused with false; the return value is the only sign of it
    // that is checked.
    EXPECT_FALSE(frame->MoveToCorner(0));
    EXPECT_FALSE(frame->MoveToCorner(5));

    const QImage image = frame->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 400);
    const QString shot = env.Path(QStringLiteral("main-frame.png"));
    ASSERT_TRUE(image.save(shot));
    // A file that fails to load gives a null QImage of size 0 x 0, so equal sizes also prove that
    // the PNG could be read back. The pixels are not compared.
    EXPECT_TRUE(QImage(shot).size() == image.size());
}

// PlanFor still puts the empty path into the argument list, so Start has to treat an empty
// argument like no argument: the frame appears, with no document and no tabs.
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
    // Nothing in the test creates missing.revo. The first application is still alive at this
    // point, so the failed start must also cope with a second CRevoWinApp in the process.
    EXPECT_FALSE(other.Start(PlanFor(env.Path(QStringLiteral("missing.revo")))));
}

namespace {
// Takes the place of the network in the version check: it answers each request with the text in
// file and keeps the URL. The frame is given a plain pointer to it, so it has to outlive the
// application that uses it.
class FakeVersionServer : public IRevoVersionFetcher {
public:
    // Reports success for any URL and ignores the second argument. The body pointer is written
    // without a check, so the caller must pass a valid one.
    bool Fetch(const QUrl& url, const QString&, QByteArray* body) override
    {
        requests.push_back(url);
        *body = file;
        return true;
    }
    QByteArray file;
    // Grows over the whole life of the object, in order of arrival, so one server can count the
    // requests of several application runs.
    std::vector<QUrl> requests;
};
} // namespace

// Plays a file drop by sending the two events straight to the frame, with no real drag behind
// them. The application starts empty, so any document found afterwards came from the drop.
TEST(MainFrameTest, ADroppedFileBecomesTheDocument)
{
    WinTestEnvironment env;
    const QString path = env.CopySample();
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(QString())));
    CMainFrame* frame = app.GetMainFrame();
    // The events keep only a pointer to the mime data, so it is declared before both of them and
    // lives until the drop has been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and returns after the handler has run, which is why the accepted
    // flag can be read on the next line.
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    ASSERT_NE(app.GetDocument(), nullptr) << env.messages.join('\n').toStdString();
    EXPECT_EQ(app.GetDocument()->GetPathName(), path);
    EXPECT_EQ(frame->GetProjectWindow()->GetTabCount(), app.GetModelProjectCount());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("sample-car.revo")));
}

// Runs the start-up twice against one fake server, first with the automatic check off and then
// with it on, and expects a single request and a single question from both runs together.
TEST(MainFrameTest, StartUpVersionCheckAsksOnlyAboutANewerVersion)
{
    WinTestEnvironment env;
    // Must come before the plans are made: Make's last argument is whether an update host is set,
    // and without one the second run would not have the same plan.
    ASSERT_TRUE(CRevoAppSettings::WriteText(CRevoAppSettings::kUpdateHost, QStringLiteral("updates.example.org")));
    FakeVersionServer server;
    // The answer has two lines, the version on offer and then the page to open for it.
    server.file = "2103B20001\nhttps://updates.example.org/new.html\n";
    for (int autoCheck : {0, 1}) {
        SetAutoCheckLastVer(autoCheck);
        CRevoWinApp app;
        // The frame is created ahead of Start so that the fetcher and the URL opener are already
        // in place when Start runs the check.
        ASSERT_TRUE(app.CreateMainFrame());
        app.GetMainFrame()->SetVersionFetcher(&server);
        std::vector<QUrl> opened;
        // Collects the addresses the frame wants to open, so the test can see that none was opened
        // and no browser is launched.
        app.GetMainFrame()->SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo")}, GetAutoCheckLastVer(),
                                                       !CRevoCommandTarget::UpdateHost().isEmpty());
        plan.registerActive = false;
        ASSERT_TRUE(app.Start(plan));
        EXPECT_EQ(app.VersionCheckRan(), autoCheck == 1);
        EXPECT_TRUE(opened.empty()); // the test's message handler answers No
    }
    // The server outlives both passes of the loop, so exactly one request means that the pass with
    // the setting at 0 sent nothing.
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_TRUE(server.requests[0].toString().endsWith(QStringLiteral("&AUTO")));
    // The whole list is compared: the one question comes from the second pass, and the first pass
    // must have shown no message at all.
    EXPECT_EQ(env.messages, QStringList{RevoAppText(RevoAppStr::AskOpenDownloadPage)});
}

// Runs commands through the command target, as a menu would, and checks both the application state
// and what the menus then show.
TEST(MainFrameTest, FrameCommandsSwitchLanguageAndProjectWindow)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(QString())));
    CMainFrame* frame = app.GetMainFrame();
    CRevoCommandTarget& commands = frame->Commands();
    // 9 is the language id that goes with the English command and 17 the one that goes with the
    // Japanese command further down. A fresh environment is expected to start in English.
    EXPECT_EQ(app.GetCurrentLanguage(), 9);
    EXPECT_TRUE(commands.IsChecked(RevoCmd::LanguageEnglish));

    ASSERT_TRUE(commands.Execute(RevoCmd::LanguageJapanese));
    EXPECT_EQ(app.GetCurrentLanguage(), 17);
    // The choice must reach the stored option as well as the running application.
    EXPECT_EQ(GetLanguageOption(), 17);
    // IsChecked asks the command target directly, but the check marks on the menu actions are read
    // after this refresh.
    frame->UpdateCommandUi();
    EXPECT_TRUE(frame->FindAction(RevoCmd::LanguageJapanese)->isChecked());
    EXPECT_FALSE(frame->FindAction(RevoCmd::LanguageEnglish)->isChecked());
    // The menus come from the new language at once, items and menu titles alike.
    const auto menuTitle = [&](int i) { return frame->menuBar()->actions().at(i)->text(); };
    // The action is looked up again for each check and no pointer to it is kept, so the test holds
    // even if a language change rebuilds the menus.
    EXPECT_EQ(frame->FindAction(RevoCmd::FileNew)->text(), QString::fromUtf8("新規作成(&N)"));
    EXPECT_EQ(menuTitle(0), QString::fromUtf8("ファイル(&F)"));
    ASSERT_TRUE(commands.Execute(RevoCmd::LanguageEnglish));
    EXPECT_EQ(app.GetCurrentLanguage(), 9);
    EXPECT_EQ(frame->FindAction(RevoCmd::FileNew)->text(), QStringLiteral("&New"));
    EXPECT_EQ(menuTitle(0), QStringLiteral("&File"));

    EXPECT_TRUE(frame->GetProjectWindow()->isVisible());
    ASSERT_TRUE(commands.Execute(RevoCmd::ToggleProjectWindow));
    EXPECT_FALSE(frame->GetProjectWindow()->isVisible());
    EXPECT_FALSE(commands.IsChecked(RevoCmd::ToggleProjectWindow));
    ASSERT_TRUE(commands.Execute(RevoCmd::ToggleProjectWindow));
    EXPECT_TRUE(frame->GetProjectWindow()->isVisible());

    // The start-up check switch toggles the setting.
    ASSERT_TRUE(commands.Execute(RevoCmd::AutoCheckLatestVersion));
    // The command flips the setting, so ending at 0 also shows that the check was on before this
    // one execution.
    EXPECT_EQ(GetAutoCheckLastVer(), 0);
    EXPECT_FALSE(commands.IsChecked(RevoCmd::AutoCheckLatestVersion));
}

// The two open checks of an older document ask before they change every model; the answer is the
// user's: Cancel keeps the models as they are.
TEST(MainFrameTest, OpenChecksAskBeforeCorrectingOlderDocuments)
{
    // Pairs each check with a fragment that its question must contain, so a mix-up of the two
    // questions is noticed.
    const struct {
        ERevoOpenCheckDialog dialog;
        const char* asks;
    } cases[] = {{ERevoOpenCheckDialog::PlateLossFactorMass, "plate loss factor mass"},
                 {ERevoOpenCheckDialog::TrimFactor, "trim calculation factor 0.8"}};
    for (const auto& c : cases) {
        for (const bool ok : {false, true}) {
            // A new environment for each combination starts with an empty message list, which the
            // count of exactly one message below depends on.
            WinTestEnvironment env; // answers a question with Cancel
            CRevoWinApp app;
            ASSERT_TRUE(app.Start(PlanFor(QString())));
            // The handler is replaced after Start, so it covers just the question under test. It
            // captures env by reference and is therefore valid only within this pass.
            if (ok)
                CRevoDialogMessages::SetHandler([&](QWidget*, const QString& text, unsigned) {
                    // This handler replaces the environment's own, so it has to log the text
                    // itself or the message count below would be 0.
                    env.messages << text;
                    // 1 is the answer that counts as OK here: RunOpenCheckDialog is then expected
                    // to return true, and false for the environment's Cancel.
                    return 1;
                });
            EXPECT_EQ(app.RunOpenCheckDialog(c.dialog), ok) << c.asks;
            // Stops the test before messages[0] is read from an empty list, and also rejects a
            // question that is asked twice.
            ASSERT_EQ(env.messages.size(), 1) << c.asks;
            EXPECT_TRUE(env.messages[0].contains(QLatin1String(c.asks))) << qPrintable(env.messages[0]);
        }
    }
}

// F1 and Help > User Guide open the guide shipped with the suite, as formatted text.
TEST(MainFrameTest, HelpOpensTheShippedUserGuide)
{
    // Opens the guide through the command and searches the text as displayed, then runs the
    // command again to see that no second window appears.
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(QString())));
    CMainFrame* frame = app.GetMainFrame();
    QAction* guide = frame->FindAction(RevoCmd::HelpGuide);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->shortcut(), QKeySequence(Qt::Key_F1));
    ASSERT_TRUE(frame->Commands().Execute(RevoCmd::HelpGuide));
    CUserGuideWnd* window = CUserGuideWnd::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Plain text of the rendered page, so the topics are found whatever markup surrounds them.
    const QString text = window->GetBrowser()->toPlainText();
    for (const char* topic : {"SYSTEM", "ETL levels", "Hybrid data", "Analytical data", "python3-dbus"})
        EXPECT_TRUE(text.contains(QLatin1String(topic))) << topic;
    // A second F1 raises the same window.
    ASSERT_TRUE(frame->Commands().Execute(RevoCmd::HelpGuide));
    EXPECT_EQ(CUserGuideWnd::Current(), window);
    // Closed by the test itself so that the guide is not left open when the application goes out
    // of scope.
    window->close();
}

// Calls the interaction interface as a solver would and reads each step in two places: the status
// bar pane and the text in the shared memory.
TEST(MainFrameTest, ProgressShowsInStatusBarAndSharedMemory)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    // Only the frame is created and Start is not called, so progress has to work without any
    // document.
    ASSERT_TRUE(app.CreateMainFrame());
    // Passes this process's id, which differs between test processes that run at the same time.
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
    // The text holds lower limit, upper limit and position. Three single steps in the range 0 to
    // 50 give "0,50,3".
    EXPECT_EQ(app.ReadProgressText(), QByteArray("0,50,3"));
    // A second range set while progress runs extends the first and does not replace it: 50 + 20
    // gives an upper limit of 70, and the position stays at 3.
    ui.SetProgressRange(0, 20);
    EXPECT_EQ(app.ReadProgressText(), QByteArray("0,70,3"));
    ui.EndProgress();
    EXPECT_FALSE(bar->IsProgressShown());
    // BeginProgress also takes a wait cursor, and EndProgress must give it back; otherwise the
    // override cursor would stay on the application.
    EXPECT_EQ(app.GetProgress().GetWaitCursorCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Progress inside a wait cursor ends only its own.
    ui.BeginWaitCursor();
    // Nested use must balance: the outer wait cursor still counts 1 after EndProgress, and only
    // EndWaitCursor brings the count to 0 and removes the override cursor.
    ui.BeginProgress();
    ui.EndProgress();
    EXPECT_EQ(app.GetProgress().GetWaitCursorCount(), 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    ui.EndWaitCursor();
    EXPECT_EQ(app.GetProgress().GetWaitCursorCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Opens one window for each kind of table element, opens each a second time, and then deletes an
// element to see its window go with it.
TEST(MainFrameTest, TableWindowsByTemplateReusedAndClosedWithTheirElement)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();
    CHSEAProject* base = app.GetModelProject(0);
    ASSERT_NE(base, nullptr);

    // The first two elements differ only in their names, and it is the name "SPL Cabin Comparison"
    // that leads to the comparison template. The third gets its template from the ID set on it.
    // The 4 is the number of values, which shows later as four table rows.
    auto* plain = new CZoFunc(QStringLiteral("Plain"), 4, base);
    auto* comparison = new CZoFunc(QStringLiteral("SPL Cabin Comparison"), 4, base);
    auto* table = new CZoFunc(QStringLiteral("Table"), 4, base);
    table->SetID(ElementType::ContributionTable);
    // A plain element with no table behind it, for the refused case: opening it must return null
    // and leave the window count unchanged.
    CMElement* notTable = new CMElement(QStringLiteral("Folder"), base);

    struct Case {
        CMElement* element;
        const char* templateName;
    } cases[] = {{plain, "DataView"}, {comparison, "CompView"}, {table, "PCDataView"}};
    for (const Case& c : cases) {
        // A null result and a window of another class both come out of the cast as null, so the
        // one ASSERT below covers both.
        auto* window = qobject_cast<CHSEADataTableWnd*>(frame->OpenDataTableWindow(c.element, frame));
        ASSERT_NE(window, nullptr) << c.templateName;
        EXPECT_EQ(window->GetTemplateName(), QString::fromLatin1(c.templateName));
        // The second open activates the first window.
        EXPECT_EQ(frame->OpenDataTableWindow(c.element, frame), window);
    }
    // Six calls, two for each element, must have produced three windows, and the MDI area must
    // agree with the frame's own count.
    EXPECT_EQ(frame->GetTableWindowCount(), 3);
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(frame->OpenDataTableWindow(notTable, frame), nullptr);
    EXPECT_EQ(frame->FindTableWindow(plain)->GetTable()->rowCount(), 4);

    // The frame's table rules follow the active child.
    EXPECT_TRUE(CRevoCommandRules::IsAllowedByRule(RevoCmd::GraphSettings, frame->Commands().State()));
    EXPECT_TRUE(frame->Commands().IsEnabled(RevoCmd::CopyImage));

    // An element about to be deleted takes its window with it: nothing keeps a dangling pointer.
    CRevoElementWatch::Instance().ElementDeleting(plain);
    base->DeleteChild(plain, true);
    // A window closed with deleteLater stays in the MDI area until its deferred delete event is
    // handled, so the event is forced through before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->FindTableWindow(plain), nullptr);
    EXPECT_EQ(frame->GetTableWindowCount(), 2);
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 2);
}

// Adds two results to the base model, fills the popups by calling FillResultMenu directly, and
// then changes to a model without results to see the same popup refilled.
TEST(MainFrameTest, ResultMenusListTheSelectedModelsResults)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();
    CHSEAProject* base = app.GetModelProject(0);
    for (int i = 0; i < 2; ++i)
        new CHSEAResultData(base->GetASEADataBase(), QStringLiteral("Result %1").arg(i), base, nullptr);
    // The menus list the results of the selected model, and the active tab decides which model
    // that is, so the base model's tab must be in front before filling.
    frame->GetProjectWindow()->SetActiveTab(0);

    QMenu* energy = frame->GetResultMenu(RevoCmd::ResultEnergy);
    ASSERT_NE(energy, nullptr);
    frame->FillResultMenu(energy);
    QStringList texts;
    // Separators have no useful text, so each is written as "-", and the order and grouping can be
    // compared as one list.
    for (QAction* a : energy->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"All Results", "-", "Result 0", "Result 1"}));
    // An entry's data holds the number the frame knows it by: 9002 for "All Results", and 9000 for
    // the greyed "no result" entry at the end of the test.
    EXPECT_EQ(energy->actions().front()->data().toInt(), 9002);

    // The trim-optimisation block stays disabled without its setting.
    QMenu* trim = frame->GetResultMenu(RevoCmd::ResultTrimOptimisation);
    frame->FillResultMenu(trim);
    ASSERT_EQ(trim->actions().size(), 2);
    EXPECT_FALSE(trim->actions().front()->isEnabled());
    // An entry of that block, its cavity chosen, opens the optimisation for that cavity, once.
    CMElementList results;
    base->Find(ElementType::ResultData, results, true);
    ASSERT_GT(results.GetSize(), 0);
    // Calls the viewer directly, because the menu entry is disabled while the setting is absent
    // and could not be triggered.
    frame->OpenResultViewer(RevoCmd::ResultTrimOptimisation, results[0], QStringLiteral("Cabin front-"));
    CDlgTrimOptWnd* trimOpt = GetTrimOptDialog();
    ASSERT_NE(trimOpt, nullptr);
    EXPECT_EQ(trimOpt->Logic().GetTargets().GetAt(0), QStringLiteral("Cabin front-"));
    // A different cavity is asked for this time, yet the dialog already open must be the one
    // returned by GetTrimOptDialog.
    frame->OpenResultViewer(RevoCmd::ResultTrimOptimisation, results[0], QStringLiteral("Engine bay-"));
    EXPECT_EQ(GetTrimOptDialog(), trimOpt);
    CloseTrimOptDialog();
    // The dialog goes away through a deferred delete, so the pointer is null only once that event
    // has been processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetTrimOptDialog(), nullptr);

    // Another model without results: one greyed "no result", and the popup keeps its block.
    frame->GetProjectWindow()->SetActiveTab(1);
    // The popup filled earlier with four entries is used again, so a count of 1 shows that filling
    // removes the old entries first.
    frame->FillResultMenu(energy);
    ASSERT_EQ(energy->actions().size(), 1);
    EXPECT_EQ(energy->actions().front()->text(), QStringLiteral("no result"));
    EXPECT_FALSE(energy->actions().front()->isEnabled());
    EXPECT_EQ(energy->actions().front()->data().toInt(), 9000);
}

// Each menu uses a letter for one item only; the standard keys reach their commands; no item says
// its window is still to come.
TEST(MainFrameTest, MenusMnemonicsShortcutsAndWaitingCommands)
{
    // Walks the complete menu tree twice, once for the mnemonic letters and once for the tips, and
    // checks four shortcuts in between.
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();

    // A std::function and not auto, because the lambda calls itself for submenus and needs a name
    // it can capture by reference.
    std::function<void(const QString&, const QList<QAction*>&)> checkMenu = [&](const QString& where,
                                                                              const QList<QAction*>& actions) {
        // Created anew for each menu, since a letter has to be unique only among the items of the
        // same menu.
        QMap<QChar, QString> used;
        for (QAction* a : actions) {
            const QString text = a->text();
            // Stops one short of the end so that text[i + 1] exists; a lone ampersand at the very
            // end is not taken as a mnemonic.
            for (int i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != QLatin1Char('&'))
                    continue;
                // Two ampersands stand for a literal one. In "Cut && &Paste" the extra increment
                // together with the loop's own passes both, and the letter found is P.
                if (text[i + 1] == QLatin1Char('&')) {
                    ++i;
                    continue;
                }
                // Mnemonics ignore case, so "&n" and "&N" in one menu count as a clash.
                const QChar letter = text[i + 1].toUpper();
                EXPECT_FALSE(used.contains(letter))
                    << where.toStdString() << ": " << used.value(letter).toStdString() << " and " << text.toStdString();
                used[letter] = text;
                break;
            }
            if (QMenu* sub = a->menu()) {
                // Some menus fill themselves just before they are shown; the signal makes them do
                // so, and their entries are checked as the user would see them.
                emit sub->aboutToShow();
                checkMenu(where + QStringLiteral(" > ") + a->text(), sub->actions());
            }
        }
    };
    checkMenu(QStringLiteral("menu bar"), frame->menuBar()->actions());

    const std::pair<int, QKeySequence> keys[] = {{RevoCmd::FileOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
                                                 {RevoCmd::FileSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
                                                 {RevoCmd::HelpGuide, QKeySequence(Qt::Key_F1)},
                                                 {RevoCmd::EditDelete, QKeySequence(Qt::Key_Delete)}};
    for (const auto& [id, key] : keys) {
        ASSERT_NE(frame->FindAction(id), nullptr) << id;
        EXPECT_EQ(frame->FindAction(id)->shortcut(), key) << id;
    }

    // Every command's window exists: no item of any menu says it is still to come.
    frame->UpdateCommandUi();
    std::function<void(const QList<QAction*>&)> checkWaiting = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            EXPECT_FALSE(a->statusTip().startsWith(QStringLiteral("Not available yet"))) << a->text().toStdString();
            EXPECT_FALSE(a->toolTip().startsWith(QStringLiteral("Not available yet"))) << a->text().toStdString();
            if (QMenu* sub = a->menu())
                checkWaiting(sub->actions());
        }
    };
    checkWaiting(frame->menuBar()->actions());
    EXPECT_TRUE(frame->FindAction(RevoCmd::TrimCalcOptions)->isEnabled());
    EXPECT_TRUE(frame->FindAction(RevoCmd::FileSave)->statusTip().isEmpty());
}

// The File menu lists the documents opened and saved, newest first; choosing one opens it; one
// that cannot be read says why and leaves the list; the next program start lists them again.
TEST(MainFrameTest, RecentFilesOfTheFileMenu)
{
    // Follows the list through opening, saving under a new name, choosing an entry, a failed open
    // and a restart, reading the File menu afresh each time.
    WinTestEnvironment env;
    const QString sample = env.CopySample();
    const QString other = env.Path(QStringLiteral("other.revo"));
    // Returns the numbered entries, recognised by "&" and a digit, and the "Recent File"
    // placeholder. An enabled placeholder gets a different text, so the comparison with "Recent
    // File" alone also proves that it is greyed.
    const auto entries = [](CMainFrame* frame) {
        QMenu* file = frame->menuBar()->actions().front()->menu();
        // The entries are read after this signal, so the menu has had the chance to bring its list
        // up to date.
        emit file->aboutToShow();
        QStringList texts;
        for (QAction* a : file->actions())
            if (a->text().startsWith(QLatin1Char('&')) && a->text().at(1).isDigit())
                texts << a->text();
            else if (a->text() == QStringLiteral("Recent File"))
                texts << (a->isEnabled() ? QStringLiteral("Recent File (enabled)") : a->text());
        return texts;
    };
    {
        // The inner block ends this application before the next one starts, so the list seen there
        // can only come from what was stored.
        CRevoWinApp app;
        ASSERT_TRUE(app.Start(PlanFor(QString())));
        CMainFrame* frame = app.GetMainFrame();
        EXPECT_EQ(entries(frame), QStringList{"Recent File"});
        ASSERT_NE(app.OpenDocumentFile(sample), nullptr);
        // Saving under another name puts the new path at the head and moves the opened one to
        // second place, which the next check reads as 1 and 2.
        ASSERT_TRUE(app.GetDocument()->DoSave(other));
        EXPECT_EQ(entries(frame), (QStringList{"&1 other.revo", "&2 sample-car.revo"}));
        // RecentFileFirst is entry 1, so adding 1 addresses entry 2. The label shows just the file
        // name; the status tip carries the full path.
        EXPECT_EQ(frame->FindAction(RevoCmd::RecentFileFirst + 1)->statusTip(), sample);

        ASSERT_TRUE(frame->Commands().Execute(RevoCmd::RecentFileFirst + 1));
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_EQ(app.GetDocument()->GetPathName(), sample);
        EXPECT_EQ(entries(frame), (QStringList{"&1 sample-car.revo", "&2 other.revo"}));

        ASSERT_TRUE(QFile::remove(other));
        // Emptied so that the count below covers the failed open alone.
        env.messages.clear();
        // Execute still returns true, although the file is gone: the command was carried out, and
        // the failure shows as one message and the removed entry.
        ASSERT_TRUE(frame->Commands().Execute(RevoCmd::RecentFileFirst + 1));
        EXPECT_EQ(env.messages.size(), 1);
        EXPECT_EQ(entries(frame), QStringList{"&1 sample-car.revo"});
        // The open document gives way only to a document that was read.
        ASSERT_NE(app.GetDocument(), nullptr) << "the open document went with the file that cannot be read";
        EXPECT_EQ(app.GetDocument()->GetPathName(), sample);
    }
    CRevoWinApp again;
    ASSERT_TRUE(again.Start(PlanFor(QString())));
    EXPECT_EQ(entries(again.GetMainFrame()), QStringList{"&1 sample-car.revo"});

    // A second document of the same name in another folder: the two entries show their folders.
    const QString twin = QFileInfo(sample).dir().filePath(QStringLiteral("copy/sample-car.revo"));
    // The subfolder does not exist yet and has to be there before the document is saved into it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(twin).path()));
    ASSERT_NE(again.OpenDocumentFile(sample), nullptr);
    ASSERT_TRUE(again.GetDocument()->DoSave(twin));
    // The folder's name depends on the test environment, so the expected label is built from the
    // real path and not written out.
    const QString folder = QFileInfo(sample).dir().dirName();
    EXPECT_EQ(entries(again.GetMainFrame()),
              (QStringList{"&1 copy/sample-car.revo", "&2 " + folder + "/sample-car.revo"}));
}

// Renames the second model through its dialog and then looks at the model, the tab and the root of
// the tree, with no refresh called by the test in between.
TEST(MainFrameTest, RenamingAModelRelabelsItsTabAndTreeAtOnce)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();
    CDockTreeWnd* projectWindow = frame->GetProjectWindow();
    // The rename command works on the selected model, which is the one on the active tab.
    projectWindow->SetActiveTab(1);
    // The command blocks in a modal dialog, so RunAnswering gets a second function that fills in
    // and accepts the dialog while the command runs. An ASSERT inside a lambda leaves only that
    // lambda, not the test.
    RunAnswering([&] { ASSERT_TRUE(frame->Commands().Execute(RevoCmd::RenameModel)); },
                 [](QDialog* d) {
                     auto* dialog = qobject_cast<CDlgRename*>(d);
                     dialog->GetEdit()->setText(QStringLiteral("Lighter doors"));
                     dialog->accept();
                 });
    EXPECT_EQ(app.GetModelProject(1)->GetName(), QStringLiteral("Lighter doors"));
    EXPECT_EQ(projectWindow->findChild<QTabWidget*>()->tabText(1), QStringLiteral("Lighter doors"));
    EXPECT_EQ(projectWindow->GetTree(1)->topLevelItem(0)->text(0), QStringLiteral("Lighter doors"));
    EXPECT_TRUE(app.GetDocument()->IsModified());
}

// OK in the options sheet applies it: open tables show the new decimal places and weighting at
// once; only a change the document stores (the symmetric copy) marks it modified.
TEST(MainFrameTest, OptionsApplyToTheTablesAndOnlyStoredOnesModify)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();
    CHSEAOptions* options = app.GetActiveOptions();
    // Set directly on the options before the table opens, so the first reading has known decimals
    // and weighting whatever the defaults are.
    options->m_decimalPlaces = 2;
    options->m_weightingFilter = 1;

    // An SPL table: 60 dB at 100 Hz and 1 kHz, a difference column, one cell without data.
    CZoSubsystemTable columns;
    columns.Add(QStringLiteral("Cabin front-"));
    columns.Add(QStringLiteral("Diff."));
    auto* spl = new CMultiDBFunc(QStringLiteral("SPL test"), columns, 2, app.GetModelProject(0), ElementType::CavitySpl);
    // The row comes first in DataValue. Of the four cells, the second row's difference, at (1, 1),
    // is left unset on purpose and must appear as "---".
    spl->DataIndex(0) = 100.0;
    spl->DataIndex(1) = 1000.0;
    spl->DataValue(0, 0) = 60.0;
    spl->DataValue(1, 0) = 60.0;
    spl->DataValue(0, 1) = 3.0;
    auto* window = qobject_cast<CHSEADataTableWnd*>(frame->OpenDataTableWindow(spl, frame));
    ASSERT_NE(window, nullptr);
    // Reads row by row and starts at column 1, since column 0 holds the frequency. The order is
    // therefore level and difference at 100 Hz, then level and difference at 1 kHz.
    const auto cells = [&] {
        QStringList out;
        for (int r = 0; r < window->GetTable()->rowCount(); ++r)
            for (int c = 1; c < window->GetTable()->columnCount(); ++c)
                out << window->GetTable()->item(r, c)->text();
        return out;
    };
    // A-weighted: -19.14 dB at 100 Hz, +0.0002 dB at 1 kHz, with fixed decimals; the difference
    // and "no data" stay. The title says what the numbers are; columns are headed by subsystem.
    EXPECT_EQ(cells(), (QStringList{"40.86", "3.00", "60.00", "---"}));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("dB(A)"))) << qPrintable(window->windowTitle());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("A-weighted")));
    EXPECT_EQ(window->GetTable()->horizontalHeaderItem(1)->text(), QStringLiteral("Cabin front-"));
    EXPECT_FALSE(window->GetTable()->wordWrap());

    // Changes the three settings in the real options sheet and accepts it, so the values take the
    // same way as a user's. The combo box index equals the number of decimals.
    const auto runOptions = [&](int decimals, int filter, bool symmetric) {
        RunAnswering([&] { ASSERT_TRUE(frame->Commands().Execute(RevoCmd::Options)); },
                     [&](QDialog* d) {
                         auto* sheet = qobject_cast<CPSheetOptions*>(d);
                         sheet->GetDataViewPage()->GetDecimalPlaces()->setCurrentIndex(decimals);
                         sheet->GetDataViewPage()->GetWeightingFilter()->button(filter)->setChecked(true);
                         sheet->GetModelPage()->GetSymmetricCopy()->setChecked(symmetric);
                         sheet->accept();
                     });
    };
    // Remembered so that the first run can hand back the same value and leave the stored option as
    // it was.
    const bool symmetric = options->m_symmetricCopy != 0;
    runOptions(3, 0, symmetric);
    EXPECT_EQ(options->m_decimalPlaces, 3);
    EXPECT_EQ(options->m_weightingFilter, 0);
    // Decimals and weighting both changed here, yet the document must stay unmodified. The check
    // has to come before the symmetric copy is switched, which does mark it.
    EXPECT_FALSE(app.GetDocument()->IsModified());
    EXPECT_EQ(cells(), (QStringList{"60.000", "3.000", "60.000", "---"}));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("unweighted"))) << qPrintable(window->windowTitle());

    runOptions(3, 0, !symmetric);
    EXPECT_EQ(options->m_symmetricCopy != 0, !symmetric);
    EXPECT_TRUE(app.GetDocument()->IsModified());
}

} // namespace

// Checks that each switched-off command explains itself, then follows the tip's own instruction
// literally and confirms that the program would read the result.
TEST(MainFrameTest, CommandsASettingKeepsOffNameTheSettingAndHowToSetIt)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    ASSERT_TRUE(app.Start(PlanFor(env.CopySample())));
    CMainFrame* frame = app.GetMainFrame();
    frame->GetProjectWindow()->SetActiveTab(0);
    CHSEAProject* base = app.GetModelProject(0);
    // Gives the base model one result so that its result menus have something to list.
    new CHSEAResultData(base->GetASEADataBase(), QStringLiteral("Result"), base, nullptr);
    frame->UpdateCommandUi();
    QMenu* trim = frame->GetResultMenu(RevoCmd::ResultTrimOptimisation);
    ASSERT_NE(trim, nullptr);
    frame->FillResultMenu(trim);
    ASSERT_FALSE(trim->actions().isEmpty());

    // The actions are collected after the refresh and the menu fill above, so they carry their
    // final tips. A missing action is caught by the null check in the loop.
    const struct {
        QAction* action;
        const char* setting;
    } cases[] = {{frame->FindAction(RevoCmd::ImportQuillData), "EnableQuillImport"},
                 {frame->FindAction(RevoCmd::ImportModelDatabase), "EnableModelDatabase"},
                 {frame->FindAction(RevoCmd::ExportModelDatabase), "EnableModelDatabase"},
                 {frame->FindAction(RevoCmd::ImportDataFiles), "EnableDataFilesImport"},
                 {frame->FindAction(RevoCmd::ExportHSEAModel), "EnableHSEAModelExport"},
                 {trim->actions().front(), "EnableTrimOptimization"}};
    for (const auto& c : cases) {
        ASSERT_NE(c.action, nullptr) << c.setting;
        EXPECT_FALSE(c.action->isEnabled()) << c.setting;
        const QString tip = c.action->toolTip();
        EXPECT_TRUE(tip.contains(QStringLiteral("%1=1").arg(QLatin1String(c.setting)))) << tip.toStdString();
        // The tip shows the path in the platform's own notation, so the expected path is converted
        // in the same way before it is searched for.
        EXPECT_TRUE(tip.contains(QDir::toNativeSeparators(CSettingsStore::FilePath()))) << tip.toStdString();
        EXPECT_EQ(c.action->statusTip(), tip);
    }

    // The line the tip gives, in the section it names, is the setting as the program reads it.
    const QString tip = frame->FindAction(RevoCmd::ImportQuillData)->toolTip();
    // Captures the line to add and the section name out of the sentence. The line is matched as
    // \S+, so it may not contain a space: spaces in the key have to be written in escaped form.
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("add the line (\\S+=1) to the section \\[(\\w+)\\]")).match(tip);
    ASSERT_TRUE(line.hasMatch()) << tip.toStdString();
    const QString ini = env.Path(QStringLiteral("typed.ini"));
    {
        // The file is closed at the end of this block, which writes out its contents before
        // QSettings opens the same path.
        QFile typed(ini);
        ASSERT_TRUE(typed.open(QIODevice::WriteOnly));
        // The two-argument form of arg fills both places in one pass, so a "%20" in the captured
        // line is not mistaken for another placeholder.
        typed.write(QStringLiteral("[%1]\n%2\n").arg(line.captured(2), line.captured(1)).toUtf8());
    }
    QSettings typed(ini, QSettings::IniFormat);
    // In an INI file QSettings takes the section as the first part of the key and reads
    // backslashes in the line as further separators. The value is found only if section and line
    // together spell this full path.
    EXPECT_EQ(typed.value(QStringLiteral("Software/Vornhal Works/Revo/HSEA Options/EnableQuillImport")).toInt(), 1);

    // Set, the command is offered and its tip is its own again.
    CSettingsStore(QStringLiteral("Software\\Vornhal Works\\Revo\\HSEA Options"))
        .WriteInt(QStringLiteral("EnableQuillImport"), 1);
    // The setting was written behind the frame's back, so the enabled state and the tips are
    // refreshed before they are read.
    frame->UpdateCommandUi();
    QAction* quill = frame->FindAction(RevoCmd::ImportQuillData);
    EXPECT_TRUE(quill->isEnabled());
    EXPECT_FALSE(quill->toolTip().contains(QStringLiteral("EnableQuillImport")));
    // With the command available the explanation must be gone from both places, not just from the
    // tool tip.
    EXPECT_TRUE(quill->statusTip().isEmpty());
}
