// The model program's modification loop, as a user goes through it on the sample document: the
// trim dialog on a modified model's front floor, the carpet's heavy layer 5 mm thicker through the
// layer dialog, OK, a solve from the solve dialog, and the footwell quieter from 500 Hz up while
// the base model stays as it was. Cancel in each trim dialog leaves the document as it was and not
// modified; a locked model refuses each change with the lock's message. The trim calculation
// options reach every model only through OK and the question before applying. Images of the
// dialogs are written beside the test (dialog-shots/).
#include "RevoRunSupport.h"
#include "RevoWinTestSupport.h"

#include "ui/CDlgModifyDampingLayersWnd.h"
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgModifyTrimAppliWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgSolveWnd.h"
#include "ui/CDlgTrimCalcOptionWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "modify/RevoModifyStringIds.h"
#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"
#include "shell/RevoShellStringIds.h"
#include "ui/CRevoDialogMessages.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"

#include "trim/CZoTrimDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace revo_win_test;

namespace {

const QString kCavity = QStringLiteral("Footwell front-C-L");
const QString kFloor = QStringLiteral("Floor front-L");
const QString kInput = QStringLiteral("Underbody load");

/// Saves an image of a dialog under dialog-shots/ beside the test; the path.
QString Shoot(QWidget* dialog, const QString& name)
{
    QDir().mkpath(QStringLiteral("dialog-shots"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("dialog-shots/") + name + QStringLiteral(".png"));
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(path)) << qPrintable(path);
    return path;
}

class TrimModificationLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartProgram();
        ASSERT_NE(m_app, nullptr);
        m_frame = m_app->GetMainFrame();
        m_doc = m_app->OpenDocumentFile(m_env.CopySample());
        ASSERT_NE(m_doc, nullptr) << qPrintable(m_env.messages.join('\n'));
        for (int i = 0; i < m_app->GetModelProjectCount(); ++i)
            if (m_app->GetModelProject(i)->GetName() == QStringLiteral("Modified 2"))
                m_modified = i;
        ASSERT_GT(m_modified, 0);
    }
    void TearDown() override
    {
        CloseModifyTrimDialog();
        m_app.reset();
    }

    CZoTrimDatabase* Database(int index) const
    {
        return m_app->GetModelProject(index)->GetASEAData()->GetTrimDatabase();
    }
    /// Model > Modify Trims on the model's tab, then the floor's face towards the footwell.
    CDlgModifyTrimWnd* OpenTrimDialog(int index)
    {
        m_frame->GetProjectWindow()->SetActiveTab(index);
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(RevoCmd::ModifyTrims);
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        CDlgModifyTrimWnd* dlg = GetModifyTrimDialog();
        if (!dlg)
            return nullptr;
        QComboBox* cavities = dlg->GetCavityBox();
        cavities->setCurrentIndex(cavities->findText(kCavity));
        emit cavities->activated(cavities->currentIndex());
        QTableWidget* shells = dlg->GetShellList();
        for (int r = 0; r < shells->rowCount(); ++r)
            if (shells->item(r, 0)->text() == kFloor)
                emit shells->cellClicked(r, 0);
        EXPECT_EQ(dlg->Logic().GetShell(), kFloor);
        return dlg;
    }
    /// Solves the model from the solve dialog on its analytical data; the footwell's levels.
    std::vector<double> SolveFootwell(int index)
    {
        std::vector<double> levels;
        m_frame->GetProjectWindow()->SetActiveTab(index);
        m_frame->UpdateCommandUi();
        m_frame->FindAction(RevoCmd::Solve)->trigger();
        CDlgSolveWnd* solve = GetSolveDialog();
        if (!solve) {
            ADD_FAILURE() << "no solve dialog";
            return levels;
        }
        solve->GetModelDataChoice()->button(1)->click();
        solve->GetButton(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(GetSolveDialog(), nullptr);
        CHSEAResultData* result = nullptr;
        CMElementList found;
        m_app->GetModelProject(index)->Find(51, found, true);
        for (CMElement* e : found)
            if (e->GetName().contains(kInput))
                result = dynamic_cast<CHSEAResultData*>(e);
        if (!result) {
            ADD_FAILURE() << "no result";
            return levels;
        }
        m_freqs.clear();
        for (int b = 0; b < result->GetFreqCount(); ++b) {
            levels.push_back(result->GetSPLValue(kCavity + QStringLiteral("-"), b)); // its acoustic field
            m_freqs.push_back(result->GetFreq(b));
        }
        return levels;
    }
    void AddInputAtTheUnderbody()
    {
        CHSEAProject* base = m_app->GetModelProject(0);
        int domain = -1;
        double low = 0, high = 0;
        base->GetFreqInfo(domain, low, high);
        auto* load = new CHSEAGeneralData(kInput, nullptr, 60, domain, low, high);
        load->SetKind(CHSEAGeneralData::kInputPowers);
        ASSERT_NE(load->CreateInputPowerFunc(QStringLiteral("Underbody-"), CHSEAGeneralData::kInputPower), nullptr);
        base->AddChild(load);
    }

    WinTestEnvironment m_env;
    std::unique_ptr<CRevoWinApp> m_app;
    CMainFrame* m_frame = nullptr;
    CRevoDoc* m_doc = nullptr;
    int m_modified = -1;
    std::vector<double> m_freqs;
};

TEST_F(TrimModificationLoopTest, CancelInEachDialogLeavesTheDocumentAsItWas)
{
    ASSERT_FALSE(m_doc->IsModified());
    CZoTrimDatabase before;
    before = *Database(m_modified);

    CDlgModifyTrimWnd* dlg = OpenTrimDialog(m_modified);
    ASSERT_NE(dlg, nullptr);
    ASSERT_GT(dlg->GetTrimList()->rowCount(), 0);
    dlg->SelectTrimRow(0);
    dlg->GetButton(2002)->click(); // a trim in the copy
    EXPECT_EQ(dlg->GetTrimList()->rowCount(), dlg->Logic().GetCurrentMap()->GetTrimCount());

    // The layer dialog: a layer deleted, then Cancel.
    dlg->SelectTrimRow(0);
    dlg->GetButton(1013)->click();
    CDlgModifyLayerWnd* layers = GetModifyLayerDialog();
    ASSERT_NE(layers, nullptr);
    EXPECT_FALSE(dlg->GetButton(2002)->isEnabled()); // the trim dialog waits for it
    const int count = layers->GetGrid()->rowCount();
    layers->SetCurrentLayer(0);
    layers->GetButton(2003)->click();
    EXPECT_EQ(layers->GetGrid()->rowCount(), count - 1);
    layers->findChild<QPushButton*>(QStringLiteral("2"))->click();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyLayerDialog(), nullptr);
    EXPECT_TRUE(dlg->GetButton(2002)->isEnabled());
    EXPECT_EQ(dlg->Logic().GetCurrentMap()->GetTrim(0)->GetLayerCount(), count);

    // The damping and options dialogs, each cancelled after a change.
    dlg->SelectTrimRow(0);
    const QStringList seen = RunAnswering([&] { dlg->GetButton(1015)->click(); }, [](QDialog* d) {
        if (auto* damping = qobject_cast<CDlgModifyDampingLayersWnd*>(d)) {
            damping->GetPercentCheck()->setChecked(true);
            damping->reject();
        }
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("CDlgModifyDampingLayersWnd")});
    RunAnswering([&] { dlg->GetButton(1029)->click(); }, [](QDialog* d) {
        if (auto* options = qobject_cast<CDlgTrimCalcOptionWnd*>(d)) {
            options->GetEdit(4566)->setText(QStringLiteral("45"));
            options->reject();
        }
    });

    // Cancel of the trim dialog: the model equals what it was, element by element.
    dlg->findChild<QPushButton*>(QStringLiteral("2"))->click();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyTrimDialog(), nullptr);
    EXPECT_TRUE(*Database(m_modified) == before);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(TrimModificationLoopTest, ALockedModelRefusesEachChangeWithTheLocksMessage)
{
    Database(m_modified)->GetTrimSet(kFloor)->SetLockNum(1);
    CZoTrimDatabase before;
    before = *Database(m_modified);
    CDlgModifyTrimWnd* dlg = OpenTrimDialog(m_modified);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTrimList()->rowCount(), 0); // not read out
    for (int id : {2002, 2003, 1013, 1015, 57643})
        EXPECT_FALSE(dlg->GetButton(id)->isEnabled()) << id;
    const QString lock = RevoModifyText(RevoModifyStr::MsgPanelLocked, {kFloor});
    // Whatever reaches the dialog (a table's swap, a typed value) is refused with the message.
    m_env.messages.clear();
    EXPECT_FALSE(dlg->Logic().AddTrim());
    EXPECT_FALSE(dlg->Logic().SetExcludedShare(QStringLiteral("20")));
    CDlgModifyTrimAppliWnd* table = GetModifyTrimAppliDialog();
    if (!table) {
        dlg->GetButton(1041)->click();
        table = GetModifyTrimAppliDialog();
    }
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->Logic().SwapFaceTrims(kFloor));
    EXPECT_EQ(m_env.messages, (QStringList{lock, lock, lock}));
    dlg->accept(); // OK with nothing to commit does nothing
    EXPECT_TRUE(*Database(m_modified) == before);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(TrimModificationLoopTest, AThickerHeavyLayerQuietensTheFootwellOfTheModifiedModelOnly)
{
    AddInputAtTheUnderbody();
    const std::vector<double> baseBefore = SolveFootwell(0);
    const std::vector<double> before = SolveFootwell(m_modified);
    ASSERT_FALSE(before.empty());
    CZoTrimDatabase baseDb;
    baseDb = *Database(0);

    CDlgModifyTrimWnd* dlg = OpenTrimDialog(m_modified);
    ASSERT_NE(dlg, nullptr);
    ASSERT_GT(dlg->GetTrimList()->rowCount(), 0);
    dlg->SelectTrimRow(0);
    dlg->GetButton(1013)->click();
    CDlgModifyLayerWnd* layers = GetModifyLayerDialog();
    ASSERT_NE(layers, nullptr);
    // The carpet's heavy layer: its plate layer.
    int heavy = -1;
    for (int r = 0; r < layers->GetGrid()->rowCount(); ++r)
        if (layers->GetGrid()->item(r, 1)->text() == QStringLiteral("Plate"))
            heavy = r;
    ASSERT_GE(heavy, 0);
    layers->SetCurrentLayer(heavy);
    QLineEdit* thickness = layers->GetEdit(CDlgModifyLayer::kThickness);
    const double mm = thickness->text().toDouble();
    ASSERT_GT(mm, 0.0);

    // Typed values that are no numbers or negative are refused with the field's name.
    for (const QString& text : {QStringLiteral("thick"), QStringLiteral("-5")}) {
        m_env.messages.clear();
        thickness->setText(text);
        layers->GetButton(4005)->click();
        ASSERT_EQ(m_env.messages.size(), 1) << qPrintable(text);
        EXPECT_TRUE(m_env.messages[0].contains(CDlgModifyLayer::FieldName(CDlgModifyLayer::kThickness)));
    }
    thickness->setText(QString::number(mm + 5.0));
    layers->GetButton(4005)->click();
    EXPECT_EQ(layers->GetGrid()->item(heavy, 2)->text(), QString::number(mm + 5.0));
    Shoot(layers, QStringLiteral("trim-layer-dialog"));
    layers->findChild<QPushButton*>(QStringLiteral("1"))->click();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyLayerDialog(), nullptr);

    // The trim list shows the thicker trim; the images of the dialogs.
    Shoot(dlg, QStringLiteral("trim-modification-dialog"));
    if (CDlgModifyTrimAppliWnd* table = GetModifyTrimAppliDialog())
        Shoot(table, QStringLiteral("trim-application-table"));
    RunAnswering([&] { dlg->GetButton(1015)->click(); }, [](QDialog* d) {
        if (qobject_cast<CDlgModifyDampingLayersWnd*>(d))
            Shoot(d, QStringLiteral("damping-layer-dialog"));
    });
    RunAnswering([&] { dlg->GetButton(1029)->click(); }, [](QDialog* d) {
        if (qobject_cast<CDlgTrimCalcOptionWnd*>(d))
            Shoot(d, QStringLiteral("trim-calculation-options"));
    });
    QPushButton* ok = dlg->findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyTrimDialog(), nullptr);
    EXPECT_TRUE(m_doc->IsModified());

    const std::vector<double> after = SolveFootwell(m_modified);
    ASSERT_EQ(after.size(), before.size());
    int compared = 0;
    for (size_t b = 0; b < after.size(); ++b)
        if (m_freqs[b] >= 500.0) {
            ASSERT_GT(before[b], -300.0) << m_freqs[b] << " Hz"; // a level, not the no-value mark
            EXPECT_LT(after[b], before[b]) << m_freqs[b] << " Hz";
            ++compared;
        }
    EXPECT_GT(compared, 0);
    // The base model is as it was.
    EXPECT_TRUE(*Database(0) == baseDb);
    const std::vector<double> baseAfter = SolveFootwell(0);
    ASSERT_EQ(baseAfter.size(), baseBefore.size());
    for (size_t b = 0; b < baseAfter.size(); ++b)
        EXPECT_DOUBLE_EQ(baseAfter[b], baseBefore[b]) << m_freqs[b] << " Hz";
}

} // namespace

// Model > Trim Calculation Options: Cancel, an angle out of range, OK without a change and the
// question answered Cancel leave the document as it was and not modified; OK on the question
// writes the options into every model's trims and marks the document modified.
TEST_F(TrimModificationLoopTest, TrimCalculationOptionsReachEveryModelOnlyThroughTheQuestion)
{
    const int models = m_app->GetModelProjectCount();
    std::vector<std::unique_ptr<CZoTrimDatabase>> before;
    for (int i = 0; i < models; ++i) {
        before.push_back(std::make_unique<CZoTrimDatabase>());
        *before.back() = *Database(i);
    }
    const int buildMode = m_doc->GetHybridBuildMode();
    const int angle = Database(0)->GetMaxFieldAngle() == 60.0 ? 45 : 60;
    const QString question = m_doc->LoadString(RevoShellStr::AskApplyTrimOptions);
    int questionAnswer = IRevoUserInteraction::kIdCancel;
    QStringList shown;
    CRevoDialogMessages::SetHandler([&](QWidget*, const QString& text, unsigned flags) {
        shown << text;
        return text == question ? questionAnswer : ((flags & 0xF) == 0 ? 1 : 2);
    });
    m_frame->UpdateCommandUi();
    QAction* action = m_frame->FindAction(RevoCmd::TrimCalcOptions);
    ASSERT_TRUE(action->isEnabled());
    // Runs the command with the angle typed (empty: unchanged), then OK or Cancel.
    const auto run = [&](const QString& typed, bool ok) {
        shown.clear();
        const QStringList seen = RunAnswering([&] { action->trigger(); }, [&](QDialog* d) {
            if (auto* options = qobject_cast<CDlgTrimCalcOptionWnd*>(d)) {
                if (!typed.isEmpty())
                    options->GetEdit(4566)->setText(typed);
                ok ? options->accept() : options->reject();
            }
        });
        EXPECT_EQ(seen, QStringList{QStringLiteral("CDlgTrimCalcOptionWnd")});
    };
    const auto unchanged = [&](const char* what) {
        for (int i = 0; i < models; ++i)
            EXPECT_TRUE(*Database(i) == *before[size_t(i)]) << what << " model " << i;
        EXPECT_EQ(m_doc->GetHybridBuildMode(), buildMode) << what;
        EXPECT_FALSE(m_doc->IsModified()) << what;
    };

    run(QString::number(angle), false);
    EXPECT_TRUE(shown.isEmpty());
    unchanged("cancel");
    run(QStringLiteral("95"), true);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Max field angle"))) << qPrintable(shown[0]);
    unchanged("out of range");
    run(QString(), true);
    EXPECT_TRUE(shown.isEmpty()); // nothing changed: no question
    unchanged("no change");
    run(QString::number(angle), true);
    EXPECT_EQ(shown, QStringList{question});
    unchanged("question cancelled");

    questionAnswer = IRevoUserInteraction::kIdOk;
    run(QString::number(angle), true);
    EXPECT_EQ(shown, QStringList{question});
    for (int i = 0; i < models; ++i) {
        EXPECT_EQ(Database(i)->GetMaxFieldAngle(), double(angle)) << i;
        EXPECT_EQ(Database(i)->GetFieldAngleRes(), before[0]->GetFieldAngleRes()) << i;
    }
    EXPECT_TRUE(m_doc->IsModified());
}
