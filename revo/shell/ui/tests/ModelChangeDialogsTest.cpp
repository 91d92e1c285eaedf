// The model program's dialogs that change a model's make-up beyond its trims, as a user goes
// through them on the sample document from their commands: the leak dialog with its properties
// window, the shell base-plate dialog and the trim dialog's gap list. Cancel leaves the document as it was and not modified; OK changes the model and
// recomputes it; refused values and locked shells change nothing. Images of the dialogs are
// written beside the test (dialog-shots/).
#include "RevoWinTestSupport.h"

#include "ui/CDlgLeakClfWnd.h"
#include "ui/CDlgLeakPropsWnd.h"
#include "ui/CDlgModifyShellWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgTrimGapListWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "modify/RevoModifyStringIds.h"
#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"

#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace revo_win_test;

namespace {

const QString kFootwell = QStringLiteral("Footwell front-C-L");
const QString kUnderbody = QStringLiteral("Underbody");
const QString kFloor = QStringLiteral("Floor front-L");

/// Saves an image of a dialog under dialog-shots/ beside the test.
void Shoot(QWidget* dialog, const QString& name)
{
    QDir().mkpath(QStringLiteral("dialog-shots"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("dialog-shots/") + name + QStringLiteral(".png"));
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(path)) << qPrintable(path);
}

class ModelChangeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_unique<CRevoWinApp>();
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo")}, 0, false);
        plan.registerActive = false;
        plan.runVersionCheck = false;
        ASSERT_TRUE(m_app->Start(plan));
        m_frame = m_app->GetMainFrame();
        m_doc = m_app->OpenDocumentFile(m_env.CopySample());
        ASSERT_NE(m_doc, nullptr) << qPrintable(m_env.messages.join('\n'));
        for (int i = 0; i < m_app->GetModelProjectCount(); ++i)
            if (m_app->GetModelProject(i)->GetName() == QStringLiteral("Modified 2"))
                m_modified = i;
        ASSERT_GT(m_modified, 0);
        m_before = *Database(m_modified);
    }
    void TearDown() override
    {
        CloseLeakClfDialog();
        CloseModifyShellDialog();
        CloseModifyTrimDialog();
        m_app.reset();
    }

    CZoTrimDatabase* Database(int index) const
    {
        return m_app->GetModelProject(index)->GetASEAData()->GetTrimDatabase();
    }
    /// Runs a command of the main frame on the model's tab.
    void Trigger(int command, int index)
    {
        m_frame->GetProjectWindow()->SetActiveTab(index);
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled()) << qPrintable(action->statusTip());
        action->trigger();
    }
    /// Model > Modify Leaks, on the floor between the footwell and the underbody.
    CDlgLeakClfWnd* OpenLeakDialog()
    {
        Trigger(RevoCmd::ModifyLeaks, m_modified);
        CDlgLeakClfWnd* dlg = GetLeakClfDialog();
        if (!dlg)
            return nullptr;
        dlg->SelectCavities(kFootwell, kUnderbody);
        EXPECT_TRUE(dlg->GetSecondCavityBox()->isEnabled());
        dlg->SelectShell(kFloor);
        EXPECT_EQ(dlg->Logic().GetShell(), kFloor);
        return dlg;
    }
    /// Add, the sizes typed into the properties window, and its OK.
    CDlgLeakPropsWnd* TypeNewLeak(CDlgLeakClfWnd* dlg, int kind, const QString& width, const QString& length)
    {
        dlg->GetButton(2002)->click();
        CDlgLeakPropsWnd* props = dlg->GetPropsDialog();
        if (!props)
            return nullptr;
        props->GetKindChoice()->button(kind)->click();
        props->GetEdit(CDlgLeakProps::kFirstSize)->setText(width);
        props->GetEdit(CDlgLeakProps::kSecondSize)->setText(length);
        return props;
    }

    WinTestEnvironment m_env;
    std::unique_ptr<CRevoWinApp> m_app;
    CMainFrame* m_frame = nullptr;
    CRevoDoc* m_doc = nullptr;
    int m_modified = -1;
    CZoTrimDatabase m_before;
};

TEST_F(ModelChangeDialogsTest, LeakDialogCancelLeavesTheDocumentAndOkRecomputesTheModel)
{
    ASSERT_FALSE(m_doc->IsModified());
    CDlgLeakClfWnd* dlg = OpenLeakDialog();
    ASSERT_NE(dlg, nullptr);
    QPushButton* ok = dlg->findChild<QPushButton*>(QStringLiteral("1"));
    EXPECT_FALSE(ok->isEnabled());

    // A round hole: its second size is not asked for.
    CDlgLeakPropsWnd* props = TypeNewLeak(dlg, CDlgLeakProps::kCircle, QStringLiteral("0.02"), QString());
    ASSERT_NE(props, nullptr);
    EXPECT_FALSE(props->GetEdit(CDlgLeakProps::kSecondSize)->isEnabled());
    EXPECT_EQ(props->GetShownPicture(), int(CDlgLeakProps::kCircle));
    EXPECT_EQ(props->GetEdit(CDlgLeakProps::kName)->text(), QStringLiteral("Leak1"));
    Shoot(props, QStringLiteral("leak-properties"));
    props->findChild<QPushButton*>(QStringLiteral("1"))->click();
    QApplication::processEvents();
    EXPECT_EQ(dlg->GetPropsDialog(), nullptr);
    ASSERT_EQ(dlg->GetLeakList()->rowCount(), 1);
    EXPECT_EQ(dlg->GetLeakList()->item(0, 1)->text(), QStringLiteral("Circ"));
    EXPECT_EQ(dlg->GetLeakList()->item(0, 3)->text(), QStringLiteral("0.01")); // the radius
    EXPECT_TRUE(ok->isEnabled());
    Shoot(dlg, QStringLiteral("leak-dialog"));

    // Escape does not close it; Cancel does, and nothing reaches the document.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg, &escape);
    EXPECT_NE(GetLeakClfDialog(), nullptr);
    dlg->findChild<QPushButton*>(QStringLiteral("2"))->click();
    QApplication::processEvents();
    EXPECT_EQ(GetLeakClfDialog(), nullptr);
    EXPECT_TRUE(*Database(m_modified) == m_before);
    EXPECT_FALSE(m_doc->IsModified());

    // Again, now with OK: the floor has its slit and the model its leak couplings.
    dlg = OpenLeakDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetLeakList()->rowCount(), 0);
    props = TypeNewLeak(dlg, CDlgLeakProps::kSlit, QStringLiteral("0.002"), QStringLiteral("0.4"));
    ASSERT_NE(props, nullptr);
    props->findChild<QPushButton*>(QStringLiteral("1"))->click();
    dlg->findChild<QPushButton*>(QStringLiteral("1"))->click();
    QApplication::processEvents();
    EXPECT_EQ(GetLeakClfDialog(), nullptr);
    ASSERT_EQ(Database(m_modified)->GetTrimSet(kFloor)->GetLeakCount(), 1);
    EXPECT_DOUBLE_EQ(Database(m_modified)->GetTrimSet(kFloor)->GetLeak(0)->GetLength(), 0.4);
    EXPECT_NE(m_app->GetModelProject(m_modified)->GetASEAData()->FindLeakClfData(kFootwell, kUnderbody), nullptr);
    EXPECT_EQ(Database(0)->GetTrimSet(kFloor)->GetLeakCount(), 0); // the base model is untouched
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(ModelChangeDialogsTest, LeakDialogRefusesTypedNonsenseAndLockedShells)
{
    CDlgLeakClfWnd* dlg = OpenLeakDialog();
    ASSERT_NE(dlg, nullptr);
    CDlgLeakPropsWnd* props = TypeNewLeak(dlg, CDlgLeakProps::kRectangle, QStringLiteral("1 cm"), QStringLiteral("0.02"));
    ASSERT_NE(props, nullptr);
    m_env.messages.clear();
    props->findChild<QPushButton*>(QStringLiteral("1"))->click();
    ASSERT_EQ(m_env.messages.size(), 1);
    EXPECT_TRUE(m_env.messages[0].startsWith(CDlgLeakProps::FieldName(CDlgLeakProps::kFirstSize)));
    EXPECT_EQ(dlg->GetPropsDialog(), props); // stays open for a correction
    props->GetEdit(CDlgLeakProps::kDepth)->setText(QStringLiteral("-0.001"));
    props->GetEdit(CDlgLeakProps::kFirstSize)->setText(QStringLiteral("0.01"));
    props->findChild<QPushButton*>(QStringLiteral("1"))->click();
    ASSERT_EQ(m_env.messages.size(), 2);
    EXPECT_TRUE(m_env.messages[1].startsWith(CDlgLeakProps::FieldName(CDlgLeakProps::kDepth)));
    EXPECT_EQ(dlg->GetLeakList()->rowCount(), 0);
    dlg->reject();
    QApplication::processEvents();

    // A locked floor: no leaks shown, and Add says why.
    Database(m_modified)->GetTrimSet(kFloor)->SetLockNum(1);
    m_before = *Database(m_modified);
    dlg = OpenLeakDialog();
    ASSERT_NE(dlg, nullptr);
    m_env.messages.clear();
    dlg->GetButton(2002)->click();
    EXPECT_EQ(dlg->GetPropsDialog(), nullptr);
    EXPECT_EQ(m_env.messages, QStringList{RevoModifyText(RevoModifyStr::MsgPanelLocked, {kFloor})});
    dlg->accept(); // nothing to commit
    EXPECT_TRUE(*Database(m_modified) == m_before);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(ModelChangeDialogsTest, ShellDialogCancelLeavesTheDocumentAndOkWritesThePlate)
{
    Trigger(RevoCmd::ModifyShells, m_modified);
    CDlgModifyShellWnd* dlg = GetModifyShellDialog();
    ASSERT_NE(dlg, nullptr);
    QPushButton* ok = dlg->findChild<QPushButton*>(QStringLiteral("1"));
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_TRUE(dlg->SelectShell(kFloor));
    EXPECT_EQ(dlg->GetEdit(CDlgModifyShell::kThickness)->text(), QStringLiteral("0.80"));
    // The plate's values read in fixed figures; only the steel's modulus needs its power of ten.
    const CZoTrimLayer* plate = Database(m_modified)->GetTrimSet(kFloor)->GetBaseLayer(0);
    ASSERT_NE(plate, nullptr);
    const struct {
        int id;
        double value;
        bool powerOfTen;
    } fields[] = {{CDlgModifyShell::kYoung, plate->m_dE, true},
                  {CDlgModifyShell::kLossFactor, plate->m_dEta, false},
                  {CDlgModifyShell::kLossFactorMass, plate->m_dEtaMass, false}};
    for (const auto& f : fields) {
        const QString text = dlg->GetEdit(f.id)->text();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(text.contains(QLatin1Char('e')), f.powerOfTen);
        EXPECT_NEAR(text.toDouble(), f.value, 0.005 * std::abs(f.value));
    }

    // Typed nonsense is refused with the field's name.
    m_env.messages.clear();
    dlg->GetEdit(CDlgModifyShell::kPoisson)->setText(QStringLiteral("0.3.1"));
    dlg->GetButton(4005)->click();
    ASSERT_EQ(m_env.messages.size(), 1);
    EXPECT_TRUE(m_env.messages[0].startsWith(CDlgModifyShell::FieldName(CDlgModifyShell::kPoisson)));
    EXPECT_FALSE(ok->isEnabled());

    dlg->GetEdit(CDlgModifyShell::kPoisson)->setText(QStringLiteral("0.3"));
    dlg->GetEdit(CDlgModifyShell::kThickness)->setText(QStringLiteral("1.2"));
    dlg->GetButton(4005)->click();
    EXPECT_TRUE(ok->isEnabled());
    Shoot(dlg, QStringLiteral("shell-dialog"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg, &escape);
    EXPECT_NE(GetModifyShellDialog(), nullptr);
    dlg->findChild<QPushButton*>(QStringLiteral("2"))->click();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyShellDialog(), nullptr);
    EXPECT_TRUE(*Database(m_modified) == m_before);
    EXPECT_FALSE(m_doc->IsModified());

    // A locked shell shows nothing and cannot be applied to; an open one can, and OK keeps it.
    Database(m_modified)->GetTrimSet(QStringLiteral("Hood"))->SetLockNum(1);
    Trigger(RevoCmd::ModifyShells, m_modified);
    dlg = GetModifyShellDialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->SelectShell(QStringLiteral("Hood")));
    EXPECT_TRUE(dlg->GetEdit(CDlgModifyShell::kDensity)->text().isEmpty());
    EXPECT_FALSE(dlg->GetButton(4005)->isEnabled());
    ASSERT_TRUE(dlg->SelectShell(kFloor));
    dlg->GetEdit(CDlgModifyShell::kThickness)->setText(QStringLiteral("1.2"));
    dlg->GetButton(4005)->click();
    ok = dlg->findChild<QPushButton*>(QStringLiteral("1"));
    ok->click();
    QApplication::processEvents();
    EXPECT_EQ(GetModifyShellDialog(), nullptr);
    EXPECT_DOUBLE_EQ(Database(m_modified)->GetTrimSet(kFloor)->GetBaseLayer(0)->m_dThickness, 0.0012);
    EXPECT_DOUBLE_EQ(Database(0)->GetTrimSet(kFloor)->GetBaseLayer(0)->m_dThickness, 0.0008);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(ModelChangeDialogsTest, TheTrimDialogsGapsButtonListsTheFacesGaps)
{
    Trigger(RevoCmd::ModifyTrims, m_modified);
    CDlgModifyTrimWnd* dlg = GetModifyTrimDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->GetButton(1042)->isEnabled()); // no shell chosen yet
    dlg->SelectCavity(kFootwell);
    dlg->SelectShell(kFloor);
    ASSERT_TRUE(dlg->GetButton(1042)->isEnabled());
    int rows = -1;
    const QStringList seen = RunAnswering([&] { dlg->GetButton(1042)->click(); }, [&](QDialog* d) {
        if (auto* gaps = qobject_cast<CDlgTrimGapListWnd*>(d)) {
            rows = gaps->GetList()->rowCount();
            gaps->reject();
        }
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("CDlgTrimGapListWnd")});
    EXPECT_EQ(rows, 0); // the sample's floor has no gaps
    EXPECT_FALSE(dlg->Logic().IsOkEnabled());
    EXPECT_FALSE(m_doc->IsModified());
}

} // namespace
