// What the project window asks of the program around it: the windows and dialogs that other
// parts of the program own (table windows, 3D model windows, the show-data dialog, the input
// power, solve and input energy dialogs, the result viewers). The main frame installs its own;
// every member has a default (nothing opens) so the window works alone (tests, early start-up).
#pragma once

#include <QString>

class CDockTreeWnd;
class CMElement;
class CRevoProject;
class QWidget;

class IProjectWindowServices {
public:
    virtual ~IProjectWindowServices() = default;

    /// Opens (or activates) the table window of a data element; the window, null when none.
    /// The window must call CDockTreeWnd::OnTableWindowClosed when it closes.
    virtual QWidget* OpenDataTableWindow(CMElement* /*element*/, QWidget* /*parent*/) { return nullptr; }
    /// Reopens the 3D model window when one of either kind is open.
    virtual void Open3DModelWindow() {}
    /// The settings flag whose value name is string `id`: 1 when set. The default reads the
    /// model program's settings.
    virtual int GetRegFlag(int id) const;
    /// The modal mode choice of a comparison (0 plain, 1 or 2 against the base model); false on
    /// Cancel. The default runs the mode dialog.
    virtual bool AskMode(int& mode, QWidget* parent);
    /// The modal show-data dialog on a result of `project`; the function it made, null on Cancel;
    /// `mode` gets the dialog's choice and is left as it was on Cancel. The default runs the
    /// show-data dialog.
    virtual CMElement* RunShowDataDialog(CRevoProject* project, int command, CMElement* result,
                                         const QString& subsystem, int& mode, QWidget* parent);

    // Modeless dialogs of other parts of the program; each returns the created window (null: none).
    virtual QWidget* CreateInputPowerDialog(int /*model*/, CDockTreeWnd* /*wnd*/) { return nullptr; }
    virtual QWidget* CreateOneWattInputPowerDialog(CDockTreeWnd* /*wnd*/) { return nullptr; }
    /// Closes the solve dialog and, with model >= 0, opens it again for that model in `mode`
    /// (1 hybrid, 2 one-watt).
    virtual void ReopenSolveDialog(int /*model*/, int /*mode*/) {}
    /// Closes the input energy data dialog and, with model >= 0, opens it again for that model.
    virtual void ReopenInputEnergyDialog(int /*model*/) {}

    /// Result viewers of other parts of the program (commands 9400 to 10100).
    /// `command` is the viewer's command id, `result` the result element, `name` the subsystem.
    virtual void OpenResultViewer(int /*command*/, CMElement* /*result*/, const QString& /*name*/) {}
    /// A line on the main window's status bar.
    virtual void ShowStatus(const QString& /*text*/) {}
};
