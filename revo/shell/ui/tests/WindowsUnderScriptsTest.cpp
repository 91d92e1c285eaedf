// The model program's windows while a script works on the program a user started. A window is
// never deleted while a modal dialog of its own waits for the user: a script's call is served
// inside that dialog's event loop, and one that would delete the window (its result, its element
// or the whole document going, a look-up that deletes what it finds stale) is answered busy; once the user has closed the dialog, the same
// call goes through and the window lets go. A viewer a script opens is shown, as the one viewer of
// its kind for its result, and the main window names the document a script opened.
#include "ScriptedWindowsSupport.h"

#include "ui/CDlgClfMag.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CDlgModifyTrimAppliWnd.h"
#include "ui/CDlgModifyTrimWnd.h"

#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgBandView.h"
#include "views/ui/CDlgCavIcView.h"
#include "views/ui/CDlgCavPcView.h"

#include "automation/CRevoCavPcViewAuto.h"

#include "views/CCavIcView.h"
#include "views/CCavPcView.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "modeldb/CModelData.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

using namespace revo_win_test;
using namespace scripted_windows;

namespace {

// The pair of cavities whose leak CLF table a case opens.
const QString kLeakFrom = QStringLiteral("Engine bay");
const QString kLeakTo = QStringLiteral("Cabin front");

class WindowsUnderScriptsTest : public ScriptedSampleFixture {
public:
    void TearDown() override
    {
        CDlgClfMag::DestroyInstance();
        Settle();
    }
    /// Data > Analytical > Leak CLF... on the base model's cavities: a leak on a plate between
    /// them, its CLF table open; then the leaks are taken out again (as an EditTrims does), so
    /// the function the table shows is one a new look-up would delete.
    QWidget* OpenLeakClfTable()
    {
        CASEAModelData* data = m_base->GetASEAData();
        CModelData* model = data ? data->GetModelData() : nullptr;
        CZoTrimMapSet* set = nullptr;
        for (const QString& plate : model ? model->GetPlatesBetweenCavities(kLeakFrom, kLeakTo) : QStringList())
            if (!set)
                set = data->GetTrimDatabase()->GetTrimSet(plate);
        if (!set)
            return nullptr;
        auto* hole = new CZoCircLeak;
        hole->SetParams(0.002, 0.008, 0.0);
        hole->SetName(QStringLiteral("Hole"));
        set->AddLeak(hole);
        CZoCavity2Func* leaks = data->GetLeakClfData(kLeakFrom, kLeakTo);
        QWidget* table = leaks ? m_frame->OpenDataTableWindow(leaks, m_frame) : nullptr;
        set->DeleteAllLeaks();
        return table;
    }
};

} // namespace

TEST_F(WindowsUnderScriptsTest, NoScriptDeletesAWindowUnderItsOwnDialog)
{
    // A window opened as the user opens it, and the step that runs its modal child dialog.
    struct Window {
        const char* name;
        QString dialogClass;
        std::function<QWidget*(WindowsUnderScriptsTest&)> open;
        std::function<void(WindowsUnderScriptsTest&, QWidget*)> runDialog;
    };
    const Window windows[] = {
        {"cavity input viewer, User Contribution", QStringLiteral("CDlgUserContWnd"),
         [](WindowsUnderScriptsTest& t) -> QWidget* {
             return CContributionViewers::Open(9701, t.m_result, QStringLiteral("Cabin front-"), t.m_frame);
         },
         [](WindowsUnderScriptsTest&, QWidget* window) {
             auto* viewer = qobject_cast<CDlgCavIcView*>(window);
             ASSERT_NE(viewer, nullptr);
             viewer->View().SetView(CCavIcView::kContribution);
             viewer->UpdateView();
             ASSERT_GT(viewer->View().GetRowTable().GetCount(), 0);
             viewer->EditFactor(0);
         }},
        {"data table of Modal Energy, Search", QStringLiteral("CSearchDataInVectorDlg"),
         [](WindowsUnderScriptsTest& t) -> QWidget* {
             CMElement* energy = t.m_result->FindOneChild(QStringLiteral("Modal Energy"));
             if (!dynamic_cast<CZoVecFunc*>(energy))
                 return nullptr;
             return t.m_frame->OpenDataTableWindow(energy, t.m_frame);
         },
         [](WindowsUnderScriptsTest&, QWidget* window) {
             auto* table = qobject_cast<CHSEADataTableWnd*>(window);
             ASSERT_NE(table, nullptr);
             table->Search();
         }},
        {"Leak CLF table, Search", QStringLiteral("CSearchDataInVectorDlg"),
         [](WindowsUnderScriptsTest& t) { return t.OpenLeakClfTable(); },
         [](WindowsUnderScriptsTest&, QWidget* window) {
             auto* table = qobject_cast<CHSEADataTableWnd*>(window);
             ASSERT_NE(table, nullptr);
             table->Search();
         }},
        {"CLF Magnification, Add", QStringLiteral("CDlgSelectSubsystemPair"),
         [](WindowsUnderScriptsTest& t) -> QWidget* {
             t.m_frame->UpdateCommandUi();
             QAction* action = t.m_frame->FindAction(RevoCmd::ClfMagnification);
             if (!action || !action->isEnabled())
                 return nullptr;
             action->trigger();
             Settle();
             return GetClfMagDialog();
         },
         [](WindowsUnderScriptsTest&, QWidget* window) {
             auto* dialog = qobject_cast<CDlgClfMag*>(window);
             ASSERT_NE(dialog, nullptr);
             dialog->OnAdd();
         }},
    };
    // What a script does meanwhile.
    struct Path {
        const char* name;
        std::function<void(WindowsUnderScriptsTest&)> call;
    };
    const Path paths[] = {
        {"Remove(<result>, true)",
         [](WindowsUnderScriptsTest& t) {
             const int n = t.m_base->IndexOfChild(t.m_result);
             ASSERT_GE(n, 0);
             t.Call(t.BasePath(), "Remove", DISPATCH_METHOD, {n, true});
         }},
        {"ReopenProjectDocument",
         [](WindowsUnderScriptsTest& t) {
             t.Call(t.m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {t.m_env.CopySample()});
         }},
        {"CloseProjectFile", [](WindowsUnderScriptsTest& t) { t.Call(t.m_appPath, "CloseProjectFile", DISPATCH_METHOD); }},
        // Named as a look-up, but it deletes the leak CLF function of cavities without leaks.
        {"GetLeakCLFData",
         [](WindowsUnderScriptsTest& t) {
             t.Call(t.BasePath(), "GetLeakCLFData", DISPATCH_METHOD, {kLeakFrom, kLeakTo, short(1)});
         }},
        {"base model Remove(0, true)",
         [](WindowsUnderScriptsTest& t) { t.Call(t.BasePath(), "Remove", DISPATCH_METHOD, {0, true}); }},
    };

    for (const Window& w : windows) {
        for (const Path& p : paths) {
            SCOPED_TRACE(std::string(w.name) + " / " + p.name);
            // Each case on a fresh copy of the sample with the base model's result.
            CDlgClfMag::DestroyInstance();
            Settle();
            const QString copy = m_env.CopySample();
            ASSERT_NE(m_app.GetDocument() ? m_app.ReopenDocumentFile(copy) : m_app.OpenDocumentFile(copy), nullptr);
            m_base = m_app.GetModelProject(0);
            ASSERT_NE(m_base, nullptr);
            m_result = MakeHoodResult(m_base->GetASEAData(), QStringLiteral("Inputs"), QStringLiteral("Hood 1 mW"), 1e-3);
            ASSERT_NE(m_result, nullptr);
            QPointer<QWidget> window = w.open(*this);
            ASSERT_FALSE(window.isNull());

            QStringList dialogs;
            QString during;
            bool windowStayed = false;
            {
                ModalAnswers answers([&](QDialog* dialog) {
                    dialogs << QString::fromLatin1(dialog->metaObject()->className());
                    during = Outcome([&] { p.call(*this); });
                    Settle();
                    windowStayed = !window.isNull() && window->isVisible();
                    dialog->reject();
                });
                w.runDialog(*this, window);
            }
            EXPECT_EQ(dialogs, QStringList{w.dialogClass});
            EXPECT_EQ(during, kWaitingForDialog);
            EXPECT_TRUE(windowStayed);
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());

            // The dialog closed, the call goes through; the window lets go of what went.
            EXPECT_EQ(Outcome([&] { p.call(*this); }), QStringLiteral("answered"));
            Settle();
            if (window)
                window->grab();
        }
    }
}

// ShowOutputContributionWindow in the program a user started: the viewer is shown in a window,
// the one window of its kind for the result (the menu's closes, and a later menu viewer closes
// the script's), the window draws what the script switches, and the window and the viewer go
// together whoever closes them.
TEST_F(WindowsUnderScriptsTest, AScriptsViewerIsShownAsTheResultsOneViewerOfItsKind)
{
    const QString cabin = QStringLiteral("Cabin front-");
    const QString result =
        Call(BasePath(), "Child", DISPATCH_PROPERTYGET, {m_base->IndexOfChild(m_result)}).value<CAutoObjectRef>().path;
    ASSERT_FALSE(result.isEmpty());
    const auto showByScript = [&] {
        return Call(result, "ShowOutputContributionWindow", DISPATCH_METHOD, {cabin, short(0)}).value<CAutoObjectRef>().path;
    };
    const auto gone = [&](const QString& viewer) {
        return Outcome([&] { Call(viewer, "SwitchToSplView", DISPATCH_METHOD); }) != QStringLiteral("answered");
    };

    QPointer<QWidget> menu = CContributionViewers::Open(9601, m_result, cabin, m_frame);
    ASSERT_FALSE(menu.isNull());
    const QString viewer = showByScript();
    ASSERT_FALSE(viewer.isEmpty());
    Settle();
    EXPECT_TRUE(menu.isNull()) << "two viewers of one kind for one result";
    QPointer<CDlgCavPcView> shown = qobject_cast<CDlgCavPcView*>(CContributionViewers::Find(9600, m_result));
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->isVisible());
    ASSERT_NE(CRevoCavPcViewAuto::Find(m_result), nullptr);
    EXPECT_EQ(&shown->View(), &CRevoCavPcViewAuto::Find(m_result)->View());
    EXPECT_EQ(shown->windowTitle(), m_base->GetName() + QStringLiteral(" - ") + m_result->GetName());

    // What the script switches, the window shows.
    Call(viewer, "SwitchToEachPartContributionView", DISPATCH_METHOD);
    Settle();
    EXPECT_TRUE(shown->ViewRadio(CCavPcView::kEachPart)->isChecked());
    EXPECT_TRUE(shown->grab().save(result_views_test::PicturePath(QStringLiteral("script-cavity-power-viewer.png"))));

    // The menu's viewer takes the script's place: its window and its object go.
    menu = CContributionViewers::Open(9601, m_result, cabin, m_frame);
    Settle();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(CRevoCavPcViewAuto::Find(m_result), nullptr);
    EXPECT_TRUE(gone(viewer));
    EXPECT_EQ(CContributionViewers::Find(9600, m_result), menu.data());

    // The user closes a script's viewer window: the viewer goes with it.
    const QString second = showByScript();
    Settle();
    EXPECT_TRUE(menu.isNull());
    shown = qobject_cast<CDlgCavPcView*>(CContributionViewers::Find(9600, m_result));
    ASSERT_FALSE(shown.isNull());
    shown->close();
    Settle();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(CRevoCavPcViewAuto::Find(m_result), nullptr);
    EXPECT_TRUE(gone(second));

    // The script closes it: the window goes.
    const QString third = showByScript();
    Settle();
    shown = qobject_cast<CDlgCavPcView*>(CContributionViewers::Find(9600, m_result));
    ASSERT_FALSE(shown.isNull());
    Call(third, "CloseWindow", DISPATCH_METHOD);
    Settle();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(CContributionViewers::Find(9600, m_result), nullptr);

    // A band viewer the same way: shown, and the band the script chooses is the window's.
    const QString band = Call(result, "ShowOutputContributionWindow", DISPATCH_METHOD, {cabin, short(1)})
                             .value<CAutoObjectRef>()
                             .path;
    Settle();
    QPointer<CDlgPcView> bandWindow = qobject_cast<CDlgPcView*>(CContributionViewers::Find(9500, m_result));
    ASSERT_FALSE(bandWindow.isNull());
    EXPECT_TRUE(bandWindow->isVisible());
    Call(band, "SetFreqIndex", DISPATCH_METHOD, {3});
    Settle();
    EXPECT_EQ(bandWindow->BandCombo()->currentIndex(), 3);
    bandWindow->close();
    Settle();
    EXPECT_TRUE(gone(band));
}

// The main window names the document whoever opened or closed it.
TEST_F(WindowsUnderScriptsTest, TheMainWindowNamesTheDocumentAScriptOpened)
{
    const QString file = m_env.CopySample();
    const QString named = QFileInfo(file).fileName() + QStringLiteral(" - Revo");
    ASSERT_EQ(m_frame->windowTitle(), named);
    Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Revo"));
    Call(m_appPath, "OpenProjectDocument", DISPATCH_METHOD, {file});
    EXPECT_EQ(m_frame->windowTitle(), named);
    Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD);
    Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {file});
    EXPECT_EQ(m_frame->windowTitle(), named);
}

// A context menu waits for the user as a dialog does, and a script's call is served in its loop:
// one that would delete the window under the menu, or change the model the menu's commands act
// on, is answered busy while the menu is open, and the window stays. Once the menu has closed the
// same call goes through.
TEST_F(WindowsUnderScriptsTest, NoScriptWritesUnderAContextMenu)
{
    constexpr int kModel = 1;
    struct Menu {
        const char* name;
        /// Opens the window the menu belongs to, as the user does.
        std::function<QWidget*(WindowsUnderScriptsTest&)> open;
        /// Pops the menu up as the user's right-click does; returns when the menu has closed.
        std::function<void(QWidget*)> popUp;
    };
    const Menu menus[] = {
        {"Trim Application table",
         [](WindowsUnderScriptsTest& t) -> QWidget* {
             if (!t.Press(RevoCmd::ModifyTrims) || !GetModifyTrimDialog())
                 return nullptr;
             if (!GetModifyTrimAppliDialog())
                 GetModifyTrimDialog()->GetButton(1041)->click();
             return GetModifyTrimAppliDialog();
         },
         [](QWidget* window) {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), window->mapToGlobal(QPoint(20, 20)));
             QCoreApplication::sendEvent(window, &event);
         }},
        {"project window",
         [](WindowsUnderScriptsTest& t) -> QWidget* { return t.m_frame->GetProjectWindow(); },
         [](QWidget* window) { emit window->customContextMenuRequested(QPoint(20, 20)); }},
    };
    const char* const paths[] = {"Remove Model", "Reopen", "Close"};
    const QString busyInMenu = QStringLiteral("1 The model program is waiting for a menu to close.");

    for (const Menu& m : menus) {
        for (const char* path : paths) {
            SCOPED_TRACE(std::string(m.name) + " / " + path);
            ASSERT_TRUE(OpenFreshSample(kModel));
            QPointer<QWidget> window = m.open(*this);
            ASSERT_FALSE(window.isNull());
            const int models = m_app.GetModelProjectCount();

            bool menuSeen = false;
            bool windowStayed = false;
            int modelsDuring = -1;
            QString during;
            QTimer::singleShot(0, [&] {
                // Inside the menu's loop, while it waits for the user.
                QWidget* menu = QApplication::activePopupWidget();
                menuSeen = menu != nullptr;
                during = ApplyScripted(QLatin1String(path), kModel, nullptr);
                Settle();
                windowStayed = !window.isNull() && window->isVisible();
                modelsDuring = m_app.GetDocument() ? m_app.GetModelProjectCount() : 0;
                if (menu)
                    menu->close();
            });
            m.popUp(window);
            Settle();
            EXPECT_TRUE(menuSeen);
            EXPECT_EQ(during, busyInMenu);
            EXPECT_TRUE(windowStayed);
            EXPECT_EQ(modelsDuring, models);

            // The menu closed, the call goes through.
            EXPECT_EQ(ApplyScripted(QLatin1String(path), kModel, nullptr), kAnswered);
            Settle();
        }
    }
}
