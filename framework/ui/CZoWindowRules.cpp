#include "framework/ui/CZoWindowRules.h"

#include "framework/ui/CZoInputMark.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace {

using Kind = CZoModalLoop::Kind;

const QString kBusy = QStringLiteral("The program is busy with a long operation");

/// The widget an object lives in: itself, or its nearest widget parent (a shortcut's).
const QWidget* WidgetOf(const QObject* object)
{
    while (object && !object->isWidgetType())
        object = object->parent();
    return static_cast<const QWidget*>(object);
}

bool IsPopup(const QWidget* w)
{
    return w && w->isWindow() && (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip);
}

/// Whether `widget` lies in `window`: by its parents, and a popup without a parent (a completer's
/// list) by the widget it serves.
bool Inside(const QWidget* widget, const QObject* window)
{
    for (const QWidget* w = widget; w;) {
        if (w == window)
            return true;
        const QWidget* up = w->parentWidget();
        w = up ? up : IsPopup(w) ? w->focusProxy() : nullptr;
    }
    return false;
}

/// Whether an action is the run's: shown by a widget in its window, or in a menu that is open in
/// it (in a menu's run, any open menu: submenus and the menu bar's neighbours). A menu that is
/// not open speaks for the widgets that show its own action (a menu bar's title).
bool ActionInside(const QAction* action, const QObject* window, Kind kind, int depth)
{
    for (const QObject* object : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(object)) {
            if (menu->isVisible() && (Inside(menu, window) || kind == Kind::Menu))
                return true;
            if (depth < 8 && menu->menuAction() && menu->menuAction() != action
                && ActionInside(menu->menuAction(), window, kind, depth + 1))
                return true;
        } else if (const auto* widget = qobject_cast<const QWidget*>(object)) {
            if (widget->isVisible() && Inside(widget, window))
                return true;
        }
    }
    return false;
}

bool IsPress(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Shortcut:
    case QEvent::Close:
        return true;
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        switch (key.key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return false; // the rest of the shortcut says it
        default:
            return !key.isAutoRepeat();
        }
    }
    default:
        return false;
    }
}

/// A long operation's window the window system can make modal: a top-level window of its own.
QWidget* OwnTopLevel(QObject* window)
{
    auto* w = qobject_cast<QWidget*>(window);
    if (!w || !w->isWindow() || IsPopup(w) || qobject_cast<QMainWindow*>(w))
        return nullptr;
    return w;
}

// A long operation's window comes to the front whenever it is activated: the window system hands
// it the activation of a window it blocks (the user's click there), and it stays in sight.
class RaiseOnActivation : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType())
            static_cast<QWidget*>(watched)->raise();
        return false;
    }
};

RaiseOnActivation& Raiser()
{
    static RaiseOnActivation raiser;
    return raiser;
}

[[maybe_unused]] const bool g_rulesSet = (CZoModalLoop::SetWindowRules(&CZoWindowRules::Instance()), true);

} // namespace

CZoWindowRules& CZoWindowRules::Instance()
{
    static CZoWindowRules rules;
    return rules;
}

QString CZoWindowRules::BusyText(const QObject* window)
{
    const auto named = [](const QObject* object) {
        QString text;
        if (const QWidget* w = WidgetOf(object)) {
            text = w->window()->statusTip();
            if (text.isEmpty())
                text = w->window()->windowTitle();
        }
        return text;
    };
    QString what = named(window);
    if (what.isEmpty())
        what = CZoModalLoop::OperationName();
    if (what.isEmpty() && window == CZoModalLoop::RunningWindow())
        what = named(CZoModalLoop::OperationWindow());
    return what.isEmpty() ? kBusy + QLatin1Char('.') : kBusy + QStringLiteral(": ") + what;
}

bool CZoWindowRules::Takes(const QObject* receiver, const QObject* window, Kind kind) const
{
    // A long operation takes input only through a window of its own on the screen: one inside
    // another window cannot keep the user from the rest of that window.
    if (kind == Kind::Work && !OwnTopLevel(const_cast<QObject*>(window)))
        return false;
    if (const auto* action = qobject_cast<const QAction*>(receiver))
        return ActionInside(action, window, kind, 0);
    const QWidget* widget = WidgetOf(receiver);
    if (!widget)
        return false;
    // While a menu is open the window system gives its input to the open menus alone, which hand
    // on what is not theirs to the widget that opened them (a menu bar, a tool button).
    if (kind == Kind::Menu)
        return true;
    return Inside(widget, window);
}

bool CZoWindowRules::IsWindow(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && (widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget));
}

void CZoWindowRules::Entered(Kind kind, QObject* window)
{
    // The work is over but the program is not idle yet (its report's message box): the busy
    // text must not stay under it.
    if (kind == Kind::Dialog && !CZoModalLoop::OperationWindow() && CZoModalLoop::OperationName().isEmpty())
        ClearBusy();
    if (kind != Kind::Work)
        return;
    ShowBusyCursor(OwnTopLevel(window));
    if (QWidget* own = OwnTopLevel(window)) {
        // What the window system refuses the user it does silently: the main windows say why
        // while the window runs, from the start.
        if (!own->isModal())
            SayBusy(BusyText(own), 0);
        MakeModal(own);
    }
}

void CZoWindowRules::SayBusy(const QString& text, int ms)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        // A main window without a status bar gets none: statusBar() would make one.
        auto* bar = main ? main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!bar)
            continue;
        bar->showMessage(text, ms);
        if (std::none_of(m_busyBars.begin(), m_busyBars.end(), [bar](const QPointer<QStatusBar>& b) { return b == bar; }))
            m_busyBars.emplace_back(bar);
    }
}

void CZoWindowRules::MakeModal(QWidget* window)
{
    if (window->isModal())
        return; // a modal dialog's, or made so before
    window->installEventFilter(&Raiser());
    m_madeModal.emplace_back(window);
    Remap(window, Qt::ApplicationModal);
    if (window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
}

void CZoWindowRules::Remap(QWidget* window, Qt::WindowModality modality)
{
    if (!window->isVisible()) {
        window->setWindowModality(modality);
        return;
    }
    // Shown again without a place of its own, the window manager would place it anew (lower,
    // centred): the user's pointer would rest on something else than what it was drawn over.
    const QRect geometry = window->geometry();
    window->hide();
    window->setWindowModality(modality);
    window->setGeometry(geometry);
    window->show();
}

void CZoWindowRules::ShowBusyCursor(const QWidget* runWindow)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || IsPopup(top) || Inside(top, runWindow))
            continue;
        const bool kept = std::any_of(m_busyCursors.begin(), m_busyCursors.end(),
                                      [top](const CursorKept& c) { return c.window == top; });
        if (kept)
            continue;
        m_busyCursors.push_back({top, top->testAttribute(Qt::WA_SetCursor), top->cursor()});
        top->setCursor(Qt::WaitCursor);
    }
}

void CZoWindowRules::Refused(const QObject*, const QEvent& event, Kind kind, QObject* window)
{
    if (!IsPress(event) || kind == Kind::Menu)
        return;
    QApplication::beep();
    if (QWidget* own = OwnTopLevel(window); own && own->isVisible()) {
        own->raise();
        own->activateWindow();
        QApplication::alert(own);
    }
    if (kind == Kind::Work)
        SayBusy(BusyText(window), kBusyTextTime);
}

void CZoWindowRules::Tell(const QString& text)
{
    QApplication::beep();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (auto* bar = main ? main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
            bar->showMessage(text);
    }
}

void CZoWindowRules::ClearBusy()
{
    for (const QPointer<QStatusBar>& bar : std::exchange(m_busyBars, {})) {
        if (bar && bar->currentMessage().startsWith(kBusy))
            bar->clearMessage();
    }
}

void CZoWindowRules::Withdraw(QObject* window)
{
    auto* widget = qobject_cast<QWidget*>(window);
    if (!widget)
        return;
    widget->hide();
    // A child window of a workspace leaves its list (the window menu, the next child's look-up).
    if (auto* child = qobject_cast<QMdiSubWindow*>(widget); child && child->mdiArea())
        child->mdiArea()->removeSubWindow(child);
}

void CZoWindowRules::Idle()
{
    for (const QPointer<QWidget>& window : std::exchange(m_madeModal, {})) {
        if (!window)
            continue;
        window->removeEventFilter(&Raiser());
        Remap(window, Qt::NonModal);
    }
    ClearBusy();
    for (const CursorKept& kept : std::exchange(m_busyCursors, {})) {
        if (!kept.window)
            continue;
        if (kept.hadOwn)
            kept.window->setCursor(kept.cursor);
        else
            kept.window->unsetCursor();
    }
}

bool CZoWindowRules::MarkInput()
{
    return CZoInputMark::Instance().Mark();
}

bool CZoWindowRules::InputPending() const
{
    return CZoInputMark::Instance().Pending();
}
