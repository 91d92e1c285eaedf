// What the modification dialogs ask of the windows around them: the rename and subsystem
// dialogs of the shell, the data table windows and the project window's messages (5076, 5085,
// 5107, 5146 of the original). The main frame installs its own; without one every request is
// answered as cancelled and nothing opens.
#pragma once

#include <QString>
#include <QStringList>

class CHSEAProject;
class CMElement;
class QWidget;

class IModifyDialogHost {
public:
    virtual ~IModifyDialogHost() = default;
    /// The rename dialog on `name`; true on OK with the new name.
    virtual bool AskRename(QString& /*name*/, QWidget* /*parent*/) { return false; }
    /// The subsystem selection on every subsystem of `project`, wave choice off; true on OK with
    /// the chosen plain name.
    virtual bool AskSubsystem(CHSEAProject* /*project*/, QString& /*name*/, QWidget* /*parent*/) { return false; }
    /// Opens (or activates) the data table window of an element.
    virtual void OpenTableWindow(CMElement* /*element*/) {}
    /// The values of a function were edited: the document is modified, open tables show them.
    virtual void FunctionValuesChanged(CMElement* /*function*/) {}
    /// Opens (or reuses) the 3D model window of the selected model and selects the subsystems
    /// there (plain names).
    virtual void SelectIn3D(const QStringList& /*subsystems*/) {}
    /// A message to the project window: 5076, 5085 or 5107 with a command (2 close) and an index.
    virtual void ProjectWindowMessage(int /*message*/, int /*command*/, int /*index*/) {}
};

/// The installed host; a host that answers "cancelled" when none is installed.
IModifyDialogHost& ModifyDialogHost();
/// Installs `host` (not owned; null restores the default).
void SetModifyDialogHost(IModifyDialogHost* host);
