// The readers' progress dialog: one at a time, Cancel read once, closing the window counts as
// Cancel and leaves the dialog to the reader, a reader's Cancel stops the import with nothing
// added, and the dialog is a window of the window that reads: deleted with it, the read stops.
#include "ui/CDlgCadProgress.h"

#include "zo3dgl/CZo3DCAD.h"

#include "CadFixtures.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

TEST(CadProgressDialogTest, OneAtATimeAndCancelIsReadOnce)
{
    CDlgCadProgress::Install();
    ICadProgress* first = OpenCadProgressDlg();
    ASSERT_TRUE(first);
    EXPECT_EQ(OpenCadProgressDlg(), nullptr);
    EXPECT_EQ(GetCadProgressDlg(), first);
    auto* dialog = dynamic_cast<CDlgCadProgress*>(first);
    ASSERT_TRUE(dialog);
    dialog->SetRange(0, 200);
    EXPECT_EQ(dialog->GetBar()->value(), 0);
    EXPECT_EQ(dialog->GetBar()->maximum(), 200);

    // Cancel pressed twice before the reader looks: one nonzero answer, then 0.
    dialog->findChild<QPushButton*>()->click();
    dialog->findChild<QPushButton*>()->click();
    EXPECT_EQ(dialog->CheckCancel(), 1);
    EXPECT_EQ(dialog->CheckCancel(), 0);
    // Closing the window is a Cancel too; the dialog stays for the reader to close.
    dialog->close();
    EXPECT_EQ(GetCadProgressDlg(), first);
    EXPECT_EQ(dialog->CheckCancel(), 1);
    CloseCadProgressDlg();
    EXPECT_EQ(GetCadProgressDlg(), nullptr);
    CloseCadProgressDlg(); // twice is harmless
    SetCadProgressFactory({});
}

// The program's events run at the first check after each step of the bar, however soon it comes:
// the step is drawn, and what waits for the reader's first step sees it.
TEST(CadProgressDialogTest, EachStepOfTheBarLetsTheProgramsEventsRun)
{
    CDlgCadProgress::Install();
    auto* dialog = dynamic_cast<CDlgCadProgress*>(OpenCadProgressDlg());
    ASSERT_TRUE(dialog);
    dialog->SetRange(0, 200);
    EXPECT_EQ(dialog->CheckCancel(), 0);
    for (int step = 1; step <= 3; ++step) {
        dialog->SetPos(step);
        int ran = 0;
        QTimer::singleShot(0, [&] { ++ran; });
        EXPECT_EQ(dialog->CheckCancel(), 0);
        EXPECT_EQ(ran, 1) << "step " << step;
    }
    CloseCadProgressDlg();
    SetCadProgressFactory({});
}

TEST(CadProgressDialogTest, AWindowOfItsOwnerThatStopsTheReadWhenDeletedWithIt)
{
    auto owner = std::make_unique<QWidget>();
    CDlgCadProgress::Install(owner.get());
    CCadReadProgress read(QStringLiteral("plate.bdf"));
    auto* dialog = dynamic_cast<CDlgCadProgress*>(GetCadProgressDlg());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), owner.get());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_NO_THROW(read.Check());
    owner.reset(); // takes its child windows with it
    EXPECT_EQ(GetCadProgressDlg(), nullptr);
    int cause = 0;
    try {
        read.Check();
    } catch (const CZoException& e) {
        cause = e.GetCause();
    }
    EXPECT_EQ(cause, CZoException::userCancelled);
    read.SetPos(10); // nothing left to move
    SetCadProgressFactory({});
}

TEST(CadProgressDialogTest, CancelDuringAnImportAddsNothing)
{
    CDlgCadProgress::Install();
    QTemporaryDir dir;
    QFile file(dir.filePath("large.bdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CadFixtures::MakePlate(400, 200).c_str());
    file.close();
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    QString shown;
    // The user presses Cancel as soon as the dialog is up.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = dynamic_cast<CDlgCadProgress*>(GetCadProgressDlg())) {
            shown = dialog->GetText();
            dialog->findChild<QPushButton*>()->click();
        }
    });
    int cause = 0;
    try {
        cad->Import(file.fileName(), CZo3DCAD::NASTRAN, 2, 1.0f, 1);
    } catch (const CZoException& e) {
        cause = e.GetCause();
    }
    EXPECT_EQ(cause, CZoException::userCancelled);
    EXPECT_EQ(shown, QStringLiteral("Reading large.bdf"));
    EXPECT_EQ(cad->GetCADCount(), 0);
    EXPECT_EQ(GetCadProgressDlg(), nullptr);
    SetCadProgressFactory({});
}
