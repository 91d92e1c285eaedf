// Input Power Data: a set made with New and left without OK (Cancel, Escape, the title bar's
// close) goes again, and the document is marked changed only if something else changed it.
#include "RevoWinTestSupport.h"
#include "SeaWindowCloses.h"

#include "ui/CRevoWinApp.h"

#include "modify/ui/CDlgInputPowerDataWnd.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoStartupPlan.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAProject.h"

#include "element/ElementTypes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace revo_win_test;

namespace {

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

TEST(InputPowerDialogCloseTest, NewThenLeavingWithoutOkChangesNothing)
{
    WinTestEnvironment env;
    CRevoWinApp app;
    CRevoStartupPlan plan = CRevoStartupPlan::Make({QStringLiteral("revo"), env.CopySample()}, 0, false);
    plan.registerActive = false;
    ASSERT_TRUE(app.Start(plan)) << env.messages.join('\n').toStdString();
    CMainFrame* frame = app.GetMainFrame();
    CRevoDoc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);

    enum class Before { Unchanged, Changed, ChangedMeanwhile };
    const char* const beforeNames[] = {"unchanged before", "changed before", "changed meanwhile"};
    for (const SeaWindowCloses::DialogClose& close : SeaWindowCloses::kDialogCloses) {
        for (Before before : {Before::Unchanged, Before::Changed, Before::ChangedMeanwhile}) {
            SCOPED_TRACE(close.name);
            SCOPED_TRACE(beforeNames[int(before)]);
            doc->SetModifiedFlag(before == Before::Changed);
            CHSEAProject* model = app.GetModelProject(app.GetSelectedModelIndex());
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

} // namespace
