// The result windows' clipboard: a window's picture as a bitmap and texts, with the messages a
// user who started the program gets (an automation client gets the result alone).
#pragma once

#include <QString>

#include <initializer_list>

class CMElement;
class QImage;
class QWidget;

namespace CViewClipboard {
/// False when any of `data` lies in a model project that holds a lock: a copy is an export, and a
/// locked model's data never leave the program.
bool IsCopyAllowed(std::initializer_list<const CMElement*> data);
/// IsCopyAllowed, with the locked model's message (7885) when it is not.
bool MayCopyDataOf(std::initializer_list<const CMElement*> data);
/// Shows the locked model's message (7885) for a copy refused earlier found; always false.
bool RefuseLockedCopy();
/// Copies the window's client area as a bitmap; false when there is nothing to copy.
bool CopyWindowBitmapToClipboard(QWidget* window);
/// CopyWindowBitmapToClipboard with message 7893 on success and 7894 on failure.
bool CopyWindowBitmapWithMessage(QWidget* window);
/// Puts plain text on the clipboard.
void CopyText(const QString& text);
/// Puts plain text on the clipboard; false without a clipboard or when the text did not arrive.
bool CopyTextChecked(const QString& text);
/// A viewer dialog's Copy button: whether its text was copied, in a message box over `dialog`.
void ReportTextCopy(QWidget* dialog, bool copied);
/// A viewer dialog's Image button: the chart's picture on the clipboard, then a message box over
/// `dialog` (an error when there is no picture or no clipboard).
void CopyChartImage(QWidget* dialog, const QImage& image);
/// A message of the result views (text and the model program's message flags).
int Message(const QString& text, unsigned flags);
/// True when the program was started by a user (messages about copies are shown).
bool IsInteractive();
} // namespace CViewClipboard
