// What the model document asks of the windows around it: the project window's tabs and trees,
// file dialogs, the modal and modeless dialogs of other subsystems and the user's answers.
// The program implements it with its windows; tests and the automation server answer through
// their own implementation. Every member has a headless default (nothing shown, cautious answer),
// so the document's logic runs without any window.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CHSEAProject;
class CMElement;
class CMElementList;
class CRevoDoc;
class CZoTrimDatabase;
class IRevoUserInteraction;

/// What a file dialog is opened with.
struct CRevoFileDialogRequest {
    QString defaultExt;  ///< with its dot (".revo")
    QString defaultName; ///< proposed file name
    QString filter;      ///< filter text (the string table's)
    QString title;
    unsigned flags = 0;  ///< the original's dialog flags (hide read-only, overwrite prompt, ...)
};

/// The trim calculation option dialog's fields, filled from the base trim database and the document.
struct CRevoTrimCalcOptions {
    double maxFieldAngle = 0;
    int fieldAngleResolution = 0;
    int calcMethod = 0;
    bool ilUnpeak = false;
    bool modifiedStiffness = false;
    double initCavityIDlf = 0;
    double calcFactor = 0;
    int hybridBuildMode = 0;
    // Set by the dialog on OK:
    bool modified = false;               ///< anything changed, the IDLF as shown ("%.2e")
    bool optionsChanged = false;         ///< a trim option (factor included) changed, or plate defaults asked
    bool factorChanged = false;          ///< the hybrid rebuild choice changed
    bool setDefaultPlateLossFactorMass = false;
};

/// The modeless dialogs the document opens and closes.
/// How an interactive import ended: a cancel is no failure and is not reported.
enum class ERevoImportResult { Failed, Done, Cancelled };

enum class ERevoModeless { Shell, Trim, LeakClf, ClfMag, QuillLauncher, TrimOptimisation, ProjectVersion };

/// The modal dialogs of the interactive checks after an open.
enum class ERevoOpenCheckDialog { PlateLossFactorMass = 5248, TrimFactor = 5145 };

class IRevoDocHost {
public:
    virtual ~IRevoDocHost() = default;

    /// Message boxes, progress and the wait cursor.
    virtual IRevoUserInteraction& UserInteraction();
    /// True when the program runs interactively (it made its own automation object at start).
    virtual bool IsInteractive() const { return false; }
    /// The model project selected in the project window; -1 when none.
    virtual int GetSelectedModelIndex() const { return -1; }
    /// The program's working set in bytes.
    virtual uint64_t GetProcessWorkingSet() const;

    // --- project window (tabs and the elements of their trees) -----------------------------------
    virtual void AddProjectTab(const QString& /*name*/, CHSEAProject* /*root*/) {}
    virtual void RemoveProjectTab(int /*index*/) {}
    virtual void RenameProjectTab(int /*index*/, const QString& /*name*/) {}
    virtual void RemoveAllProjectTabs() {}
    virtual void ActivateProjectTab(int /*index*/) {}
    /// An element was added to the tree of model project `index` (-1 the active tab).
    virtual void ElementAdded(int /*index*/, CMElement* /*element*/) {}
    /// An element is about to leave the tree of model project `index` (it may be deleted next).
    virtual void ElementRemoving(int /*index*/, CMElement* /*element*/) {}
    /// The values of an element and of those below it changed where they stand.
    virtual void ElementValuesChanged(CMElement* /*element*/) {}
    /// The main window's title after the document's path changed.
    virtual void RefreshTitle() {}
    /// The document was read from, or saved under, `path`: it heads the recent-file list.
    virtual void AddToRecentFileList(const QString& /*path*/) {}
    /// Opens (or activates) the table window of a data element; false when none opened.
    virtual bool OpenDataTableWindow(CMElement* /*element*/) { return false; }

    // --- file dialogs (empty: cancelled) -----------------------------------------------------------
    virtual QString AskOpenFile(const CRevoFileDialogRequest&) { return {}; }
    virtual QStringList AskOpenFiles(const CRevoFileDialogRequest&) { return {}; }
    virtual QString AskSaveFile(const CRevoFileDialogRequest&) { return {}; }

    // --- dialogs of other subsystems (false: cancelled or not available) -------------------------
    /// Dialog 5248 or 5145 after an interactive open; true on OK.
    virtual bool RunOpenCheckDialog(ERevoOpenCheckDialog) { return false; }
    /// The project-version dialog: compares the running program's version with the base model's
    /// calculation version stamp. Returns the model's build number (-1 unknown) and whether the
    /// model is older; the dialog stays hidden until ShowModeless(ProjectVersion).
    virtual bool CheckProjectVersion(const QString& /*modelVersion*/, int& modelBuild)
    {
        modelBuild = -1;
        return false;
    }
    /// The trim calculation options dialog on the fields; true on OK (the fields and flags set).
    virtual bool EditTrimCalcOptions(CRevoTrimCalcOptions&) { return false; }
    virtual bool EditCavityVolumes(CRevoDoc&) { return false; }
    /// The merge-order dialog on a data set; true on OK.
    virtual bool EditMergeOrder(CHSEAProject*, CMElement* /*data*/) { return false; }
    /// The part definition dialog on a trim database; true on OK.
    virtual bool DefineTrimParts(CHSEAProject*, CZoTrimDatabase*) { return false; }
    /// The user-data group dialog: the new group's name and element type; true on OK.
    virtual bool SelectUserDataGroup(CHSEAProject*, QString& /*name*/, int& /*typeId*/) { return false; }
    virtual void ShowProjectHistory(CHSEAProject*) {}
    virtual void LockModel(CHSEAProject*) {}
    /// The source-subsystem dialog; true on OK (it has replaced the input-subsystem table).
    virtual bool SelectSourceSubsystems(CRevoDoc&) { return false; }
    /// The new-model import (mode 0).
    virtual ERevoImportResult ImportNewModel(CRevoDoc&) { return ERevoImportResult::Failed; }
    /// The experimental cavity-result wizard; true when it ended with Finish.
    virtual bool ImportCavityExpResults(CRevoDoc&) { return false; }
    /// The hybrid-model import of the SEA modelling sibling; true on success.
    virtual bool ImportHybridModel(CRevoDoc&) { return false; }
    /// The application's save-as command.
    virtual void SaveAs(CRevoDoc&) {}

    // --- modeless dialogs --------------------------------------------------------------------------
    virtual bool IsModelessOpen(ERevoModeless) const { return false; }
    virtual void CloseModeless(ERevoModeless) {}
    /// Opens (or hands the index to) a modeless dialog for model project `index`.
    virtual void ShowModeless(ERevoModeless, int /*index*/) {}
};

/// The headless host: answers through the installed model context's user interaction.
IRevoDocHost& DefaultRevoDocHost();
