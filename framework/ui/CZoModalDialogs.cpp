#include "framework/ui/CZoModalDialogs.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CMessageBoxFit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QAction>
#include <QMessageBox>
#include <QPointer>

#include <map>
#include <memory>

namespace {

CZoModalDialogs::Answer& TestAnswer()
{
    static CZoModalDialogs::Answer answer;
    return answer;
}

// While a dialog runs modally, its window's close button (the window manager's close, or
// close()) is its Cancel: some dialogs handle a close event apart from reject() and left the
// program in a state no Cancel leaves.
class CloseIsCancel : public QObject {
public:
    explicit CloseIsCancel(QDialog& dialog) : m_dialog(&dialog)
    {
        // A message box closes as its escape button, and refuses without one: left alone.
        if (!qobject_cast<QMessageBox*>(&dialog))
            dialog.installEventFilter(this);
    }
    ~CloseIsCancel() override
    {
        if (m_dialog)
            m_dialog->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || event->type() != QEvent::Close || !m_dialog->isVisible())
            return QObject::eventFilter(watched, event);
        const QPointer<QDialog> dialog = m_dialog;
        dialog->reject();
        // A dialog that refuses its Cancel (work under way) refuses the close as well.
        event->setAccepted(!dialog || !dialog->isVisible());
        return true;
    }

private:
    QPointer<QDialog> m_dialog;
};

// Qt runs some menus in loops of its own (a child window's system menu, a spin box's or line edit's
// context menu, a tool bar's extension, a tool button's menu) and shows the rest from the main
// loop (a menu bar's): each menu on the screen is a menu's run, so that no script's write and no
// deletion reaches what its commands act on while it is open.
class MenuRuns : public QObject {
public:
    explicit MenuRuns(QObject* parent) : QObject(parent) { The() = this; }
    ~MenuRuns() override { The() = nullptr; }

    static MenuRuns*& The()
    {
        static MenuRuns* runs = nullptr;
        return runs;
    }

    /// The menu's loop has returned (ExecMenu's): its run ends now.
    void Ended(const QObject* menu) { m_closing.erase(menu); }

    /// The menu went: a run it held ends with it.
    void Forget(QObject* menu)
    {
        m_runs.erase(menu);
        m_closing.erase(menu);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !menu->isWindow())
            return false;
        const auto it = m_runs.find(menu);
        if (type == QEvent::Hide) {
            if (it == m_runs.end())
                return false;
            // A menu bar's menu shows from the loop below: its run ends now. Another may be in a
            // loop of Qt's own, which handles the rest of its turn after the menu hid: its run ends
            // from the next turn (or when the menu goes), so that what waited for it goes from
            // the loop below.
            std::unique_ptr<CZoModalLoop::CScope> run = std::move(it->second);
            m_runs.erase(it);
            if (!OfMenuBar(menu)) {
                m_closing[menu] = std::move(run);
                QMetaObject::invokeMethod(this, [this, menu] { m_closing.erase(menu); }, Qt::QueuedConnection);
            }
        } else if (it == m_runs.end()) {
            m_closing.erase(menu);
            m_runs.emplace(menu, std::make_unique<CZoModalLoop::CScope>(CZoModalLoop::Kind::Menu, menu));
            // Once for each menu however often it shows (a functor's connection cannot be unique).
            connect(menu, &QObject::destroyed, this, &MenuRuns::Forget, Qt::UniqueConnection);
        }
        return false;
    }

private:
    /// Whether the menu hangs from a menu bar, directly or as a submenu of one of its menus.
    static bool OfMenuBar(const QMenu* menu, int depth = 0)
    {
        if (!menu->menuAction() || depth > 8)
            return false;
        for (const QObject* shows : menu->menuAction()->associatedObjects()) {
            if (qobject_cast<const QMenuBar*>(shows))
                return true;
            if (const auto* parent = qobject_cast<const QMenu*>(shows); parent && OfMenuBar(parent, depth + 1))
                return true;
        }
        return false;
    }

    std::map<const QObject*, std::unique_ptr<CZoModalLoop::CScope>> m_runs;
    std::map<const QObject*, std::unique_ptr<CZoModalLoop::CScope>> m_closing; ///< hidden, their turn not over
};

void InstallMenuRuns()
{
    QCoreApplication::instance()->installEventFilter(new MenuRuns(QCoreApplication::instance()));
}

void Box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    CZoModalDialogs::Exec(box);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallMenuRuns)

CZoModalDialogs::Answer CZoModalDialogs::SetAnswer(Answer answer)
{
    return std::exchange(TestAnswer(), std::move(answer));
}

int CZoModalDialogs::Exec(QDialog& dialog)
{
    if (auto* box = qobject_cast<QMessageBox*>(&dialog))
        CMessageBoxFit::Fit(*box);
    const CloseIsCancel closeIsCancel(dialog);
    // Until the dialog has closed, no automation call may take away its window or its data.
    const CZoModalLoop::CScope modal(CZoModalLoop::Kind::Dialog, &dialog);
    if (!TestAnswer())
        return dialog.exec();
    // Shown modal as exec() shows it, so the rest of the program's input is blocked the same way.
    QPointer<QDialog> alive(&dialog);
    const bool wasModal = dialog.testAttribute(Qt::WA_ShowModal);
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // A copy: the answer may open a dialog of its own, or install another answer.
    const Answer answer = TestAnswer();
    answer(dialog);
    if (!alive)
        return QDialog::Rejected;
    if (dialog.isVisible())
        dialog.reject();
    if (dialog.isVisible())
        dialog.hide(); // a dialog that refuses its own Cancel still ends its modal run
    dialog.setAttribute(Qt::WA_ShowModal, wasModal);
    return dialog.result();
}

QAction* CZoModalDialogs::ExecMenu(QMenu& menu, const QPoint& at)
{
    // While it is open no call may take away what its commands act on.
    const CZoModalLoop::CScope scope(CZoModalLoop::Kind::Menu, &menu);
    QAction* chosen = menu.exec(at);
    if (MenuRuns* runs = MenuRuns::The())
        runs->Ended(&menu);
    return chosen;
}

void CZoModalDialogs::UseActionsAsMenu(QAbstractScrollArea& view)
{
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [&view](const QPoint& pos) {
        QMenu menu(&view);
        menu.addActions(view.actions());
        ExecMenu(menu, view.viewport()->mapToGlobal(pos));
    });
}

QString CZoModalDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& start,
                                      const QString& filter)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (Exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QStringList CZoModalDialogs::OpenFileNames(QWidget* parent, const QString& title, const QString& start,
                                           const QString& filter)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (Exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString CZoModalDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& start,
                                      const QString& filter)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (Exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void CZoModalDialogs::Information(QWidget* parent, const QString& title, const QString& text)
{
    Box(parent, QMessageBox::Information, title, text);
}

void CZoModalDialogs::Warning(QWidget* parent, const QString& title, const QString& text)
{
    Box(parent, QMessageBox::Warning, title, text);
}

void CZoModalDialogs::Critical(QWidget* parent, const QString& title, const QString& text)
{
    Box(parent, QMessageBox::Critical, title, text);
}

void CZoModalDialogs::About(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    // As QMessageBox::about: the application's icon, not a symbol.
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    Exec(box);
}

double CZoModalDialogs::GetDouble(QWidget* parent, const QString& title, const QString& label, double value,
                                  double low, double high, int decimals, bool* ok)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleRange(low, high);
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleValue(value);
    const bool accepted = Exec(dialog) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.doubleValue() : value;
}
