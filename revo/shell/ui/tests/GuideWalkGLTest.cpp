// The user guide's walk through the model program, step by step as a newcomer follows it: File >
// New from the shipped model file, the engine bay made a source with one watt, a solve, the SPL
// table of the left footwell with its chart and the 3D model; then Model > Copy Model, a trim
// change on the copy (the heavy layer of the left lower dash's trim 5 mm thicker), its solve, and
// the copy's footwell compared with the base model's result, as the comparison window shows it.
// Then the power flow into the footwell, its cavity power contribution viewer, and File > Save.
// On the way it writes the guide's images of the model program's windows (the 3D model needs
// OpenGL, hence xcb under a virtual X server).
#include "RevoWinTestSupport.h"

#include "ui/C3DModelView2.h"
#include "ui/CColorComboBox.h"
#include "ui/CDlg1WInputPowerDataWnd.h"
#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgNewModelWnd.h"
#include "ui/CDlgSelectSrc.h"
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CDlgShowDataWnd.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CHSEADataTableWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CPSheetNewModelWnd.h"
#include "ui/CRevo3DModelFrame.h"
#include "ui/CRevoDialogMessages.h"
#include "ui/CRevoWinApp.h"

#include "views/ui/CContributionViewers.h"
#include "ui/CDlgSelectFreq.h"

#include "exchange/CModelImporter.h"
#include "modify/CDlgModifyLayer.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "element/CZoStdDataList.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "gfx/CGfxCalc.h"

#include "SeaGuideImages.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace revo_win_test;

namespace {

const QString kFootwell = QStringLiteral("Footwell front-C-L");
const QString kShell = QStringLiteral("Dash lower-L");

/// Answers the modal dialogs that come up, in order, as a user would; a step returns false when
/// the dialog is not its own. A dialog no step answers within two minutes fails the walk and is
/// closed, so that the call waiting for it returns.
class WalkScript {
public:
    using Step = std::function<bool(QWidget*)>;
    WalkScript()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && m_next < m_steps.size() && m_steps[m_next](modal)) {
                ++m_next;
                m_unanswered = nullptr;
                return;
            }
            if (modal != m_unanswered) {
                m_unanswered = modal;
                m_since.start();
            } else if (modal && m_since.elapsed() > 120000) {
                ADD_FAILURE() << "unanswered dialog " << modal->metaObject()->className() << " \""
                              << modal->windowTitle().toStdString() << "\"";
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                m_unanswered = nullptr;
            }
        });
        m_timer.start();
    }
    void Add(Step step) { m_steps.push_back(std::move(step)); }
    bool Done() const { return m_next == m_steps.size(); }

private:
    QTimer m_timer;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QWidget* m_unanswered = nullptr;
    QElapsedTimer m_since;
};

/// Picks `name` in a subsystem chooser and accepts it.
void Choose(CDlgSelectSubsystem* chooser, const QString& name)
{
    const int at = chooser->GetCombo()->findText(name);
    EXPECT_GE(at, 0) << name.toStdString() << " not offered";
    chooser->GetCombo()->setCurrentIndex(at);
    chooser->accept();
}

class GuideWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy's question is answered Yes, as the user who asked for it does.
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
            m_env.messages << text;
            const unsigned buttons = flags & 0xF;
            return buttons == 3 || buttons == 4 ? 6 : 1; // Yes, else OK

        });
        m_app = std::make_unique<CRevoWinApp>();
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo")}, 0, false);
        plan.registerActive = false;
        plan.runVersionCheck = false;
        ASSERT_TRUE(m_app->Start(plan));
        m_frame = m_app->GetMainFrame();
        m_frame->resize(1000, 640);
        m_frame->show();
    }
    void TearDown() override
    {
        CloseModifyTrimDialog();
        m_app.reset();
    }

    /// The result the menu offers under the command on the active model's tab, opened on
    /// `subsystem`; the show-data choice, when it comes, is answered by `choice`.
    void OpenResult(int model, int command, const QString& resultName, const QString& subsystem,
                    std::function<void(CDlgShowDataWnd*)> choice = {})
    {
        m_frame->GetProjectWindow()->SetActiveTab(model);
        m_frame->UpdateCommandUi();
        QAction* entry = revo_win_test::ResultMenuEntry(m_frame, command, resultName);
        ASSERT_NE(entry, nullptr) << resultName.toStdString();
        WalkScript script;
        if (choice)
            script.Add([choice](QWidget* w) {
                auto* show = qobject_cast<CDlgShowDataWnd*>(w);
                if (!show)
                    return false;
                choice(show);
                return true;
            });
        entry->trigger();
        CDlgSelectSubsystem* chooser = m_frame->GetProjectWindow()->GetSubsystemDialog();
        ASSERT_NE(chooser, nullptr);
        Choose(chooser, subsystem);
        EXPECT_TRUE(script.Done());
    }
    /// Solve > Solve by One Watt on the model's tab, on its analytical data; the result.
    CHSEAResultData* SolveOneWatt(int model)
    {
        m_frame->GetProjectWindow()->SetActiveTab(model);
        m_frame->UpdateCommandUi();
        EXPECT_TRUE(m_frame->FindAction(RevoCmd::SolveOneWatt)->isEnabled());
        m_frame->FindAction(RevoCmd::SolveOneWatt)->trigger();
        CDlgSolveWnd* solve = GetSolveDialog();
        if (!solve) {
            ADD_FAILURE() << "no solve dialog";
            return nullptr;
        }
        EXPECT_EQ(solve->GetModelDataChoice()->checkedId(), 1) << "the analytical data are offered";
        solve->GetButton(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(GetSolveDialog(), nullptr);
        return dynamic_cast<CHSEAResultData*>(
            m_app->GetModelProject(model)->FindOne(QStringLiteral("ASEA Result [1W Engine bay]"), 51, true));
    }
    /// Shows the window holding `inner` alone and maximised in the main frame and saves the
    /// frame as the guide's image `name`.
    void ShootInFrame(QWidget* inner, const QString& name)
    {
        QWidget* w = inner;
        while (w && !qobject_cast<QMdiSubWindow*>(w))
            w = w->parentWidget();
        auto* sub = qobject_cast<QMdiSubWindow*>(w);
        ASSERT_NE(sub, nullptr) << name.toStdString();
        sub->showMaximized();
        m_frame->GetMdiArea()->setActiveSubWindow(sub);
        sea_guide::Shoot(m_frame, name);
    }

    WinTestEnvironment m_env;
    std::unique_ptr<CRevoWinApp> m_app;
    CMainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(GuideWalkTest, ANewModelATrimChangeOnItsCopyAndTheComparisonWithTheBase)
{
    // File > New > Model files: the shipped model file with its text; the cavity points closed.
    {
        WalkScript script;
        script.Add([](QWidget* w) {
            auto* d = qobject_cast<CDlgNewModelWnd*>(w);
            if (!d)
                return false;
            d->SetChoice(CModelImporter::kModelFiles);
            d->GetOkButton()->click();
            return true;
        });
        script.Add([](QWidget* w) {
            auto* sheet = qobject_cast<CPSheetNewModelWnd*>(w);
            if (!sheet)
                return false;
            sheet->GetModelPage()->GetFileEdit()->setText(SeaSourceDir() + "/examples/sample-car.xml");
            sheet->accept();
            return true;
        });
        script.Add([](QWidget* w) {
            auto* points = qobject_cast<CDlgCavityVolWnd*>(w);
            if (!points)
                return false;
            points->reject();
            return true;
        });
        m_frame->FindAction(RevoCmd::FileNew)->trigger();
        ASSERT_TRUE(script.Done());
    }
    ASSERT_NE(m_app->GetModelProject(0), nullptr) << qPrintable(m_env.messages.join('\n'));
    m_frame->GetProjectWindow()->SetActiveTab(0);

    // Solve > Source Subsystems: the underbody. Solve > One-Watt Input Power Data: its 1 W.
    {
        WalkScript script;
        script.Add([](QWidget* w) {
            auto* sources = qobject_cast<CDlgSelectSrc*>(w);
            if (!sources)
                return false;
            sources->OnAdd();
            Choose(sources->GetChooser(), QStringLiteral("Engine bay"));
            sources->accept();
            return true;
        });
        m_frame->UpdateCommandUi();
        m_frame->FindAction(RevoCmd::SourceSubsystems)->trigger();
        ASSERT_TRUE(script.Done());
    }
    m_frame->UpdateCommandUi();
    m_frame->FindAction(RevoCmd::OneWattInputPower)->trigger();
    auto* oneWatt = m_frame->findChild<CDlg1WInputPowerDataWnd*>();
    ASSERT_NE(oneWatt, nullptr);
    {
        WalkScript script;
        script.Add([](QWidget* w) {
            auto* chooser = qobject_cast<CDlgSelectSubsystem*>(w);
            if (!chooser)
                return false;
            Choose(chooser, QStringLiteral("Engine bay"));
            return true;
        });
        oneWatt->GetButton(2002)->click();
        ASSERT_TRUE(script.Done());
    }
    ASSERT_EQ(oneWatt->GetDataSetBox()->currentText(), QStringLiteral("1W Engine bay"));
    oneWatt->GetButton(4800)->click();
    QApplication::processEvents();

    // Solve > Solve by One Watt, then Results > SPL > the result > the footwell: its table and chart.
    CHSEAResultData* baseResult = SolveOneWatt(0);
    ASSERT_NE(baseResult, nullptr);
    OpenResult(0, RevoCmd::ResultSpl, baseResult->GetName(), kFootwell,
               [](CDlgShowDataWnd* show) {
                   show->GetChoice()->button(0)->click();
                   show->accept();
               });
    CMElement* spl = baseResult->FindOneChild(QStringLiteral("SPL [%1-]").arg(kFootwell));
    ASSERT_NE(spl, nullptr);
    CHSEADataTableWnd* splWindow = m_frame->FindTableWindow(spl);
    ASSERT_NE(splWindow, nullptr);
    ShootInFrame(splWindow, QStringLiteral("revo-spl-table.png"));

    // View > 3D Model: the car beside the project window.
    m_frame->UpdateCommandUi();
    m_frame->FindAction(RevoCmd::Open3DModel)->trigger();
    CRevo3DModelFrame* model3d = CRevo3DModelFrame::GetOpenFrame();
    ASSERT_NE(model3d, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(model3d->Get3DView()->GetEngine() != nullptr, 60000);
    ShootInFrame(model3d, QStringLiteral("revo-project-window.png"));

    // Model > Copy Model: the copy is the second model.
    m_frame->UpdateCommandUi();
    ASSERT_TRUE(m_frame->FindAction(RevoCmd::CopyModel)->isEnabled());
    m_frame->FindAction(RevoCmd::CopyModel)->trigger();
    ASSERT_EQ(m_app->GetModelProjectCount(), 2) << qPrintable(m_env.messages.join('\n'));
    const int copy = 1;

    // Model > Modify Trims on the copy: the floor towards the footwell, its first trim's layers,
    // the heavy layer 5 mm thicker; OK in both dialogs.
    m_frame->GetProjectWindow()->SetActiveTab(copy);
    m_frame->UpdateCommandUi();
    ASSERT_TRUE(m_frame->FindAction(RevoCmd::ModifyTrims)->isEnabled());
    m_frame->FindAction(RevoCmd::ModifyTrims)->trigger();
    CDlgModifyTrimWnd* trims = GetModifyTrimDialog();
    ASSERT_NE(trims, nullptr);
    QComboBox* cavities = trims->GetCavityBox();
    cavities->setCurrentIndex(cavities->findText(kFootwell));
    emit cavities->activated(cavities->currentIndex());
    QTableWidget* shells = trims->GetShellList();
    for (int r = 0; r < shells->rowCount(); ++r)
        if (shells->item(r, 0)->text() == kShell)
            emit shells->cellClicked(r, 0);
    ASSERT_EQ(trims->Logic().GetShell(), kShell);
    ASSERT_GT(trims->GetTrimList()->rowCount(), 0);
    trims->SelectTrimRow(0);
    trims->GetButton(1013)->click();
    CDlgModifyLayerWnd* layers = GetModifyLayerDialog();
    ASSERT_NE(layers, nullptr);
    int heavy = -1;
    for (int r = 0; r < layers->GetGrid()->rowCount(); ++r)
        if (layers->GetGrid()->item(r, 1)->text() == QStringLiteral("Plate"))
            heavy = r;
    ASSERT_GE(heavy, 0);
    layers->SetCurrentLayer(heavy);
    QLineEdit* thickness = layers->GetEdit(CDlgModifyLayer::kThickness);
    thickness->setText(QString::number(thickness->text().toDouble() + 5.0));
    layers->GetButton(4005)->click();
    layers->findChild<QPushButton*>(QStringLiteral("1"))->click();
    QApplication::processEvents();
    trims->findChild<QPushButton*>(QStringLiteral("1"))->click();
    QApplication::processEvents();
    ASSERT_EQ(GetModifyTrimDialog(), nullptr);

    // The copy solved, and its footwell compared with the base model's result.
    CHSEAResultData* copyResult = SolveOneWatt(copy);
    ASSERT_NE(copyResult, nullptr);
    OpenResult(copy, RevoCmd::ResultSpl, copyResult->GetName(), kFootwell, [&](CDlgShowDataWnd* show) {
        EXPECT_EQ(show->GetChoice()->button(2)->text(), QStringLiteral("Compare with result")) << "as the guide names it";
        show->GetChoice()->button(2)->click();
        const auto named = show->GetList()->findItems(baseResult->GetName(), Qt::MatchExactly);
        ASSERT_EQ(named.size(), 1);
        show->GetList()->setCurrentItem(named.front());
        show->accept();
    });
    auto* comparisonWindow = qobject_cast<CHSEADataTableWnd*>(m_frame->GetMdiArea()->activeSubWindow()->widget());
    ASSERT_NE(comparisonWindow, nullptr);
    EXPECT_EQ(comparisonWindow->GetTemplateName(), "CompView");
    QTableWidget* table = comparisonWindow->GetTable();
    ASSERT_EQ(table->rowCount(), copyResult->GetFreqCount());
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("Diff."));
    // What the user reads: the copy's level, the base model's and their difference, in every
    // band; the trim change reached the copy's solve and nothing else.
    const QString field = kFootwell + QStringLiteral("-");
    double largest = 0.0;
    for (int b = 0; b < table->rowCount(); ++b) {
        SCOPED_TRACE(testing::Message() << copyResult->GetFreq(b) << " Hz");
        const double mine = GetAWeightingDecibel(copyResult->GetFreq(b), copyResult->GetSPLValue(field, b));
        const double theirs = GetAWeightingDecibel(baseResult->GetFreq(b), baseResult->GetSPLValue(field, b));
        EXPECT_NEAR(table->item(b, 1)->text().toDouble(), mine, 0.006);
        EXPECT_NEAR(table->item(b, 2)->text().toDouble(), theirs, 0.006);
        EXPECT_NEAR(table->item(b, 3)->text().toDouble(), copyResult->GetSPLValue(field, b) - baseResult->GetSPLValue(field, b), 0.006);
        largest = std::max(largest, std::abs(copyResult->GetSPLValue(field, b) - baseResult->GetSPLValue(field, b)));
    }
    EXPECT_GT(largest, 0.5) << "the trim change shows in no band of the comparison";
    ShootInFrame(comparisonWindow, QStringLiteral("revo-comparison.png"));

    // Results > Power Flow on the copy's footwell at 250 Hz (where the trim change shows most), the
    // default threshold.
    const int band = [&] {
        for (int b = 0; b < copyResult->GetFreqCount(); ++b)
            if (copyResult->GetFreq(b) >= 250.0)
                return b;
        return 0;
    }();
    RunAnswering([&] { OpenResult(copy, RevoCmd::ResultPowerFlow, copyResult->GetName(), kFootwell); },
                 [&](QDialog* dialog) {
                     if (auto* freq = qobject_cast<CDlgSelectFreq*>(dialog)) {
                         freq->GetCombo()->setCurrentIndex(band);
                         freq->OnSelectionChange(band);
                     }
                     dialog->accept();
                 });
    QMdiSubWindow* flow = m_frame->GetMdiArea()->activeSubWindow();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->windowTitle().startsWith(kFootwell)) << flow->windowTitle().toStdString();
    ShootInFrame(flow->widget(), QStringLiteral("revo-power-flow.png"));

    // Results > Cavity Power Contribution on the copy's footwell: its viewer.
    RunAnswering([&] { OpenResult(copy, RevoCmd::ResultCavityPowerContribution, copyResult->GetName(), kFootwell); },
                 [](QDialog* dialog) { dialog->accept(); });
    QWidget* viewer = CContributionViewers::Find(RevoCmd::ResultCavityPowerContribution, copyResult);
    ASSERT_NE(viewer, nullptr);
    viewer->resize(900, 560);
    sea_guide::Shoot(viewer, QStringLiteral("revo-contribution-viewer.png"));

    // File > Save: where, asked once; the document read back holds both models and their results.
    const QString saved = m_env.Path(QStringLiteral("walk.revo"));
    {
        WalkScript script;
        script.Add([&saved](QWidget* w) {
            auto* files = qobject_cast<QFileDialog*>(w);
            if (!files)
                return false;
            files->selectFile(saved);
            static_cast<QDialog*>(files)->accept();
            return true;
        });
        m_frame->UpdateCommandUi();
        m_frame->FindAction(RevoCmd::FileSave)->trigger();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_FALSE(m_app->GetDocument()->IsModified());
    CRevoProject reread;
    CZoStdDataList keyed;
    QString error;
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(saved, reread, keyed, &error)) << error.toStdString();
    ASSERT_EQ(reread.GetModelProjectCount(), 2);
    for (int m = 0; m < 2; ++m)
        EXPECT_NE(reread.GetModelProject(m)->FindOne(baseResult->GetName(), 51, true), nullptr) << m;

    sea_guide::ExpectGuideImagesCurrent(QStringLiteral("revo-"));
}
