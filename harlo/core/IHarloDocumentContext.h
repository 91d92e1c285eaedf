// The application's current project document as the shared functions see it: its project
// and the path of its file. The project document registers itself; tests register a fake.
#pragma once

#include <QString>

class CHarloProject;

class IHarloDocumentContext {
public:
    virtual ~IHarloDocumentContext() = default;
    /// The open project, null when there is none.
    virtual CHarloProject* GetProject() const = 0;
    /// Full path of the project file, empty when not saved yet.
    virtual QString GetPathName() const = 0;
    /// Sends the refresh hint to every open document, after a change of the project's models
    /// that the windows cannot see by themselves. Without windows: nothing.
    virtual void RefreshAllWindows() {}
};

/// The current document context, null when no project document is open.
IHarloDocumentContext* GetCurrentHarloDocument();
/// Installs `doc` (not owned; null clears). Returns the previous one.
IHarloDocumentContext* SetCurrentHarloDocument(IHarloDocumentContext* doc);
/// The current project, null without an open document.
CHarloProject* GetCurrentHarloProject();
