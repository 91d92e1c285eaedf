// When each command of the design program is enabled and when it shows a check mark, and why a
// disabled command is disabled (the text its menu item and button show as their tip). The rules
// look only at a snapshot of the program's state (the project's progress level, the project
// window's selection, the windows and dialogs this build has, the settings, the busy state), so
// menus, bars and tests all ask the same table. While a long operation runs every command is
// disabled: the operation pumps events, and a command must not start on data it is still
// changing.
#pragma once

#include <QString>

/// The dialogs and wizard bars the project commands open. A command whose dialog the program
/// does not have is disabled and says so; a program that gains the dialog marks it available.
enum class EHarloDialog : unsigned {
    NewProject = 1u << 0,          ///< "Create New Project"
    SetRevoProject = 1u << 1,      ///< the model program's project settings
    SetCorvelProject = 1u << 2,    ///< the SEA modelling sibling's project settings
    ImportHarloModel = 1u << 3,    ///< "Import Harlo Model"
    DeleteModels = 1u << 4,        ///< the modeless Delete Models dialog
    ReplacedModelSettings = 1u << 5,
    DefineSystem = 1u << 6,        ///< SYSTEM definition
    EditInputSubsystems = 1u << 7,
    SelectParts = 1u << 8,
    DefineRefArea = 1u << 9,
    NameMapping = 1u << 10,        ///< the name-mapping table
    WizardSetTargetModel = 1u << 11,
    WizardAddModel = 1u << 12,
    WizardModelInfo = 1u << 13,
};

/// The state the rules look at.
struct CHarloCommandState {
    bool busy = false;                ///< a long operation is running
    bool documentOpen = false;        ///< a project document is open
    int projectLevel = 0;             ///< the project's progress level
    int selectedModel = -1;           ///< the project window's selected model, -1 when none
    int selectedModelLevel = 0;       ///< that model's level, 0 below project level 40
    bool projectViewActive = false;   ///< the active window is a project window
    int modelSortMode = 3;            ///< 2 display order, 3 model ID
    int enabledSystems = 0;           ///< enabled acoustic SYSTEMs of the default model
    bool autoCheckLastVer = true;     ///< "AutoCheckLastVer" is nonzero
    bool updateHostSet = false;       ///< a latest-version server is configured
    // Windows.
    bool mainFrame = false;
    bool toolbarVisible = false;
    bool statusBarVisible = false;
    int frameCount = 0;               ///< child windows of the main frame
    bool copyAvailable = false;       ///< the active table has a selection
    int recentFileCount = 0;
    // What this build has.
    unsigned dialogs = 0;             ///< EHarloDialog bits of the dialogs available
    bool summaryWindow = false;       ///< the summary controller's window
    bool etlEngine = false;           ///< the ETL calculation

    bool HasDialog(EHarloDialog d) const { return dialogs & unsigned(d); }
};

class CHarloCommandRules {
public:
    /// True when the command is enabled; a command without a rule is always enabled.
    static bool IsEnabled(int id, const CHarloCommandState& state);
    /// True when the command shows its check mark.
    static bool IsChecked(int id, const CHarloCommandState& state);
    /// Why the command is disabled; empty when it is enabled.
    static QString DisabledReason(int id, const CHarloCommandState& state);
};
