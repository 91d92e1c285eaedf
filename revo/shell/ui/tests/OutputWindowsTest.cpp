// The output window and the project version window: single instances that Escape does not
// close, that closing destroys, and the version comparison they show.
#include "modify/ui/CDlgOutput.h"
#include "ui/CDlgProjVerCheck.h"

#include "shell/CModuleInfo.h"

#include "model/CHSEAProject.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PressEscape(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST(OutputWindowTest, TextOnlyReachesAnExistingWindowWhichEscapeDoesNotClose)
{
    ASSERT_EQ(CDlgOutput::Instance(), nullptr);
    CDlgOutput::SetText(QStringLiteral("lost")); // no window: nothing happens
    CDlgOutput::ClearText();
    EXPECT_EQ(CDlgOutput::Instance(), nullptr);

    QPointer<CDlgOutput> out = OpenOutputDialog(nullptr);
    ASSERT_FALSE(out.isNull());
    EXPECT_TRUE(out->isVisible());
    EXPECT_EQ(CDlgOutput::GetText(), QString()); // the earlier text was not kept
    EXPECT_EQ(OpenOutputDialog(nullptr), out.data()); // one window

    CDlgOutput::SetText(QStringLiteral("E1\t1.0e-3\nE2\t2.0e-3"));
    EXPECT_EQ(CDlgOutput::GetText(), QStringLiteral("E1\t1.0e-3\nE2\t2.0e-3"));
    CDlgOutput::ClearText();
    EXPECT_EQ(CDlgOutput::GetText(), QString());

    PressEscape(out);
    EXPECT_TRUE(out->isVisible());
    EXPECT_EQ(CDlgOutput::Instance(), out.data());

    out->close(); // closing destroys it; the next open makes a new one
    ProcessDeferredDeletes();
    EXPECT_TRUE(out.isNull());
    EXPECT_EQ(CDlgOutput::Instance(), nullptr);
    CDlgOutput* again = OpenOutputDialog(nullptr);
    ASSERT_NE(again, nullptr);
    delete again;
    EXPECT_EQ(CDlgOutput::Instance(), nullptr);
}

TEST(ProjectVersionWindowTest, ChecksTheProjectStampAgainstTheProgram)
{
    const CProjectVersion program = CProjectVersion::Parse(CModuleInfo().GetFileVersion());
    CDlgProjVerCheck* wnd = CDlgProjVerCheck::Open(nullptr);
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(wnd->isVisible()); // its caller shows it
    EXPECT_EQ(CDlgProjVerCheck::Open(nullptr), wnd);

    EXPECT_FALSE(wnd->Check(nullptr));
    EXPECT_EQ(wnd->GetProjectVersion().build, 0); // nothing parsed without a project

    CHSEAProject project(QStringLiteral("Base Model"));
    const QString older = QString::asprintf("%d.%d.9 build(99999)", program.major, program.minor - 1);
    project.SetCalculationVersion(older);
    EXPECT_EQ(wnd->Check(&project), program.minor > 0);
    EXPECT_EQ(wnd->GetProjectVersion().build, 99999); // readable after the check
    EXPECT_EQ(wnd->GetProjectText(), CProjectVersion::Parse(older).ToDisplayText());
    EXPECT_EQ(wnd->GetProgramText(), program.ToDisplayText());

    project.SetCalculationVersion(QString::asprintf("%d.%d.%d build(1)", program.major, program.minor, program.third + 5));
    EXPECT_FALSE(wnd->Check(&project)); // third number and build are not compared
    EXPECT_FALSE(wnd->CheckStamp(QString::asprintf("%d.0.0", program.major + 1)));
    EXPECT_EQ(wnd->CheckStamp(QStringLiteral("garbage")), program.major > 0 || program.minor > 0); // 0.0.0

    wnd->show();
    PressEscape(wnd);
    EXPECT_TRUE(wnd->isVisible());
    CDlgProjVerCheck::Close();
    EXPECT_EQ(CDlgProjVerCheck::Instance(), nullptr);
    CDlgProjVerCheck::Close(); // nothing to close
}

} // namespace
