// What the application framework asks of the user, answered with message boxes and file
// dialogs: the program's messages, the save question of a modified document and the open-file
// dialog. A program installs them once at start; logic and tests run without them.
#pragma once

#include <QString>

class QWidget;

class CZoUiServices {
public:
    /// Installs the message box for CZoMessageSink and the save question of CZoDocument, both
    /// parented to `parent` (may be null). Uninstall restores the defaults.
    static void Install(QWidget* parent);
    static void Uninstall();
    /// The standard open-file dialog with `filters` (Qt's ";;" form), hide-read-only and
    /// file-must-exist; empty when cancelled.
    static QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filters);
};
