// Keeps a stay-open window (a picker that the next command reuses) above the main window it
// serves: a tool window transient for that main window, so the window manager never lets the
// main window cover it. Qt makes a main window's native window anew when its first OpenGL view
// opens (the 3D window); a window shown before then stays transient for the window that is gone
// and falls behind. The keeper watches the main window and binds the kept window to the new one.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class CZoToolWindowKeeper : public QObject {
    Q_OBJECT
public:
    /// Makes `window` (a top-level window with a parent) a tool window of the main window its
    /// parent is in and keeps it so while it lives; call it before the window is first shown.
    static void Keep(QWidget* window);
    /// A command reuses `window`: shown above its main window, raised and given the keyboard.
    static void BringForward(QWidget* window);
    /// The main window `window` is kept above; null for a window nobody keeps.
    static QWidget* MainWindowOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CZoToolWindowKeeper(QWidget* window, QWidget* main);
    /// Makes the window transient for the main window's native window of now; a window on the
    /// screen is shown anew, without taking the keyboard, as the window manager reads the tie
    /// only when a window comes up.
    void Bind();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_main;
    /// The main window's native window the kept window was last shown transient for.
    quintptr m_boundTo = 0;
    bool m_rebinding = false;
};
