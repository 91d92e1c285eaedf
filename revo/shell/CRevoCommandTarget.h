// The model program's menu and tool-bar commands: each checks its enable rule, then hands the
// work to the document's operations, to a dialog through IRevoCommandUi, or to the project
// window. It holds no windows, so a test drives the same commands the menus do. A long command
// runs inside a busy scope: while it pumps events every command is disabled and Execute refuses
// to start another one.
#pragma once

#include "shell/CRevoCommandRules.h"

#include <QString>
#include <QUrl>

class CHSEAOptions;
class CHSEAProject;
class CMElement;
class CMElementList;
class CRevoApp;
class IRevoVersionFetcher;

/// What the commands ask of the windows. Every member has a headless answer (cancelled, nothing
/// shown), so the commands run without any window.
class IRevoCommandUi {
public:
    virtual ~IRevoCommandUi() = default;

    /// The frame's state the enable rules look at (project window, active child, language).
    virtual void FillFrameState(CRevoCommandState& /*state*/) const {}
    /// The project window's selection and selected element.
    virtual void GetProjectSelection(CMElementList& /*list*/) const {}
    virtual CMElement* GetSelectedElement() const { return nullptr; }

    virtual void ShowAbout() {}
    virtual void ShowUserGuide() {}
    virtual void PrintSetup() {}
    /// Prints the active window's page, or shows it in the print preview, through the printer
    /// and page set-up of PrintSetup.
    virtual void Print() {}
    virtual void PrintPreview() {}
    /// The open-document file dialog; empty when cancelled.
    virtual QString AskOpenDocument() { return {}; }
    /// Entry `index` of the recent-file list; empty when there is none.
    virtual QString GetRecentFile(int /*index*/) const { return {}; }
    /// Drops entry `index` of the recent-file list (its file could not be opened).
    virtual void RemoveRecentFile(int /*index*/) {}
    /// The rename dialog on `name`; true on OK with the new name.
    virtual bool AskRename(QString& /*name*/) { return false; }
    /// The options property sheet on `options`; true on OK, the options then hold the sheet's
    /// values and the windows that show them are redrawn.
    virtual bool EditOptions(CHSEAOptions& /*options*/, const QString& /*title*/) { return false; }
    virtual void ShowImportedFileList(CHSEAProject* /*project*/) {}
    /// Opens (or activates) the table window of an element.
    virtual void OpenTableWindow(CMElement* /*element*/) {}
    /// The compatibility check of the SEA modelling sibling; false when it is missing or older.
    virtual bool CheckCorvelVersion() { return false; }

    // The project window's messages.
    /// Message 5070 (pair) or 5071 (single subsystem) with a command id and its element.
    virtual void ChooseSubsystems(int /*message*/, int /*command*/, CMElement* /*element*/) {}
    /// Message 5076, 5085 or 5107 with a command id and a model index.
    virtual void OpenModelDialog(int /*message*/, int /*command*/, int /*index*/) {}
    /// The project window's comparison of all results starts with the next result shown.
    virtual void StartComparison() {}
    /// The project window deletes its selected elements.
    virtual void DeleteSelection() {}
    /// The main frame's own commands (project window, language, 3D view, image copy, tables).
    virtual void RunFrameCommand(int /*id*/) {}

    // The latest-version check.
    virtual IRevoVersionFetcher* VersionFetcher() { return nullptr; }
    virtual void OpenUrl(const QUrl& /*url*/) {}
};

class CRevoCommandTarget {
public:
    CRevoCommandTarget(CRevoApp& app, IRevoCommandUi& ui);

    /// The state now (busy included).
    CRevoCommandState State() const;
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    /// Runs the command when it is enabled; false when it was disabled (or the program busy).
    bool Execute(int id);
    /// Runs the command for an automation client's call, which itself keeps the program busy:
    /// the command's rule is asked as if nothing else ran. False when the rule refuses it.
    bool ExecuteForClient(int id);
    /// Closes the open document, first asking to save it when modified; false when the user
    /// cancelled or the save failed (the document stays open).
    bool CloseDocument();
    /// Asks to save the open document when modified; false when the user cancelled or the save
    /// failed. The document stays open either way.
    bool SaveChangesFirst();

    /// True while a long operation runs.
    static bool IsBusy();
    /// Marks the program busy for its lifetime (nested scopes count).
    class CBusyScope {
    public:
        CBusyScope();
        ~CBusyScope();
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;
    };

    /// The latest-version check's server and its built-in page, from the settings.
    static QString UpdateHost();
    static QString DownloadPage();
    /// The program's compact version ("%d%d%dB%d"), empty when it has none.
    static QString OwnBuildKey();

private:
    void Run(int id);
    bool RunDocumentCommand(int id);
    bool RunModelCommand(int id, int index, CHSEAProject* selected);
    void RunModelDataView(int id, CHSEAProject* selected);
    void RunResultCommand(int id, CHSEAProject* selected);
    void RunResultOutput(int id, CHSEAProject* selected);
    void RunVersionCommand(int id);
    void Report(bool ok);
    /// The post-processor's output workbook, chosen in a file dialog, into the model project.
    void ImportQuillWorkbook(CHSEAProject* selected, int index);

    CRevoApp& m_app;
    IRevoCommandUi& m_ui;
};
