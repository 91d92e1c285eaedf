// The contribution viewer windows the Results menu, the project window and scripts open: at most
// one window of each kind per result. Opening closes the result's open window of that kind;
// deleting a result closes all of its windows.
#pragma once

#include <QString>

#include <functional>

class CHSEAResultData;
class CMElement;
class QDialog;
class QWidget;

class CContributionViewers {
public:
    /// The viewer of result command `command` (its hundred-block: 9500 power, 9600 cavity
    /// power, 9700 cavity input, 9900 input, 10000 by part) on `name`; null when the command
    /// opens no contribution viewer or the viewer cannot be made (the user is told why).
    static QWidget* Open(int command, CHSEAResultData* result, const QString& name, QWidget* parent);
    /// The result's open window of that command's kind, null when none.
    static QWidget* Find(int command, const CHSEAResultData* result);
    /// Closes every window that shows the result.
    static void CloseAll(const CHSEAResultData* result);
    /// True for the commands this opens.
    static bool IsContributionCommand(int command);
    /// What every viewer window is: modeless, deleted when closed, titled "project - result".
    static void PrepareWindow(QDialog& window, const CHSEAResultData& result);
    /// What a window's own viewer tells the project window of the tables it adds to `result`:
    /// the open document's announce, as a script's viewer has it.
    static std::function<void(CMElement*)> Announce(CHSEAResultData* result);
    /// In a program with windows, each viewer a script opens is shown in a window of its kind,
    /// counted as the result's one window of that kind (the user's one closes, and a user's
    /// later one closes the script's viewer); the window closes with the viewer and the viewer
    /// with the window. Uninstall takes the hooks away again.
    static void InstallScriptWindows();
    static void UninstallScriptWindows();
};
