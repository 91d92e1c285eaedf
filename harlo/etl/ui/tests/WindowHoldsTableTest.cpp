// The rows of docs/window-holds.md for the ETL windows and dialogs, each run through the paths its
// row names on a copy of the sample design project, opened as a user opens them from its summary
// (offscreen, with the program's automation served as a script reaches it): a modal dialog
// answers every scripted path busy and stays as it was; a modeless window closes or shows only
// what is still there.
#include "ui/tests/SummaryWinTestSupport.h"
#include "ui/tests/WindowHoldsSupport.h"

#include "etl/ui/CDlgExchangeEtl.h"
#include "etl/ui/CDlgExchangedModelInfo.h"
#include "etl/ui/CDlgPostProcessing.h"
#include "etl/ui/CDlgSelOutputLevel.h"
#include "etl/ui/CDlgSelTargetCavityWnd.h"
#include "etl/ui/CDlgSetLevelToCalcWnd.h"
#include "etl/ui/CUserEtlWindow.h"

#include "ui/CDlgDefSystemComponentsWnd.h"
#include "ui/CDlgDeleteModelsWnd.h"
#include "ui/CSummaryCommands.h"

#include "shell/CHarloStartupPlan.h"
#include "shell/CHarloUpdateCheck.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/HarloIds.h"

#include "SeaWindowHolds.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>

#include <functional>

using namespace harlo_window_holds;

namespace {

/// A row's case: a modal dialog's opener, or a window's opener, what its user reads before the
/// path, and a check of what the user reads after it (the window may be gone).
struct HoldCase {
    QString key;
    ModalOpener modal;
    std::function<QWidget*()> open;
    std::function<void(const QString& path, QPointer<QWidget> window)> check;
};

class WindowHoldsTableTest : public SummaryWinTest {
protected:
    void SetUp() override
    {
        SummaryWinTest::SetUp();
        CHarloStartupPlan plan = CHarloStartupPlan::Make({QStringLiteral("harlo")}, false, !CHarloUpdateCheck::Host().isEmpty());
        plan.checkSiblings = false;
        m_app->SetStartDialogRunner([] {});
        ASSERT_TRUE(m_app->Start(plan));
        ASSERT_TRUE(CAutoServer::Instance()) << "the program serves no automation (no session bus?)";
        OpenSample();
        ASSERT_NE(Project(), nullptr);
    }
    void TearDown() override
    {
        CloseExchangeEtlAcDialog();
        CloseUserEtlWindows(kHarloKindAcoustic);
        ClosePostProcessingDialog();
        CloseExchangedModelInfoDialog();
        CDlgDeleteModelsWnd::CloseDeleteModelsDialog();
        LetEventsRun();
        SummaryWinTest::TearDown();
    }
    /// The sample open as saved, a third model beside its two first ones, and its summary open.
    void Fresh()
    {
        if (m_app->GetProjectDocument()) {
            ASSERT_TRUE(ScriptedCall(QStringLiteral("CloseProjectFile")).ran);
            LetEventsRun();
        }
        ASSERT_NE(m_app->OpenDocumentFile(m_project), nullptr);
        if (Project()->GetModelCount() < 3) {
            auto* spare = static_cast<CHarloModelData*>(Project()->GetModel(1)->Duplicate(nullptr));
            spare->SetName(QStringLiteral("Spare"));
            Project()->AddModel(spare);
        }
        ASSERT_NE(OpenSummary(2), nullptr);
    }
    CSummaryDoc& Summary() { return SummaryFrame(2)->GetSummaryDoc(); }
    QString ModelName(int i) { return Project()->GetModel(i)->GetName(); }

    /// The paths as a user (or a script) takes them.
    void Apply(const QString& path)
    {
        if (path == QStringLiteral("Close")) {
            const ScriptAnswer closed = ScriptedCall(QStringLiteral("CloseProjectFile"));
            EXPECT_TRUE(closed.ran) << closed.text.toStdString();
        } else if (path == QStringLiteral("Delete Models")) {
            // Every model the dialog offers, checked, and Delete answered Yes.
            m_app->ShowDeleteModelsDialog();
            CDlgDeleteModelsWnd* dialog = CDlgDeleteModelsWnd::Instance();
            ASSERT_NE(dialog, nullptr);
            ASSERT_GT(dialog->List()->rowCount(), 0);
            dialog->CheckAll(true);
            m_ui->answer = IHarloUserInteraction::Answer::Yes;
            dialog->accept();
        } else if (path == QStringLiteral("Set As Default")) {
            m_ui->answer = IHarloUserInteraction::Answer::Yes;
            m_app->GetHarloDoc()->SwitchToDefaultModel(2);
        } else if (path == QStringLiteral("Delete SYSTEM")) {
            // Define SYSTEM of the default model: the first SYSTEM deleted, answered Yes.
            m_ui->answer = IHarloUserInteraction::Answer::Yes;
            OnModal<CDlgDefSystemComponentsWnd>([this](CDlgDefSystemComponentsWnd* define) {
                QTableWidget* list = define->List();
                for (int r = 0; r < list->rowCount(); ++r)
                    if (list->item(r, 1) && list->item(r, 1)->text() == m_deleteSystem)
                        list->selectRow(r);
                ButtonOf(define, 1021)->click();
                ButtonOf(define, 1)->click();
            });
            m_app->GetHarloDoc()->DefineSystem(1, 2);
        } else {
            ADD_FAILURE() << "no way of applying " << path.toStdString() << " here";
        }
        LetEventsRun();
    }

    QString m_deleteSystem; ///< the SYSTEM Delete SYSTEM deletes
};

/// The replacement dialog with the third model chosen to replace.
CDlgExchangeEtl* ReplacementOf(int model)
{
    CDlgExchangeEtl* dialog = GetExchangeEtlDialog(kHarloKindAcoustic);
    if (!dialog)
        return nullptr;
    QComboBox* replaced = dialog->GetReplacedCombo();
    replaced->setCurrentIndex(replaced->findData(model));
    emit replaced->activated(replaced->currentIndex());
    return dialog;
}

} // namespace

TEST_F(WindowHoldsTableTest, EveryRowOfTheTableHasItsCaseAndKeepsToItsPaths)
{
    QString shownName; // what the window named before the path
    const std::vector<HoldCase> cases = {
        {QStringLiteral("CDlgPostProcessing"), {},
         [this]() -> QWidget* {
             CZoArray<int> models;
             models.Add(1);
             models.Add(2);
             CSummaryCommands::OnOutputToExcel(Summary(), 0, models, SummaryFrame(2));
             return GetPostProcessingDialog();
         },
         // Its summary closes with the project and with Delete Models, and the dialog with it.
         [this](const QString&, QPointer<QWidget> window) {
             EXPECT_TRUE(window.isNull());
             EXPECT_EQ(GetPostProcessingDialog(), nullptr);
             EXPECT_EQ(SummaryFrame(2), nullptr);
         }},
        {QStringLiteral("CUserEtlWindow"), {},
         [this, &shownName]() -> QWidget* {
             CSummaryCommands::OnReplaceEtls(Summary());
             CDlgExchangeEtl* dialog = ReplacementOf(2);
             EXPECT_NE(dialog, nullptr);
             if (!dialog)
                 return nullptr;
             dialog->GetUserRadio()->setChecked(true);
             dialog->GetDefineButton()->click();
             CUserEtlWindow* window = GetUserEtlWindow(kHarloKindAcoustic);
             if (window)
                 shownName = window->windowTitle();
             EXPECT_EQ(shownName, CUserEtlDoc::kTitle.arg(ModelName(2)));
             return window;
         },
         [&shownName](const QString& path, QPointer<QWidget> window) {
             if (path == QStringLiteral("Set As Default")) {
                 // It goes on showing the model it was opened on, now the default one.
                 ASSERT_FALSE(window.isNull());
                 EXPECT_EQ(window->windowTitle(), shownName);
                 EXPECT_EQ(static_cast<CUserEtlWindow*>(window.data())->GetDocument().GetFirstModel(), 1);
             } else {
                 EXPECT_TRUE(window.isNull());
                 EXPECT_EQ(GetUserEtlWindow(kHarloKindAcoustic), nullptr);
             }
         }},
        {QStringLiteral("CDlgExchangeEtl"), {},
         [this, &shownName]() -> QWidget* {
             CSummaryCommands::OnReplaceEtls(Summary());
             CDlgExchangeEtl* dialog = ReplacementOf(2);
             EXPECT_NE(dialog, nullptr);
             if (!dialog)
                 return nullptr;
             shownName = dialog->GetReplacedCombo()->currentText();
             QListWidget* systems = dialog->GetSystemList();
             EXPECT_GT(systems->count(), 0) << "the sample offers no SYSTEM to replace";
             if (systems->count() > 0) {
                 m_deleteSystem = systems->item(0)->text();
                 for (int i = 0; i < systems->count(); ++i)
                     systems->item(i)->setCheckState(Qt::Checked);
                 systems->setCurrentRow(0);
             }
             return dialog;
         },
         [this, &shownName](const QString& path, QPointer<QWidget> window) {
             ASSERT_FALSE(window.isNull());
             auto* dialog = static_cast<CDlgExchangeEtl*>(window.data());
             // The user brings it to the front again.
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(dialog, &activate);
             if (path == QStringLiteral("Set As Default")) {
                 EXPECT_EQ(dialog->GetReplacedCombo()->currentText(), shownName);
                 EXPECT_EQ(dialog->GetSelection().GetReplacedModel(), 1);
             } else {
                 QListWidget* systems = dialog->GetSystemList();
                 for (int i = 0; i < systems->count(); ++i) {
                     EXPECT_NE(systems->item(i)->text().toStdString(), m_deleteSystem.toStdString()) << "the deleted SYSTEM is still offered";
                     EXPECT_EQ(systems->item(i)->checkState(), Qt::Checked) << "the ticks of the others went";
                 }
             }
         }},
        {QStringLiteral("CDlgExchangedModelInfo"), {},
         [this, &shownName]() -> QWidget* {
             // A model made by a replacement of the third model with the values of the default one.
             CHarloModelData* replaced = Project()->GetModel(2);
             auto* made = static_cast<CHarloModelData*>(replaced->Duplicate(nullptr));
             made->SetName(QStringLiteral("Made"));
             made->SetID(HarloType::ReplacedModelAc);
             const int at = Project()->AddModel(made);
             made->SetReplacedBaseModelId(replaced->GetModelId());
             made->SetEtlSourceModelId(Project()->GetModel(1)->GetModelId());
             CDlgExchangedModelInfo* dialog = ShowExchangedModelInfoDialog(at, &Frame());
             shownName = dialog ? dialog->GetBaseLabel()->text() : QString();
             EXPECT_EQ(shownName, replaced->GetName());
             return dialog;
         },
         [&shownName](const QString& path, QPointer<QWidget> window) {
             if (path == QStringLiteral("Set As Default")) {
                 ASSERT_FALSE(window.isNull());
                 auto* dialog = static_cast<CDlgExchangedModelInfo*>(window.data());
                 EXPECT_EQ(dialog->GetBaseLabel()->text(), shownName);
                 EXPECT_EQ(dialog->GetInfo().GetBaseModel(), 1);
             } else {
                 EXPECT_TRUE(window.isNull());
             }
         }},
        {QStringLiteral("CDlgSetLevelToCalcWnd"),
         Modal<CDlgSetLevelToCalcWnd>([this] { CSummaryCommands::OnCalculateEtls(Summary(), SummaryFrame(2)); }), {}, {}},
        {QStringLiteral("CDlgSelOutputLevel"),
         Modal<CDlgSelOutputLevel>([this] { RunOutputLevelDialog(SummaryFrame(2), {1, 2}); }), {}, {}},
        // The target cavities of Calculate ETLs' level dialog.
        {QStringLiteral("CDlgSelTargetCavityWnd"),
         [this](const Act& act) {
             OnModal<CDlgSetLevelToCalcWnd>([act](CDlgSetLevelToCalcWnd* levels) {
                 OnModal<CDlgSelTargetCavityWnd>([act](CDlgSelTargetCavityWnd* targets) { act(targets); });
                 ButtonOf(levels, 1162)->click();
                 levels->reject();
             });
             CSummaryCommands::OnCalculateEtls(Summary(), SummaryFrame(2));
         },
         {}, {}},
    };

    const auto rows = sea_window_holds::RowsIn(QStringLiteral("harlo"), {QStringLiteral("harlo/etl/ui/")});
    ASSERT_FALSE(rows.empty()) << sea_window_holds::TablePath().toStdString();
    EXPECT_EQ(sea_window_holds::CasesMismatch(rows, cases), QString());

    for (const auto& row : rows) {
        const HoldCase* found = sea_window_holds::CaseOf(cases, row);
        if (!found)
            continue;
        const HoldCase& c = *found;
        SCOPED_TRACE(QStringLiteral("%1 (line %2)").arg(c.key).arg(row.line).toStdString());
        EXPECT_FALSE(row.paths.isEmpty());
        if (row.answeredBusy) {
            Fresh();
            ExpectModalRowAnsweredBusy(c.modal, row.paths, m_project);
            continue;
        }
        ASSERT_TRUE(c.open && c.check);
        for (const QString& path : row.paths) {
            SCOPED_TRACE(path.toStdString());
            Fresh();
            QPointer<QWidget> window = c.open();
            ASSERT_FALSE(window.isNull());
            Apply(path);
            bool answered = false;
            ReadProjectFile(&answered);
            EXPECT_TRUE(answered) << "the program does not answer";
            c.check(path, window);
        }
    }
}
