// Every modal dialog of the programs runs through here, so that window tests answer it at the
// moment the program waits for the user instead of looking for it on the screen (which fails
// while other windows share the display): with a test's answer installed, the dialog is shown,
// handed to the answer, and one the answer leaves open is cancelled as a user would close it.
// Its window's close button is its Cancel (reject()), whatever the dialog does with a close
// event; a message box that has more text than the screen holds scrolls it (CMessageBoxFit).
// While one runs, CZoModalLoop says so: the automation gates then refuse calls that could delete
// the dialog's window or what it shows, and no other window takes input. Context menus run here
// too, for the same reasons; and every other menu shown (a menu bar's, and those Qt runs in loops
// of its own: a child window's system menu, a spin box's or edit's menu, a tool bar's extension)
// is a menu's run of its own while it is on the screen.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QAbstractScrollArea;
class QPoint;
class QWidget;

class CZoModalDialogs {
public:
    /// Closes the dialog as a user would (accept, reject, a button's click).
    using Answer = std::function<void(QDialog& dialog)>;

    /// The dialog's exec(), or the tests' answer; the dialog's result.
    static int Exec(QDialog& dialog);

    /// The menu's exec() at `at` (global), in a menu's scope; the action chosen, or nullptr.
    static QAction* ExecMenu(QMenu& menu, const QPoint& at);
    /// Makes the view's own actions its context menu, run through ExecMenu (Qt's menu of a
    /// widget's actions would run outside the scope).
    static void UseActionsAsMenu(QAbstractScrollArea& view);

    /// The file dialogs of QFileDialog's static members, through Exec; empty when cancelled.
    static QString OpenFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter);
    static QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& start,
                                     const QString& filter);
    static QString SaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter);

    /// QMessageBox's information, warning and critical boxes with OK, through Exec.
    static void Information(QWidget* parent, const QString& title, const QString& text);
    static void Warning(QWidget* parent, const QString& title, const QString& text);
    static void Critical(QWidget* parent, const QString& title, const QString& text);
    /// QMessageBox::about through Exec.
    static void About(QWidget* parent, const QString& title, const QString& text);

    /// QInputDialog::getDouble through Exec.
    static double GetDouble(QWidget* parent, const QString& title, const QString& label, double value, double low,
                            double high, int decimals, bool* ok);

    /// Installs the tests' answer (empty restores the dialogs); returns the previous one.
    static Answer SetAnswer(Answer answer);
};
