// The rows of docs/window-holds.md for the design program's project window, its set-up dialogs
// and the child frames, each run through the paths its row names (offscreen, with the program's
// automation served as a script reaches it): a modal dialog answers every scripted path busy and
// stays as it was; a window that outlives such a path lets go of what it held.
#include "HarloWinTestSupport.h"
#include "WindowHoldsSupport.h"

#include "ui/CDlgBenchmarkMappingTableWnd.h"
#include "ui/CDlgDefPartRefAreaWnd.h"
#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CDlgEditInputSubsystemsWnd.h"
#include "ui/CDlgMakeUserPartsWnd.h"
#include "ui/CDlgSelCalcPartsWnd.h"
#include "ui/CDlgSetRevoProjectWnd.h"
#include "ui/CDlgSystemGroupingWnd.h"
#include "ui/CDlgWizardBarWnd.h"
#include "ui/CHarloFrame.h"
#include "ui/CHarloView.h"

#include "shell/CHarloStartupPlan.h"
#include "shell/CHarloUpdateCheck.h"
#include "shell/HarloCommandIds.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CRevoProject.h"
#include "element/CZoStringList.h"
#include "framework/ui/CZoMDIChildFrame.h"

#include "SeaWindowHolds.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <functional>

using namespace harlo_window_holds;

namespace {

class WindowHoldsTableTest : public HarloWinTest {
protected:
    void SetUp() override
    {
        HarloWinTest::SetUp();
        m_file = WriteProject(*MakePopulatedProject());
        CHarloStartupPlan plan = CHarloStartupPlan::Make({QStringLiteral("harlo"), m_file}, false,
                                                         !CHarloUpdateCheck::Host().isEmpty());
        plan.checkSiblings = false;
        m_app->SetStartDialogRunner([] {});
        ASSERT_TRUE(m_app->Start(plan));
        ASSERT_TRUE(CAutoServer::Instance()) << "the program serves no automation (no session bus?)";
    }
    void TearDown() override
    {
        CDlgDeleteModelsWnd::CloseDeleteModelsDialog();
        LetEventsRun();
        HarloWinTest::TearDown();
    }
    /// The project open again when a case has closed it.
    void EnsureOpen()
    {
        if (!m_app->GetProjectDocument())
            m_app->OpenDocumentFile(m_file);
        ASSERT_NE(m_app->GetProjectDocument(), nullptr);
    }
    CHarloDoc& Doc() { return *m_app->GetHarloDoc(); }
    std::vector<QPointer<CZoMDIChildFrame>> ChildFrames()
    {
        std::vector<QPointer<CZoMDIChildFrame>> frames;
        for (QMdiSubWindow* w : Frame().GetMdiArea()->subWindowList())
            if (auto* frame = qobject_cast<CZoMDIChildFrame*>(w))
                frames.emplace_back(frame);
        return frames;
    }

    QString m_file;
};

/// A row's case: a modal dialog's opener, or a window's opener with what its user reads once the
/// path has run, and the modal child it opens where it has one.
struct HoldCase {
    QString key;
    ModalOpener modal;                  ///< modal rows
    std::function<QWidget*()> open;     ///< other rows: the window as a user opens it
    std::function<void(QWidget*)> gone; ///< what the user reads after the path (the window may be gone)
    ModalOpener child;                  ///< the window's own modal dialog, if any
    /// Runs a path of the row other than Close on the open window and checks what it shows then.
    std::function<void(const QString& path, QWidget*)> other = {};
};

} // namespace

TEST_F(WindowHoldsTableTest, EveryRowOfTheTableHasItsCaseAndKeepsToItsPaths)
{
    const std::vector<HoldCase> cases = {
        {QStringLiteral("CDlgDefSystemComponentsWnd"),
         Modal<CDlgDefSystemComponentsWnd>([this] { Doc().DefineSystem(1, 2); }), {}, {}, {}},
        {QStringLiteral("CDlgEditInputSubsystemsWnd"),
         Modal<CDlgEditInputSubsystemsWnd>([this] { Doc().EditInputSubsystems(1, 2); }), {}, {}, {}},
        // The new SYSTEM dialog of Define SYSTEM.
        {QStringLiteral("CDlgMakeUserPartsWnd"),
         [this](const Act& act) {
             OnModal<CDlgDefSystemComponentsWnd>([act](CDlgDefSystemComponentsWnd* define) {
                 OnModal<CDlgMakeUserPartsWnd>([act](CDlgMakeUserPartsWnd* add) { act(add); });
                 ButtonOf(define, 1020)->click();
                 define->reject();
             });
             Doc().DefineSystem(1, 2);
         },
         {}, {}, {}},
        {QStringLiteral("CDlgSelCalcPartsWnd"),
         Modal<CDlgSelCalcPartsWnd>([this] { m_app->RunSelectPartsDialog(1); }), {}, {}, {}},
        // The summary's grouping command makes the same call.
        {QStringLiteral("CDlgSystemGroupingWnd"),
         Modal<CDlgSystemGroupingWnd>([this] {
             CDlgSystemGroupingWnd grouping(Project()->GetSystemGroup(2, 1), &Frame());
             grouping.exec();
         }),
         {}, {}, {}},
        {QStringLiteral("CDlgBenchmarkMappingTableWnd"),
         Modal<CDlgBenchmarkMappingTableWnd>([this] { Doc().OnNameMapping(); }), {}, {}, {}},
        {QStringLiteral("CDlgDefPartRefAreaWnd"),
         Modal<CDlgDefPartRefAreaWnd>([this] { m_app->RunDefineRefAreaDialog(1); }), {}, {}, {}},
        {QStringLiteral("CDlgSetRevoProjectWnd"),
         Modal<CDlgSetRevoProjectWnd>([this] {
             QString quill;
             m_app->RunSetRevoProjectDialog(*Project()->GetModel(1)->GetLink(), false, quill);
         }),
         {}, {}, {}},
        {QStringLiteral("CDlgWizardBarWnd"),
         Modal<CDlgWizardBarWnd>([this] {
             SetProgressLevel(Project(), 20);
             Frame().OnCommand(HarloCmd::SetTargetModel);
         }),
         {}, {}, {}},
        {QStringLiteral("CDlgDeleteModelsWnd"), {},
         [this]() -> QWidget* {
             // A model that Set As Default can take: linked to a model program project.
             auto* spare = new CHarloModelData(QStringLiteral("Spare"), nullptr, true);
             Project()->AddModel(spare);
             spare->GetLink()->SetProjectFile(QStringLiteral("spare.revo"));
             CZoStringList inputs;
             inputs.Add(QStringLiteral("spare-input.txt"));
             spare->GetLink()->SetInputPowerFiles(inputs);
             m_app->ShowDeleteModelsDialog();
             CDlgDeleteModelsWnd* dialog = CDlgDeleteModelsWnd::Instance();
             EXPECT_TRUE(dialog && dialog->List()->rowCount() == 1);
             return dialog;
         },
         [](QWidget*) { EXPECT_EQ(CDlgDeleteModelsWnd::Instance(), nullptr); }, {},
         // Spare ticked, then made the default model (its ID goes to the old default model):
         // the window follows, Spare leaves its list and the old default model takes the row
         // under Spare's former ID, unticked; then Delete > Yes deletes no model, and the
         // models are as the path left them.
         [this](const QString& path, QWidget* window) {
             ASSERT_EQ(path, QStringLiteral("Set As Default"));
             auto* dialog = qobject_cast<CDlgDeleteModelsWnd*>(window);
             ASSERT_NE(dialog, nullptr);
             ASSERT_EQ(dialog->List()->item(0, 1)->text(), QStringLiteral("Spare"));
             dialog->List()->item(0, 0)->setCheckState(Qt::Checked);
             const QString spareId = dialog->List()->item(0, 0)->text();
             const QStringList before{Project()->GetModel(0)->GetName(), Project()->GetModel(1)->GetName()};
             m_ui->answer = IHarloUserInteraction::Answer::Yes;
             Doc().SwitchToDefaultModel(2);
             ASSERT_EQ(Project()->GetModel(1)->GetName(), QStringLiteral("Spare")) << "Set As Default did not run";
             ASSERT_EQ(CDlgDeleteModelsWnd::Instance(), dialog);
             ASSERT_EQ(dialog->List()->rowCount(), 1);
             EXPECT_EQ(dialog->List()->item(0, 1)->text(), before[1]);
             EXPECT_EQ(dialog->List()->item(0, 0)->text(), spareId);
             EXPECT_EQ(dialog->List()->item(0, 0)->checkState(), Qt::Unchecked);
             m_ui->messages.clear();
             dialog->accept();
             LetEventsRun();
             QStringList models;
             for (int i = 0; i < Project()->GetModelCount(); ++i)
                 models << Project()->GetModel(i)->GetName();
             EXPECT_EQ(models.join(QLatin1Char('|')).toStdString(),
                       (QStringList{before[0], QStringLiteral("Spare"), before[1]}).join(QLatin1Char('|')).toStdString())
                 << "a model was deleted that was not ticked";
             EXPECT_EQ(CDlgDeleteModelsWnd::Instance(), nullptr);
             m_ui->answer = IHarloUserInteraction::Answer::No;
         }},
        {QStringLiteral("CHarloFrame"), {},
         [this]() -> QWidget* { return Frame().ProjectFrames().empty() ? nullptr : Frame().ProjectFrames().front(); },
         [this](QWidget*) { EXPECT_TRUE(Frame().ProjectFrames().empty()); },
         [this](const Act& act) {
             Frame().ProjectFrames().front()->GetView()->selectRow(1);
             OnModal<CDlgDefSystemComponentsWnd>([act](CDlgDefSystemComponentsWnd* define) { act(define); });
             Frame().OnCommand(HarloCmd::DefineSystem);
         }},
        {QStringLiteral("CZoMDIChildFrame"), {},
         [this]() -> QWidget* {
             const auto frames = ChildFrames();
             return frames.empty() ? nullptr : frames.front().data();
         },
         [this](QWidget*) { EXPECT_TRUE(ChildFrames().empty()); }, {}},
    };

    const auto rows = sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/shell/ui/"),
                                                                         QStringLiteral("framework/ui/")});
    ASSERT_FALSE(rows.empty()) << sea_window_holds::TablePath().toStdString();
    EXPECT_EQ(sea_window_holds::CasesMismatch(rows, cases), QString());

    for (const auto& row : rows) {
        const HoldCase* found = sea_window_holds::CaseOf(cases, row);
        if (!found)
            continue;
        const HoldCase& c = *found;
        SCOPED_TRACE(QStringLiteral("%1 (line %2)").arg(c.key).arg(row.line).toStdString());
        EXPECT_FALSE(row.paths.isEmpty());
        EnsureOpen();
        if (row.answeredBusy) {
            ExpectModalRowAnsweredBusy(c.modal, row.paths, m_file);
            continue;
        }
        ASSERT_TRUE(c.open && c.gone);
        for (const QString& path : row.paths) {
            SCOPED_TRACE(path.toStdString());
            EnsureOpen();
            // With its modal child open first: the scripted paths are answered busy and the window
            // stays; once the child has ended the same calls go through.
            if (c.child) {
                QPointer<QWidget> window = c.open();
                ASSERT_FALSE(window.isNull());
                bool ran = false;
                c.child([&](QDialog* dialog) {
                    ran = true;
                    ExpectAnsweredBusy(dialog, {path}, m_file);
                    EXPECT_FALSE(window.isNull()) << "the window went under its dialog";
                });
                LetEventsRun();
                EXPECT_TRUE(ran);
                EXPECT_FALSE(window.isNull());
            }
            QPointer<QWidget> window = c.open();
            ASSERT_FALSE(window.isNull());
            if (path != QStringLiteral("Close")) {
                ASSERT_TRUE(c.other) << "no way of applying this path here";
                c.other(path, window);
                // The next path starts from the project as written.
                if (m_app->GetProjectDocument())
                    EXPECT_TRUE(ScriptedCall(QStringLiteral("CloseProjectFile")).ran);
                LetEventsRun();
                continue;
            }
            const ScriptAnswer closed = ScriptedCall(QStringLiteral("CloseProjectFile"));
            EXPECT_TRUE(closed.ran) << closed.text.toStdString();
            LetEventsRun();
            bool answered = false;
            EXPECT_EQ(ReadProjectFile(&answered), QString());
            EXPECT_TRUE(answered) << "the program does not answer";
            EXPECT_TRUE(window.isNull()) << "the window outlived its project";
            c.gone(window);
        }
    }
}

// The Delete Models window holds its project by guard: a project deleted by a path that does not
// close the window first (here, directly) closes it, and nothing reads the freed project.
TEST_F(WindowHoldsTableTest, DeleteModelsLetsGoOfAProjectDeletedUnderIt)
{
    auto project = MakePopulatedProject();
    project->AddModel(new CHarloModelData(QStringLiteral("Spare"), nullptr, true));
    bool after = false;
    QPointer<CDlgDeleteModelsWnd> dialog =
        CDlgDeleteModelsWnd::ShowDeleteModelsDialog(project.get(), [&after] { after = true; }, &Frame());
    ASSERT_EQ(dialog->List()->rowCount(), 1);
    EXPECT_EQ(dialog->List()->item(0, 1)->text(), QStringLiteral("Spare"));
    project.reset();
    LetEventsRun();
    EXPECT_TRUE(dialog.isNull()) << "the window outlived its project";
    EXPECT_EQ(CDlgDeleteModelsWnd::Instance(), nullptr);
    if (dialog) {
        dialog->CheckAll(true);
        m_ui->answer = IHarloUserInteraction::Answer::Yes;
        dialog->accept();
    }
    EXPECT_FALSE(after);
    // The program's own project is untouched and its Delete Models opens on it.
    m_app->ShowDeleteModelsDialog();
    ASSERT_NE(CDlgDeleteModelsWnd::Instance(), nullptr);
    EXPECT_EQ(CDlgDeleteModelsWnd::Instance()->List()->rowCount(), Project()->GetModelCount() - 2);
}
