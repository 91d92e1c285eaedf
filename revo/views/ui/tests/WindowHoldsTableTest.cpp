// The result windows of the model program, one case per row of docs/window-holds.md in this
// folder: each window is opened on a result of a copy of the sample as the user opens it, each
// path its row names destroys what it holds, and the program still answers while the window is
// closed or shows nothing of what went. A window with a modal dialog of its own is not deleted
// under it: a script's path is answered busy until the dialog is closed.
#include "WindowHoldsSupport.h"

#include "ui/CHSEADataTableWnd.h"

#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgCavPcView.h"
#include "views/ui/CDlgColorBar.h"
#include "views/ui/CDlgCustomGraph.h"
#include "views/ui/CDlgSelectSPLsSrcWnd.h"
#include "views/ui/CDlgUserContWnd.h"
#include "views/ui/CPowerFlowFrame.h"

#include "views/CCavPcView.h"
#include "views/RevoViewsStringIds.h"

#include "element/CZoVecFunc.h"
#include "model/CHSEAResultData.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace window_holds_test;
using revo_win_test::ModalAnswers;

namespace {

const QString kCabin = QStringLiteral("Cabin front-");
const QStringList kFolders = {QStringLiteral("revo/views/ui/")};

class ViewWindowHoldsTest : public WindowHoldsFixture {
public:
    void TearDown() override
    {
        CloseColorBarDialog();
        CloseCustomGraphDialog();
        WindowHoldsFixture::TearDown();
    }
};

using Fixture = ViewWindowHoldsTest;

/// What the user reads once the path went: true when the window shows nothing stale.
using Check = std::function<void(Fixture&, QWidget*)>;

struct Case {
    QString key;
    std::function<QWidget*(Fixture&)> open;
    Check check;
    /// Runs the window's own modal dialog (of the row itself for a modal row); none when empty.
    std::function<void(Fixture&, QWidget*)> runDialog;
    QString dialogClass;
};

/// Closed once its result went or was recalculated: what it showed is gone.
void ExpectClosed(Fixture&, QWidget* window)
{
    EXPECT_TRUE(window == nullptr || !window->isVisible()) << "still open: " << window->windowTitle().toStdString();
}

QWidget* OpenCavityPower(Fixture& t)
{
    return CContributionViewers::Open(9601, t.m_result, kCabin, t.m_frame);
}

/// The cavity power viewer's factor dialog on its first row, as a click on the row opens it.
void EditFirstFactor(Fixture&, QWidget* window)
{
    auto* viewer = qobject_cast<CDlgCavPcView*>(window);
    ASSERT_NE(viewer, nullptr);
    viewer->View().SetView(CCavPcView::kContribution);
    viewer->UpdateView();
    ASSERT_GT(viewer->View().GetRowTable().GetCount(), 0);
    viewer->EditFactor(0);
}

std::vector<Case> Cases()
{
    return {
        {QStringLiteral("CDlgCavPcView"), OpenCavityPower, ExpectClosed, EditFirstFactor, QStringLiteral("CDlgUserContWnd")},
        {QStringLiteral("CDlgPcView"),
         [](Fixture& t) { return CContributionViewers::Open(9501, t.m_result, kCabin, t.m_frame); }, ExpectClosed, {}, {}},
        {QStringLiteral("viewer window of a script's viewer (any of the five viewers above, opened by "
                        "`ShowOutputContributionWindow` / `ShowInputContributionWindow`) (`revo/views/ui/CContributionViewers`)"),
         [](Fixture& t) -> QWidget* {
             t.Call(t.ResultPath(), "ShowOutputContributionWindow", DISPATCH_METHOD, {kCabin, short(0)});
             Fixture::Settle();
             return CContributionViewers::Find(9600, t.m_result);
         },
         ExpectClosed, {}, {}},
        // A modal row: its own dialog is the one run.
        {QStringLiteral("CDlgUserContWnd"), OpenCavityPower, ExpectClosed, EditFirstFactor, QStringLiteral("CDlgUserContWnd")},
        {QStringLiteral("CDlgSelectSPLsSrcWnd"),
         [](Fixture& t) -> QWidget* {
             auto* viewer = qobject_cast<CDlgCavPcView*>(OpenCavityPower(t));
             if (!viewer)
                 return nullptr;
             viewer->View().SetView(CCavPcView::kSpl);
             viewer->UpdateView();
             return GetSelectSPLsSrcWindow();
         },
         [](Fixture& t, QWidget* window) {
             ExpectClosed(t, window);
             EXPECT_EQ(GetSelectSPLsSrcWindow(), nullptr);
         },
         {}, {}},
        {QStringLiteral("CDlgColorBar"),
         [](Fixture& t) -> QWidget* {
             if (!CContributionViewers::Open(9501, t.m_result, kCabin, t.m_frame))
                 return nullptr;
             return GetColorBarDialog();
         },
         // The bar outlives its viewer (a recalculated result keeps the bar's link, a destroyed one
         // leaves none); Apply then says that no viewer is linked.
         [](Fixture& t, QWidget* window) {
             auto* bar = qobject_cast<CDlgColorBar*>(window);
             if (!bar)
                 return;
             EXPECT_EQ(bar->GetLinkedResult(), t.m_result);
             t.m_env.messages.clear();
             bar->accept();
             EXPECT_EQ(t.m_env.messages, QStringList{RevoViewsText(RevoViewsStr::MsgNoLinkedViewer)});
         },
         {}, {}},
        {QStringLiteral("CDlgCustomGraph"),
         [](Fixture& t) -> QWidget* {
             auto* energy = dynamic_cast<CZoVecFunc*>(t.m_result->FindOneChild(QStringLiteral("Modal Energy")));
             if (!energy || !t.m_frame->OpenDataTableWindow(energy, t.m_frame))
                 return nullptr;
             Fixture::Settle();
             t.Press(RevoCmd::GraphSettings);
             CDlgCustomGraph* dialog = GetCustomGraphDialog();
             return dialog && dialog->GetDocument() == energy ? dialog : nullptr;
         },
         [](Fixture&, QWidget* window) {
             auto* dialog = qobject_cast<CDlgCustomGraph*>(window);
             if (!dialog)
                 return;
             EXPECT_EQ(dialog->GetDocument(), nullptr);
             EXPECT_FALSE(dialog->GetMainManual()->isEnabled());
         },
         {}, {}},
        // The same call as the result menu's Power Flow after its band and threshold questions.
        {QStringLiteral("CPowerFlowFrame"),
         [](Fixture& t) { return t.m_frame->OpenPowerFlowWindow(t.m_result, kCabin, 3, 80.0); }, ExpectClosed, {}, {}},
    };
}

std::vector<sea_window_holds::Row> Rows()
{
    return sea_window_holds::RowsIn(QStringLiteral("revo"), kFolders);
}

} // namespace

TEST(ViewWindowHoldsTableTest, EveryRowOfTheTableHasItsCase)
{
    ASSERT_FALSE(Rows().empty()) << sea_window_holds::TablePath().toStdString();
    EXPECT_EQ(sea_window_holds::CasesMismatch(Rows(), Cases()), QString());
}

// Each row opened plainly, then each path it names: the program answers and the window lets go.
TEST_F(ViewWindowHoldsTest, EachPathOfEachRowLeavesTheWindowClosedOrEmpty)
{
    const std::vector<Case> cases = Cases();
    for (const sea_window_holds::Row& row : Rows()) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        ASSERT_NE(c, nullptr) << row.label.toStdString();
        if (row.answeredBusy)
            continue; // its paths are answered busy: the next test
        for (const QString& path : row.paths) {
            SCOPED_TRACE((c->key.left(40) + QStringLiteral(" / ") + path).toStdString());
            Fresh();
            QPointer<QWidget> window = c->open(*this);
            ASSERT_FALSE(window.isNull());
            Apply(path);
            EXPECT_EQ(Read(), QStringLiteral("answered"));
            c->check(*this, window);
            if (window)
                window->grab(); // a window left on freed data reads it here
            CloseColorBarDialog();
            CloseCustomGraphDialog();
        }
    }
}

// A row with a modal dialog of its own (or a modal row): while the dialog runs, every path a script
// can take is answered busy and the window and its dialog stay; once the dialog is closed the
// same call goes through and the window lets go.
TEST_F(ViewWindowHoldsTest, ScriptsAreAnsweredBusyUnderTheWindowsOwnDialog)
{
    const std::vector<Case> cases = Cases();
    int runs = 0;
    for (const sea_window_holds::Row& row : Rows()) {
        const Case* c = sea_window_holds::CaseOf(cases, row);
        ASSERT_NE(c, nullptr) << row.label.toStdString();
        if (!c->runDialog)
            continue;
        for (const QString& path : row.paths) {
            if (!IsScripted(path))
                continue;
            SCOPED_TRACE((c->key + QStringLiteral(" / ") + path).toStdString());
            ++runs;
            Fresh();
            QPointer<QWidget> window = c->open(*this);
            ASSERT_FALSE(window.isNull());
            QStringList dialogs;
            QString during;
            QString read;
            bool windowStayed = false;
            bool dialogStayed = false;
            QString typed;
            {
                ModalAnswers answers([&](QDialog* dialog) {
                    dialogs << QString::fromLatin1(dialog->metaObject()->className());
                    auto* factor = qobject_cast<CDlgUserContWnd*>(dialog);
                    if (factor)
                        factor->GetPercentEdit()->setText(QStringLiteral("42"));
                    during = Script(path);
                    read = Read();
                    Settle();
                    windowStayed = !window.isNull() && window->isVisible();
                    dialogStayed = dialog->isVisible() || dialog->result() == 0;
                    if (factor)
                        typed = factor->GetPercentEdit()->text();
                    dialog->reject();
                });
                c->runDialog(*this, window);
            }
            EXPECT_EQ(dialogs, QStringList{c->dialogClass});
            EXPECT_EQ(during, kWaitingForDialog);
            EXPECT_EQ(read, QStringLiteral("answered")) << "a read is served under the dialog";
            EXPECT_TRUE(windowStayed);
            EXPECT_TRUE(dialogStayed);
            if (c->dialogClass == QLatin1String("CDlgUserContWnd"))
                EXPECT_EQ(typed, QStringLiteral("42")) << "the dialog keeps what the user typed";
            ASSERT_FALSE(window.isNull());

            EXPECT_EQ(Script(path), QStringLiteral("answered"));
            if (path != QLatin1String("Recalc"))
                m_result = nullptr;
            Settle();
            c->check(*this, window);
            if (window)
                window->grab();
        }
    }
    EXPECT_GT(runs, 0);
}

// A result destroyed without any notice (its model deletes it as a replacement does): the power
// flow window closes with it, and the colour bar links no viewer.
TEST_F(ViewWindowHoldsTest, AResultDestroyedWithoutNoticeLeavesNoWindowOnIt)
{
    Fresh();
    QPointer<QWidget> flow = m_frame->OpenPowerFlowWindow(m_result, kCabin, 3, 80.0);
    ASSERT_FALSE(flow.isNull());
    ASSERT_NE(CContributionViewers::Open(9501, m_result, kCabin, m_frame), nullptr);
    QPointer<CDlgColorBar> bar = GetColorBarDialog();
    ASSERT_FALSE(bar.isNull());
    ASSERT_EQ(bar->GetLinkedResult(), m_result);

    m_base->DeleteChild(m_result);
    m_result = nullptr;
    Settle();
    EXPECT_TRUE(flow.isNull() || !flow->isVisible()) << "the power flow window stays on a destroyed result";
    if (flow) {
        // Apply in its setting pane would rebuild from the result.
        static_cast<CPowerFlowFrame*>(flow.data())->GetSettingView()->GetApplyButton()->click();
        flow->grab();
    }
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(bar->GetLinkedResult(), nullptr);
}

// A cavity viewer (the IL=0 model's viewer is one) offers the base model's results as its
// reference: one of them deleted by the project window or removed by a script is no longer
// offered, whether it was the chosen reference (the viewer, on a result that stays, then says
// "normalized by NONE") or not (the choice stays).
TEST_F(ViewWindowHoldsTest, ACavityViewersReferenceGoneShowsNormalizedByNone)
{
    struct Case {
        QString path;
        bool chosen; ///< the result deleted is the chosen reference
    };
    const Case cases[] = {
        {QStringLiteral("Delete"), true},
        {QStringLiteral("Remove"), true},
        {QStringLiteral("Delete"), false},
        {QStringLiteral("Remove"), false},
    };
    const QString none = QStringLiteral("normalized by NONE");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path + (c.chosen ? QStringLiteral(", chosen") : QStringLiteral(", not chosen"))).toStdString());
        Fresh();
        CHSEAResultData* viewed = m_result;
        CHSEAProject* model = m_base;
        const int index = m_index;
        // The result deleted: a result of the base model, listed in its tab.
        m_index = 0;
        m_base = m_app.GetModelProject(0);
        m_result = MakeHoodResult(m_base->GetASEAData(), QStringLiteral("Inputs 0"), QStringLiteral("Base 1 mW"), 1e-3);
        ASSERT_NE(m_result, nullptr);
        m_app.GetDocument()->NotifyElementAdded(0, m_result);
        const QString name = m_result->GetName();

        QPointer<CDlgCavPcView> viewer = qobject_cast<CDlgCavPcView*>(CContributionViewers::Open(9601, viewed, kCabin, m_frame));
        ASSERT_FALSE(viewer.isNull());
        viewer->View().SetView(CCavPcView::kContribution);
        viewer->UpdateView();
        QComboBox& combo = *viewer->ReferenceCombo();
        const int at = combo.findText(c.chosen ? name : none);
        ASSERT_GE(at, 0);
        ASSERT_GE(combo.findText(name), 0);
        combo.setCurrentIndex(at);
        emit combo.activated(at);
        ASSERT_EQ(viewer->View().GetReference(), c.chosen ? m_result : nullptr);

        Apply(c.path);
        m_index = index;
        m_base = model;
        m_result = viewed;
        EXPECT_EQ(Read(), QStringLiteral("answered"));
        ASSERT_FALSE(viewer.isNull()) << "the viewer's own result stays";
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->View().GetReference(), nullptr);
        EXPECT_EQ(combo.currentText(), none);
        EXPECT_EQ(combo.findText(name), -1) << "the deleted result is still offered";
        viewer->grab();
    }
}

// File > Exit with the colour bar open: the bar goes with the program's windows, so that nothing
// of the program is left on screen to keep it running (a window that stays visible, does not
// belong to another window and counts for the program's end).
TEST_F(ViewWindowHoldsTest, FileExitLeavesNoColourBarOnScreen)
{
    Fresh();
    ASSERT_NE(CContributionViewers::Open(9501, m_result, kCabin, m_frame), nullptr);
    Settle();
    ASSERT_NE(GetColorBarDialog(), nullptr);
    ASSERT_TRUE(GetColorBarDialog()->isVisible());
    QAction* exit = nullptr;
    for (QAction* action : m_frame->findChildren<QAction*>())
        if (action->text() == QStringLiteral("E&xit"))
            exit = action;
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    Settle();
    ASSERT_FALSE(m_frame->isVisible()) << "File > Exit did not close the main window";
    QStringList left;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QWindow* window = w->windowHandle();
        if (w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose) && !(window && window->transientParent()))
            left << QString::fromLatin1(w->metaObject()->className());
    }
    EXPECT_EQ(left.join(QLatin1Char(',')).toStdString(), std::string()) << "left on screen after File > Exit";
}
