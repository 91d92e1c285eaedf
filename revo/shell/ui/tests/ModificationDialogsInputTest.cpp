// The modification dialogs against careless and hostile input, as a user meets them on the sample
// document: whatever is changed in a dialog and then cancelled, the document saves to the same
// bytes as before; a typed value that is no number, negative where that has no meaning, infinite,
// beyond a double or empty is refused with a message naming its field, and nothing changes.
#include "RevoWinTestSupport.h"

#include "ui/CDlgCavityVolWnd.h"
#include "ui/CDlgLeakClfWnd.h"
#include "ui/CDlgLeakPropsWnd.h"
#include "ui/CDlgModifyDampingLayersWnd.h"
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgModifyShellWnd.h"
#include "ui/CDlgModifyTrimWnd.h"
#include "ui/CDlgTrimCalcOptionWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMainFrame.h"
#include "ui/CRevoWinApp.h"

#include "modify/CDlgLeakProps.h"
#include "modify/CDlgModifyDampingLayers.h"
#include "modify/CDlgModifyLayer.h"
#include "modify/CDlgModifyShell.h"
#include "shell/CRevoDoc.h"
#include "shell/RevoCommandIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHistoryClock.h"

#include "trim/CZoTrimDatabase.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace revo_win_test;

namespace {

// Starts the application on a copy of the sample for each test, works the dialogs through their
// commands and buttons, and compares the bytes the document saves to before and after. The fixture
// fixes the clock and the save path so that neither can make two saves differ, and its open
// helpers bring a dialog to the floor shell. ExpectRefused runs the garbage texts through a set of
// fields and counts the messages in m_env.messages, which has to be cleared before each press. An
// ASSERT in a helper leaves that helper alone, so callers check what they got back.
const QString kFootwell = QStringLiteral("Footwell front-C-L");
const QString kUnderbody = QStringLiteral("Underbody");
const QString kFloor = QStringLiteral("Floor front-L");

/// What a careless or hostile user types into a number field.
const QStringList kGarbage = {QStringLiteral("abc"),  QStringLiteral("-1"),    QStringLiteral("inf"),
                              QStringLiteral("1e400"), QStringLiteral(""),      QStringLiteral("nan"),
                              QStringLiteral("-inf"), QStringLiteral("1,5e")};

/// Two saved documents are the same bytes; else where they part, with the bytes around.
::testing::AssertionResult SameBytes(const QByteArray& before, const QByteArray& after)
{
    if (before == after)
        return ::testing::AssertionSuccess();
    // Finds the first offset where the two differ. When one is the beginning of the other the loop
    // stops at the shorter length: "abc" against "abcd" gives byte 3, with sizes 3 and 4.
    qsizetype at = 0;
    while (at < std::min(before.size(), after.size()) && before[at] == after[at])
        ++at;
    // The excerpts begin up to 32 bytes before the difference and run for at most 96 bytes. A
    // difference at byte 100 shows bytes 68 to 163; one at byte 10 starts from 0, since the offset
    // must not go negative.
    return ::testing::AssertionFailure() << "the saved documents differ from byte " << at << " (of " << before.size()
                                         << " and " << after.size() << "): "
                                         << before.mid(std::max<qsizetype>(0, at - 32), 96).toHex().toStdString()
                                         << " / " << after.mid(std::max<qsizetype>(0, at - 32), 96).toHex().toStdString();
}

// Holds the running application with the sample open, from SetUp to TearDown. Tests reach the
// dialogs through the helpers here and must compare documents through Saved(), so that the path
// stays the same.
class ModificationDialogsInputTest : public ::testing::Test {
protected:
    // A fatal failure in here skips the test's body but TearDown still runs, so TearDown may not
    // rely on m_doc or m_modified having been set.
    void SetUp() override
    {
        // Every save stamps the same time, so two saves of one document are the same bytes.
        m_clock = CHistoryClock::Set([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC); });
        m_app = std::make_unique<CRevoWinApp>();
        // The plan is changed before Start receives it, so that the application starts with both
        // flags off.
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
        // Refuses two cases at once: -1, when no model has the name, and 0, which is the base
        // model and not the one to be changed.
        ASSERT_GT(m_modified, 0);
        // Saved once, so the document records the path every later save goes to.
        ASSERT_FALSE(Saved().isEmpty());
    }
    // Closes what a test left open, for instance after a failed ASSERT, while the application the
    // dialogs work on still exists. The layer dialog goes before the trim dialog it was opened
    // from.
    void TearDown() override
    {
        CloseLeakClfDialog();
        CloseModifyShellDialog();
        CloseModifyLayerDialog();
        CloseModifyTrimDialog();
        m_app.reset();
        // The clock is shared by the whole process; without this the fixed time would stay in
        // force for the tests that follow. It is put back after the application is gone.
        CHistoryClock::Set(std::move(m_clock));
    }

    CZoTrimDatabase* Database(int index) const
    {
        return m_app->GetModelProject(index)->GetASEAData()->GetTrimDatabase();
    }
    /// Runs a command of the main frame on the modified model's tab.
    void Trigger(int command)
    {
        // The order matters: the active tab decides which model the command works on, and the
        // actions' enabled state is brought up to date for that tab before it is checked below.
        m_frame->GetProjectWindow()->SetActiveTab(m_modified);
        m_frame->UpdateCommandUi();
        QAction* action = m_frame->FindAction(command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << command << ": " << qPrintable(action->statusTip());
        // Some commands leave their dialog open and return, so the caller fetches it afterwards.
        // Those with a modal dialog return once it is closed and have to be triggered inside
        // RunAnswering.
        action->trigger();
    }
    /// The document saved as File > Save As does, always to the same path (its histories note a
    /// save under a new name): the file's bytes.
    QByteArray Saved()
    {
        // The checks below are EXPECTs because an ASSERT needs a function returning void. A file
        // that could not be opened therefore reads as an empty array, which SetUp and the first
        // test look for.
        const QString path = m_env.Path(QStringLiteral("saved.revo"));
        EXPECT_TRUE(m_doc->DoSave(path)) << qPrintable(m_env.messages.join('\n'));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        return file.readAll();
    }
    CDlgModifyShellWnd* OpenShellDialog()
    {
        Trigger(RevoCmd::ModifyShells);
        CDlgModifyShellWnd* dlg = GetModifyShellDialog();
        // A missing floor is recorded as a failure but the dialog is still returned, so null means
        // just that the command opened no dialog.
        if (dlg && !dlg->SelectShell(kFloor))
            ADD_FAILURE() << "no floor in the shell dialog";
        return dlg;
    }
    CDlgLeakClfWnd* OpenLeakDialog()
    {
        Trigger(RevoCmd::ModifyLeaks);
        CDlgLeakClfWnd* dlg = GetLeakClfDialog();
        if (!dlg)
            return nullptr;
        // The pair of cavities is chosen before the shell, because the floor is picked as a shell
        // between these two.
        dlg->SelectCavities(kFootwell, kUnderbody);
        dlg->SelectShell(kFloor);
        return dlg;
    }
    /// Model > Modify Trims on the floor's face towards the footwell, its first trim chosen.
    CDlgModifyTrimWnd* OpenTrimDialog()
    {
        Trigger(RevoCmd::ModifyTrims);
        CDlgModifyTrimWnd* dlg = GetModifyTrimDialog();
        if (!dlg)
            return nullptr;
        dlg->SelectCavity(kFootwell);
        dlg->SelectShell(kFloor);
        // Without a trim there is no row to choose. The failure is recorded and the dialog
        // returned as it is, so the caller can still close it.
        if (dlg->GetTrimList()->rowCount() == 0) {
            ADD_FAILURE() << "the floor has no trim";
            return dlg;
        }
        dlg->SelectTrimRow(0);
        return dlg;
    }
    // Presses a button found by its object name, which in these dialogs is the number as text: "1"
    // for OK and "2" for Cancel. Pending events are run before returning, so a caller can check at
    // once that the dialog has gone; the dialog itself is not touched after the click.
    static void Click(QWidget* dialog, const char* name)
    {
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << dialog->metaObject()->className() << " has no button " << name;
        button->click();
        QApplication::processEvents();
    }

    /// Types each garbage text into the field, with every other field as the dialog showed it,
    /// and presses `press`: each is refused by one message naming the field. The edits are put
    /// back afterwards.
    void ExpectRefused(const std::map<int, QLineEdit*>& fields, const std::function<QString(int)>& fieldName,
                       const std::function<void()>& press, const std::function<bool()>& stillOpen)
    {
        // The texts before the first garbage serve as the good values, so the caller has to fill
        // in fields that start out empty or invalid. A field already bad here would draw a message
        // of its own and spoil the count.
        std::map<int, QString> shown;
        for (const auto& [id, edit] : fields)
            shown[id] = edit->text();
        for (const auto& [id, edit] : fields) {
            for (const QString& typed : kGarbage) {
                // Puts back the field tried before this one as well, so that a single field is
                // wrong at a time. The garbage has to be typed after this loop, which also resets
                // the field under test.
                for (const auto& [other, otherEdit] : fields)
                    otherEdit->setText(shown[other]);
                edit->setText(typed);
                // Cleared for each text, so that the count of one below belongs to this press
                // alone.
                m_env.messages.clear();
                press();
                const std::string what = fieldName(id).toStdString() + " = \"" + typed.toStdString() + "\"";
                ASSERT_EQ(m_env.messages.size(), 1) << what << ": " << qPrintable(m_env.messages.join('|'));
                EXPECT_TRUE(m_env.messages[0].contains(fieldName(id))) << what << ": " << qPrintable(m_env.messages[0]);
                // Fatal on purpose: the edits belong to the dialog, and going on after it closed
                // would write to widgets that may no longer exist.
                ASSERT_TRUE(stillOpen()) << what;
            }
        }
        // Without this the last garbage text would stay in the last field. A fatal failure above
        // returns before reaching it.
        for (const auto& [id, edit] : fields)
            edit->setText(shown[id]);
    }

    WinTestEnvironment m_env;
    // m_frame and m_doc below are borrowed from this object and must not be used after TearDown
    // resets it.
    std::unique_ptr<CRevoWinApp> m_app;
    CMainFrame* m_frame = nullptr;
    CRevoDoc* m_doc = nullptr;
    // Index of the model named "Modified 2" among the application's projects; -1 until SetUp has
    // found it.
    int m_modified = -1;
    // The clock that was in force before SetUp replaced it, kept for TearDown to put back.
    std::function<QDateTime()> m_clock;
};

// Each dialog opened from its command, its values changed (applied inside the dialog where it
// has an Apply), and cancelled: the document is not modified and saves to the same bytes.
TEST_F(ModificationDialogsInputTest, CancelAfterChangesSavesTheSameBytes)
{
    const QByteArray before = Saved();
    ASSERT_FALSE(before.isEmpty());
    // Shows first that saving is repeatable. If two saves with nothing in between differed, a
    // difference after a dialog would say nothing about the dialog.
    ASSERT_TRUE(SameBytes(before, Saved())) << "two saves without a dialog";
    // An ASSERT inside one of these functions ends that function alone; the loop below still
    // compares the document and goes on to the next case.
    const struct {
        const char* dialog;
        std::function<void()> changeAndCancel;
    } cases[] = {
        {"shells",
         [&] {
             CDlgModifyShellWnd* dlg = OpenShellDialog();
             ASSERT_NE(dlg, nullptr);
             dlg->GetEdit(CDlgModifyShell::kThickness)->setText(QStringLiteral("1.2"));
             dlg->GetEdit(CDlgModifyShell::kPoisson)->setText(QStringLiteral("0.25"));
             // Apply has to come before Cancel. Otherwise the values would never leave the edits,
             // and the case would not show that the dialog's applied changes are dropped.
             dlg->GetButton(4005)->click();
             Click(dlg, "2");
             EXPECT_EQ(GetModifyShellDialog(), nullptr);
         }},
        {"leaks",
         [&] {
             CDlgLeakClfWnd* dlg = OpenLeakDialog();
             ASSERT_NE(dlg, nullptr);
             dlg->GetButton(2002)->click();
             CDlgLeakPropsWnd* props = dlg->GetPropsDialog();
             ASSERT_NE(props, nullptr);
             // The kind comes first because it decides which sizes are asked for: a round hole has
             // its second size disabled, while a slit takes a width and a length.
             props->GetKindChoice()->button(CDlgLeakProps::kSlit)->click();
             props->GetEdit(CDlgLeakProps::kFirstSize)->setText(QStringLiteral("0.002"));
             props->GetEdit(CDlgLeakProps::kSecondSize)->setText(QStringLiteral("0.4"));
             Click(props, "1");
             // Makes sure there is a leak for Cancel to throw away; without it the case could pass
             // with nothing changed.
             ASSERT_EQ(dlg->GetLeakList()->rowCount(), 1);
             Click(dlg, "2");
             EXPECT_EQ(GetLeakClfDialog(), nullptr);
         }},
        {"trims, layers, damping and trim options",
         [&] {
             CDlgModifyTrimWnd* dlg = OpenTrimDialog();
             ASSERT_NE(dlg, nullptr);
             dlg->GetButton(2002)->click(); // a trim added to the copy
             dlg->SelectTrimRow(0);
             dlg->GetButton(1013)->click();
             CDlgModifyLayerWnd* layers = GetModifyLayerDialog();
             ASSERT_NE(layers, nullptr);
             layers->SetCurrentLayer(0);
             layers->GetEdit(CDlgModifyLayer::kThickness)->setText(QStringLiteral("25"));
             layers->GetButton(4005)->click();
             Click(layers, "1"); // into the trim dialog's copy
             EXPECT_EQ(GetModifyLayerDialog(), nullptr);
             dlg->SelectTrimRow(0);
             // The click does not return until the damping dialog closes, so the answer is given
             // from the second function, which receives the dialog that came up. It has to close
             // that dialog itself; the cast passes over dialogs of other classes.
             RunAnswering([&] { dlg->GetButton(1015)->click(); }, [](QDialog* d) {
                 if (auto* damping = qobject_cast<CDlgModifyDampingLayersWnd*>(d)) {
                     damping->GetPercentCheck()->setChecked(true);
                     damping->GetEdit(CDlgModifyDampingLayers::kPercent)->setText(QStringLiteral("50"));
                     damping->accept();
                 }
             });
             RunAnswering([&] { dlg->GetButton(1029)->click(); }, [](QDialog* d) {
                 if (auto* options = qobject_cast<CDlgTrimCalcOptionWnd*>(d)) {
                     options->GetEdit(4566)->setText(QStringLiteral("45"));
                     // Accepted here, unlike in the next case: the change gets as far as the trim
                     // dialog, and it is that dialog's Cancel that must drop it.
                     options->accept();
                 }
             });
             Click(dlg, "2");
             EXPECT_EQ(GetModifyTrimDialog(), nullptr);
         }},
        {"trim calculation options",
         [&] {
             // The list holds the class names of the dialogs that came up. Checking it below keeps
             // the case from passing when the command opened nothing.
             const QStringList seen = RunAnswering([&] { Trigger(RevoCmd::TrimCalcOptions); }, [](QDialog* d) {
                 if (auto* options = qobject_cast<CDlgTrimCalcOptionWnd*>(d)) {
                     options->GetEdit(4566)->setText(QStringLiteral("45"));
                     options->GetEdit(4567)->setText(QStringLiteral("250"));
                     options->reject();
                 }
             });
             EXPECT_TRUE(seen.contains(QStringLiteral("CDlgTrimCalcOptionWnd"))) << qPrintable(seen.join('|'));
         }},
        {"cavity volumes",
         [&] {
             const QStringList seen = RunAnswering([&] { Trigger(RevoCmd::CavityVolumes); }, [](QDialog* d) {
                 if (auto* points = qobject_cast<CDlgCavityVolWnd*>(d)) {
                     points->GetPointEdit()->setText(QStringLiteral("0.1,0.2,0.3"));
                     // The typed point is added to the dialog's list before the reject, so that
                     // there is a change to discard.
                     points->AddPoint();
                     points->reject();
                 }
             });
             EXPECT_TRUE(seen.contains(QStringLiteral("CDlgCavityVolWnd"))) << qPrintable(seen.join('|'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Taken anew for each case, so that a change left behind by one dialog is not blamed on
        // the next.
        const QByteArray unchanged = Saved();
        m_env.messages.clear();
        c.changeAndCancel();
        // Read before Saved() runs again, so that the save cannot influence the flag.
        EXPECT_FALSE(m_doc->IsModified());
        EXPECT_TRUE(SameBytes(unchanged, Saved()));
    }
}

// Tries six fields with eight texts, 48 presses of Apply in all, starting from the floor's own
// plate values.
TEST_F(ModificationDialogsInputTest, ShellDialogRefusesGarbageNamingTheField)
{
    const QByteArray before = Saved();
    CDlgModifyShellWnd* dlg = OpenShellDialog();
    ASSERT_NE(dlg, nullptr);
    std::map<int, QLineEdit*> fields;
    for (int id : {CDlgModifyShell::kThickness, CDlgModifyShell::kDensity, CDlgModifyShell::kYoung,
                   CDlgModifyShell::kPoisson, CDlgModifyShell::kLossFactor, CDlgModifyShell::kLossFactorMass})
        fields[id] = dlg->GetEdit(id);
    // Comparing with dlg catches both a dialog that closed and another one opened in its place.
    ExpectRefused(fields, &CDlgModifyShell::FieldName, [&] { dlg->GetButton(4005)->click(); },
                  [&] { return GetModifyShellDialog() == dlg; });
    // OK becomes enabled once an Apply succeeds, so a disabled OK shows that none of the refused
    // presses got through.
    EXPECT_FALSE(dlg->findChild<QPushButton*>(QStringLiteral("1"))->isEnabled()) << "nothing was applied";
    Click(dlg, "2");
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(SameBytes(before, Saved()));
}

TEST_F(ModificationDialogsInputTest, LeakPropertiesRefuseGarbageNamingTheField)
{
    const QByteArray before = Saved();
    CDlgLeakClfWnd* dlg = OpenLeakDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->GetButton(2002)->click();
    CDlgLeakPropsWnd* props = dlg->GetPropsDialog();
    ASSERT_NE(props, nullptr);
    // A rectangle uses both sizes, so both can be tested. They get good values first because
    // ExpectRefused takes the shown texts as the valid ones; depth and resistance keep what the
    // dialog offers.
    props->GetKindChoice()->button(CDlgLeakProps::kRectangle)->click();
    props->GetEdit(CDlgLeakProps::kFirstSize)->setText(QStringLiteral("0.01"));
    props->GetEdit(CDlgLeakProps::kSecondSize)->setText(QStringLiteral("0.02"));
    std::map<int, QLineEdit*> fields;
    for (int id : {CDlgLeakProps::kDepth, CDlgLeakProps::kFirstSize, CDlgLeakProps::kSecondSize,
                   CDlgLeakProps::kResistance})
        fields[id] = props->GetEdit(id);
    ExpectRefused(fields, &CDlgLeakProps::FieldName, [&] { props->findChild<QPushButton*>(QStringLiteral("1"))->click(); },
                  [&] { return dlg->GetPropsDialog() == props; });
    EXPECT_EQ(dlg->GetLeakList()->rowCount(), 0);
    // The properties window is still open at this point, since none of its OK presses was
    // accepted.
    Click(dlg, "2");
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(SameBytes(before, Saved()));
}

TEST_F(ModificationDialogsInputTest, LayerAndDampingDialogsRefuseGarbageNamingTheField)
{
    const QByteArray before = Saved();
    CDlgModifyTrimWnd* dlg = OpenTrimDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->GetButton(1013)->click();
    CDlgModifyLayerWnd* layers = GetModifyLayerDialog();
    ASSERT_NE(layers, nullptr);
    const int count = layers->GetGrid()->rowCount();
    ASSERT_GT(count, 0);
    // Every layer's shown fields, whatever its type.
    for (int layer = 0; layer < count; ++layer) {
        SCOPED_TRACE("layer " + std::to_string(layer + 1));
        // Switching the layer changes what the edits show, so the fields are gathered after it,
        // afresh for each layer.
        layers->SetCurrentLayer(layer);
        std::map<int, QLineEdit*> fields;
        // A layer may lack some of these fields, so only edits a user could type into are kept.
        // isVisibleTo asks whether the edit is shown within the dialog, whether or not the dialog
        // itself is on the screen.
        for (int id : {CDlgModifyLayer::kThickness, CDlgModifyLayer::kDensity, CDlgModifyLayer::kYoung,
                       CDlgModifyLayer::kFlowRes, CDlgModifyLayer::kShear, CDlgModifyLayer::kLossFactor,
                       CDlgModifyLayer::kPorosity, CDlgModifyLayer::kTortuosity, CDlgModifyLayer::kPoisson,
                       CDlgModifyLayer::kViscousLength, CDlgModifyLayer::kThermalLength})
            if (QLineEdit* edit = layers->GetEdit(id);
                edit && edit->isVisibleTo(layers) && edit->isEnabled() && !edit->isReadOnly())
                fields[id] = edit;
        // With no fields ExpectRefused would loop over nothing and pass without a check.
        ASSERT_FALSE(fields.empty());
        ExpectRefused(fields, &CDlgModifyLayer::FieldName, [&] { layers->GetButton(4005)->click(); },
                      [&] { return GetModifyLayerDialog() == layers; });
    }
    Click(layers, "2");

    dlg->SelectTrimRow(0);
    // The checks for damping sit in the answering function, which is not called if no dialog
    // opens; this flag turns that into a failure.
    bool checked = false;
    RunAnswering([&] { dlg->GetButton(1015)->click(); }, [&](QDialog* d) {
        auto* damping = qobject_cast<CDlgModifyDampingLayersWnd*>(d);
        if (!damping)
            return;
        checked = true;
        // Ticked before the garbage is typed, so that OK has a percentage to read. An accepted
        // dialog hides itself, which is why visibility serves below as the sign that it was
        // refused.
        damping->GetPercentCheck()->setChecked(true);
        // The percentage is read on OK.
        ExpectRefused({{CDlgModifyDampingLayers::kPercent, damping->GetEdit(CDlgModifyDampingLayers::kPercent)}},
                      &CDlgModifyDampingLayers::FieldName, [&] { damping->accept(); },
                      [&] { return damping->isVisible(); });
        // Reached even after a fatal failure in ExpectRefused, which returns from that helper
        // alone. The dialog has to be closed here for the click on the button to return.
        damping->reject();
    });
    EXPECT_TRUE(checked) << "the damping dialog did not open";
    Click(dlg, "2");
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_TRUE(SameBytes(before, Saved()));
}

} // namespace
