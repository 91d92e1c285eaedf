// Input Power Data: a set made with New and left without OK (Cancel, Escape, the title bar's
// close) goes again, and the document is marked changed only if something else changed it. A
// set deleted in the dialog is gone at once and marks the document changed. A set deleted
// elsewhere while the dialog (or the one-watt dialog) is open leaves it.
#include "RevoWinTestSupport.h"
#include "SeaWindowCloses.h"

#include "ui/CRevoWinApp.h"

#include "modify/ui/CDlg1WInputPowerDataWnd.h"
#include "modify/ui/CDlgInputPowerDataWnd.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoStartupPlan.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"

#include "element/ElementTypes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace revo_win_test;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INPUT_POWER_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define INPUT_POWER_TEST_ASAN 1
#endif
#ifdef INPUT_POWER_TEST_ASAN
// Freed memory is handed out again at once, as without the sanitizer, so that a set made after
// one was deleted can take its address.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace {

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CDlgInputPowerDataWnd* OpenDialog(CMainFrame* frame)
{
    frame->UpdateCommandUi();
    frame->FindAction(RevoCmd::InputPowerData)->trigger();
    Settle();
    for (CDlgInputPowerDataWnd* d : frame->findChildren<CDlgInputPowerDataWnd*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

QStringList InputSets(const CHSEAProject* model)
{
    CMElementList found;
    model->Find(ElementType::InputPowerData, found, true);
    QStringList names;
    for (CMElement* e : found)
        names << e->GetName();
    return names;
}

// Each test starts the program on a copy of the sample document.
class InputPowerDialogCloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), m_env.CopySample()}, 0, false);
        plan.registerActive = false;
        ASSERT_TRUE(m_app.Start(plan)) << m_env.messages.join('\n').toStdString();
    }

    WinTestEnvironment m_env;
    CRevoWinApp m_app;
};

TEST_F(InputPowerDialogCloseTest, NewThenLeavingWithoutOkChangesNothing)
{
    CMainFrame* frame = m_app.GetMainFrame();
    CRevoDoc* doc = m_app.GetDocument();
    ASSERT_NE(doc, nullptr);

    enum class Before { Unchanged, Changed, ChangedMeanwhile };
    const char* const beforeNames[] = {"unchanged before", "changed before", "changed meanwhile"};
    for (const SeaWindowCloses::DialogClose& close : SeaWindowCloses::kDialogCloses) {
        for (Before before : {Before::Unchanged, Before::Changed, Before::ChangedMeanwhile}) {
            SCOPED_TRACE(close.name);
            SCOPED_TRACE(beforeNames[int(before)]);
            doc->SetModifiedFlag(before == Before::Changed);
            CHSEAProject* model = m_app.GetModelProject(m_app.GetSelectedModelIndex());
            ASSERT_NE(model, nullptr);
            const QStringList sets = InputSets(model);

            frame->UpdateCommandUi();
            frame->FindAction(RevoCmd::InputPowerData)->trigger();
            Settle();
            QPointer<CDlgInputPowerDataWnd> dialog;
            for (CDlgInputPowerDataWnd* d : frame->findChildren<CDlgInputPowerDataWnd*>())
                if (d->isVisible())
                    dialog = d;
            ASSERT_FALSE(dialog.isNull());
            dialog->GetButton(2231)->click();
            ASSERT_EQ(InputSets(model).size(), sets.size() + 1);
            EXPECT_TRUE(doc->IsModified());
            // Another window's change while the dialog is open.
            if (before == Before::ChangedMeanwhile)
                doc->SetModifiedFlag();

            if (!close.press(dialog)) {
                dialog->reject();
                Settle();
                continue;
            }
            Settle();
            EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
            EXPECT_EQ(InputSets(model), sets);
            EXPECT_EQ(doc->IsModified(), before != Before::Unchanged);
        }
    }
}

TEST_F(InputPowerDialogCloseTest, DeleteIsMadeAtOnceAndMarksTheDocumentChanged)
{
    CRevoDoc* doc = m_app.GetDocument();
    ASSERT_NE(doc, nullptr);
    CHSEAProject* model = m_app.GetModelProject(m_app.GetSelectedModelIndex());
    ASSERT_NE(model, nullptr);
    const QStringList sets = InputSets(model);

    // A set kept with OK, then deleted in the dialog opened again on a saved document.
    QPointer<CDlgInputPowerDataWnd> dialog = OpenDialog(m_app.GetMainFrame());
    ASSERT_FALSE(dialog.isNull());
    dialog->GetButton(2231)->click();
    const CHSEAGeneralData* kept = dialog->Logic().GetChosen();
    dialog->accept();
    Settle();
    ASSERT_EQ(InputSets(model).size(), sets.size() + 1);
    doc->SetModifiedFlag(false);

    dialog = OpenDialog(m_app.GetMainFrame());
    ASSERT_FALSE(dialog.isNull());
    int chosen = -1;
    for (size_t i = 0; i < dialog->Logic().GetDataSets().size(); ++i)
        if (dialog->Logic().GetDataSets()[i].dataSet == kept)
            chosen = int(i);
    ASSERT_GE(chosen, 0);
    dialog->GetDataSetBox()->setCurrentIndex(chosen);
    emit dialog->GetDataSetBox()->activated(chosen);
    ASSERT_EQ(dialog->Logic().GetChosen(), kept);
    ASSERT_FALSE(doc->IsModified());
    dialog->GetButton(2232)->click();
    EXPECT_EQ(InputSets(model), sets);
    EXPECT_TRUE(doc->IsModified());

    // Cancel takes back only New: the deletion and its mark stay.
    dialog->reject();
    Settle();
    EXPECT_EQ(InputSets(model), sets);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(InputPowerDialogCloseTest, CancelLeavesASetMadeElsewhereAfterItsNewSetWasDeleted)
{
    CRevoDoc* doc = m_app.GetDocument();
    ASSERT_NE(doc, nullptr);
    const int index = m_app.GetSelectedModelIndex();
    CHSEAProject* model = m_app.GetModelProject(index);
    ASSERT_NE(model, nullptr);

    QPointer<CDlgInputPowerDataWnd> dialog = OpenDialog(m_app.GetMainFrame());
    ASSERT_FALSE(dialog.isNull());
    dialog->GetButton(2231)->click();
    CHSEAGeneralData* made = dialog->Logic().GetChosen();
    ASSERT_NE(made, nullptr);
    // Deleted by another window, and another set made there (often at the same address).
    doc->NotifyElementRemoving(index, made);
    made->GetParent()->DeleteChild(made, true);
    auto* later = new CHSEAGeneralData(QStringLiteral("Later"), nullptr, ElementType::InputPowerData, -1, 0.0, 0.0);
    later->SetKind(CHSEAGeneralData::kInputPowers);
    model->AddChild(later);
    doc->NotifyElementAdded(index, later);
    dialog->FillDataSetBox();
    ASSERT_TRUE(InputSets(model).contains(QStringLiteral("Later")));

    dialog->reject();
    Settle();
    EXPECT_TRUE(InputSets(model).contains(QStringLiteral("Later")));
    EXPECT_TRUE(doc->IsModified());
}

// Two new sets of one name, the second chosen; one of them deleted in the project window (Edit >
// Delete, Yes). The dialog then lists only the set that is left, keeps it chosen when it was,
// and with nothing chosen its commands that need a set are disabled: left enabled they did
// nothing, and the combo went on naming the deleted set.
TEST_F(InputPowerDialogCloseTest, ASetDeletedInTheProjectWindowLeavesTheOpenDialog)
{
    struct Case {
        const char* name;
        int command;
        bool deleteChosen;
        std::vector<int> needSet; // the buttons that need a chosen set
    };
    const Case cases[] = {
        {"Input Power Data, the other set", RevoCmd::InputPowerData, false, {2232, 4781, 2002, 2003, 4778}},
        {"Input Power Data, the chosen set", RevoCmd::InputPowerData, true, {2232, 4781, 2002, 2003, 4778}},
        {"One-Watt Input Power Data, the other set", RevoCmd::OneWattInputPower, false, {2232, 4781, 2003, 4778}},
        {"One-Watt Input Power Data, the chosen set", RevoCmd::OneWattInputPower, true, {2232, 4781, 2003, 4778}},
    };
    CMainFrame* frame = m_app.GetMainFrame();
    CDockTreeWnd* projectWindow = frame->GetProjectWindow();
    // Both dialogs work on the base model here (the one-watt dialog only ever does).
    projectWindow->SetActiveTab(0);
    m_env.messages.clear();
    CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned) {
        m_env.messages << text;
        return IRevoUserInteraction::kIdYes;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->UpdateCommandUi();
        QAction* open = frame->FindAction(c.command);
        ASSERT_TRUE(open && open->isEnabled());
        open->trigger();
        Settle();
        QPointer<QDialog> dialog;
        for (QDialog* d : frame->findChildren<QDialog*>())
            if (d->isVisible() && (qobject_cast<CDlgInputPowerDataWnd*>(d) || qobject_cast<CDlg1WInputPowerDataWnd*>(d)))
                dialog = d;
        ASSERT_FALSE(dialog.isNull());
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("4779"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("4210"));
        ASSERT_TRUE(box && list);
        auto chosenSet = [&]() -> CMElement* {
            if (auto* power = qobject_cast<CDlgInputPowerDataWnd*>(dialog))
                return power->Logic().GetChosen();
            return static_cast<CDlg1WInputPowerDataWnd*>(dialog.data())->Logic().GetChosen();
        };
        auto button = [&](int id) { return dialog->findChild<QPushButton*>(QString::number(id)); };

        button(2231)->click();
        CMElement* first = chosenSet();
        button(2231)->click();
        CMElement* second = chosenSet();
        ASSERT_TRUE(first && second && first != second);
        const int listed = box->count();
        ASSERT_EQ(box->itemText(box->currentIndex()), second->GetName());

        CMElement* gone = c.deleteChosen ? second : first;
        CMElement* left = c.deleteChosen ? first : second;
        CMTreeCtrl* tree = projectWindow->GetTree(0);
        ASSERT_TRUE(tree->SelectElement(gone));
        frame->UpdateCommandUi();
        ASSERT_TRUE(frame->FindAction(RevoCmd::EditDelete)->isEnabled());
        frame->FindAction(RevoCmd::EditDelete)->trigger();
        Settle();
        ASSERT_EQ(tree->FindItem(gone), nullptr);
        ASSERT_NE(tree->FindItem(left), nullptr);

        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(box->count(), listed - 1);
        if (c.deleteChosen) {
            EXPECT_EQ(box->currentIndex(), -1);
            EXPECT_EQ(chosenSet(), nullptr);
            EXPECT_EQ(list->count(), 0);
            for (int id : c.needSet)
                EXPECT_FALSE(button(id)->isEnabled()) << id;
        } else {
            EXPECT_EQ(chosenSet(), left);
            EXPECT_GE(box->currentIndex(), 0);
            for (int id : c.needSet)
                EXPECT_TRUE(button(id)->isEnabled()) << id;
            // Rename acts on the set that is still chosen.
            ModalAnswers answers([](QDialog* d) {
                if (auto* edit = d->findChild<QLineEdit*>()) {
                    edit->setText(QStringLiteral("Kept"));
                    d->accept();
                }
            });
            button(4781)->click();
            Settle();
            EXPECT_EQ(left->GetName(), QStringLiteral("Kept"));
            EXPECT_EQ(box->itemText(box->currentIndex()), QStringLiteral("Kept"));
        }
        delete dialog.data();
        Settle();
    }
}

} // namespace
