// The design program's shared window and process helpers, and its message pump. Windows of
// other processes cannot be found or raised here (the display server keeps them apart), so the
// process helpers find only this program's own windows; a sibling application is shown through
// its own automation object instead.
#pragma once

#include <QtGlobal>

class QWidget;

/// Moves `child` within `parent`: a negative x or y keeps the current one, a width or height of
/// 0 or less keeps the current one; repaints. False for a missing parent or child, or a child
/// that is not inside the parent.
bool MoveChildWindow(QWidget* parent, QWidget* child, int x, int y, int width, int height);
/// The top window of process `pid` that has no owner and is visible: the active one first, else
/// the first such window. Null for another process or when it shows none.
QWidget* FindProcessWindow(qint64 pid);
/// Brings that window to the top and shows it, leaving its place and size.
void ShowProcessWindow(qint64 pid);
/// Puts an image of the window's client area on the clipboard; false without a window.
bool CopyWindowToClipboard(QWidget* window);
/// Handles every event waiting in the calling thread's queue, then returns (the calculations
/// call it while they wait for their workers).
void PumpMessages();
