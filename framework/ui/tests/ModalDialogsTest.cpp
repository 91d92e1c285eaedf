// The window's close button of a modal dialog is its Cancel: for every kind of dialog the seam
// opens (plain dialogs, dialogs that handle a close event their own way, dialogs that refuse a
// Cancel while they work, message boxes, the file and number dialogs), closing the window leaves
// the same result and the same state as Cancel.
#include "framework/ui/CZoModalDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// What a program keeps while a dialog of its own runs: a pending choice that only its Cancel
/// (reject()) clears, as the chooser dialogs keep theirs.
struct Program {
    bool choicePending = false;
    bool busy = false; ///< a run under way: Cancel is refused
};

/// A dialog that treats a close event apart from Cancel: it accepts the close without reject().
class OwnCloseDialog : public QDialog {
public:
    explicit OwnCloseDialog(Program& program) : m_program(program) { m_program.choicePending = true; }
    void reject() override
    {
        if (m_program.busy)
            return;
        m_program.choicePending = false;
        QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->accept(); }

private:
    Program& m_program;
};

/// How the user ends the dialog: its Cancel or its window's close button.
enum class End { Cancel, Close };

void EndDialog(QDialog& dialog, End end)
{
    if (end == End::Close) {
        dialog.close();
        return;
    }
    // The Cancel button where the dialog has one, as the user presses it.
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (box && box->button(QMessageBox::Cancel))
        box->button(QMessageBox::Cancel)->click();
    else if (buttons && buttons->button(QDialogButtonBox::Cancel))
        buttons->button(QDialogButtonBox::Cancel)->click();
    else
        dialog.reject();
}

/// Runs `open` with the dialog ended by `end`; what it returns and whether the dialog was still
/// shown right after.
struct Outcome {
    QString result;
    bool stayedOpen = false;
};

Outcome RunEndedBy(const std::function<QString()>& open, End end)
{
    Outcome outcome;
    const CZoModalDialogs::Answer previous = CZoModalDialogs::SetAnswer([&](QDialog& dialog) {
        EndDialog(dialog, end);
        outcome.stayedOpen = dialog.isVisible();
    });
    outcome.result = open();
    CZoModalDialogs::SetAnswer(previous);
    return outcome;
}

} // namespace

TEST(ModalDialogsTest, ClosingTheWindowOfEveryKindOfDialogIsItsCancel)
{
    Program program;
    const struct {
        const char* name;
        std::function<QString()> open;
    } dialogs[] = {
        {"plain dialog",
         [] {
             QDialog dialog;
             return QString::number(CZoModalDialogs::Exec(dialog));
         }},
        {"dialog with its own close",
         [&program] {
             OwnCloseDialog dialog(program);
             const int result = CZoModalDialogs::Exec(dialog);
             return QStringLiteral("%1 pending %2").arg(result).arg(program.choicePending);
         }},
        {"dialog refusing Cancel while it works",
         [&program] {
             program.busy = true;
             OwnCloseDialog dialog(program);
             CZoModalDialogs::Exec(dialog);
             program.busy = false;
             return QStringLiteral("pending %1").arg(program.choicePending);
         }},
        {"question with Cancel",
         [] {
             QMessageBox box(QMessageBox::Question, QStringLiteral("Revo"), QStringLiteral("Save changes?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
             return QString::number(CZoModalDialogs::Exec(box) == QMessageBox::Cancel);
         }},
        {"file dialog", [] { return CZoModalDialogs::OpenFileName(nullptr, QStringLiteral("Open"), {}, {}); }},
        {"number dialog",
         [] {
             bool ok = true;
             const double value = CZoModalDialogs::GetDouble(nullptr, QStringLiteral("Limit"), QStringLiteral("dB"),
                                                             3.0, 0.0, 10.0, 1, &ok);
             return QStringLiteral("%1 %2").arg(value).arg(ok);
         }},
    };
    for (const auto& d : dialogs) {
        program = Program();
        const Outcome cancelled = RunEndedBy(d.open, End::Cancel);
        const bool pendingAfterCancel = program.choicePending;
        program = Program();
        const Outcome closed = RunEndedBy(d.open, End::Close);
        EXPECT_EQ(closed.result, cancelled.result) << d.name;
        EXPECT_EQ(closed.stayedOpen, cancelled.stayedOpen) << d.name;
        EXPECT_EQ(program.choicePending, pendingAfterCancel) << d.name;
    }
}

TEST(ModalDialogsTest, TheWindowManagersCloseEndsARunningDialogAsCancel)
{
    // No test answer: the dialog runs its own event loop, and the close comes as an event.
    Program program;
    OwnCloseDialog dialog(program);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    EXPECT_EQ(CZoModalDialogs::Exec(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(program.choicePending);
}
