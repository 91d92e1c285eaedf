// Input Power Data: a set made with New and left without OK (Cancel, Escape, the title bar's
// close) goes again, and the document is marked changed only if something else changed it. A
// set deleted in the dialog is gone at once and marks the document changed.
#include "RevoWinTestSupport.h"
#include "SeaWindowCloses.h"

#include "ui/CRevoWinApp.h"

#include "modify/ui/CDlgInputPowerDataWnd.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoStartupPlan.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAProject.h"

#include "element/ElementTypes.h"

#include <QComboBox>
#include <QCoreApplication>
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

} // namespace
