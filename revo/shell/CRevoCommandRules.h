// When each command of the model program is enabled and when it shows a check mark. The rules
// look only at a snapshot of the program's state (document, selected model project and its data,
// the project window's selection, the settings flags, the busy state), so menus, tool bars and
// tests all ask the same table. While a long operation runs every command is disabled: the
// operation pumps events, and a command must not start on data it is still changing.
#pragma once

#include <QString>

class CMElement;
class CMElementList;
class CRevoApp;

/// The state the enable rules look at.
struct CRevoCommandState {
    /// The kind of the main frame's active child window.
    enum class EChild { None, DataTable, ModelDocument, Model3D, PowerFlow, Other };

    bool busy = false;                  ///< a long operation is running
    bool documentOpen = false;
    bool mainFrame = false;
    int selectedIndex = -1;             ///< the project window's active tab; -1 without main frame
    bool selectedModel = false;         ///< model project `selectedIndex` exists
    bool selectedHasAnalytical = false;
    bool selectedHasHybrid = false;
    bool baseModel = false;             ///< model project 0 exists
    bool baseHasAnalytical = false;
    bool baseHasHybrid = false;
    bool selectionHasUserData = false;  ///< a user data set is among the selected elements
    int selectedUserDataType = 0;       ///< element type of the selected user data set, 0 when none
    bool selectionHasTable = false;     ///< a selected element has a table window
    // Settings flags (a value of exactly 1 under the program's key).
    bool flagExportHybrid = false;      ///< string 7787
    bool flagModelDatabase = false;     ///< string 7788
    bool flagDataFiles = false;         ///< string 7789
    bool flagQuillImport = false;       ///< string 7801
    bool flagTrimOptimisation = false;  ///< string 7858
    bool autoCheckLastVer = true;       ///< "AutoCheckLastVer" is 1
    // The main frame's own commands.
    bool projectWindowVisible = false;
    int language = 9;
    EChild activeChild = EChild::None;
    bool activeChildPrints = false;     ///< the active child window has a page to print
    bool modelView2Open = false;
    bool mouseOperationPanelOpen = false;
    bool canDeleteSelection = false;

    /// The state of `app` (null: no application) with the project window's selected tab, its
    /// selection and selected element, and the settings flags read now.
    static CRevoCommandState Capture(const CRevoApp* app, bool mainFrame, int selectedIndex,
                                     const CMElementList* selection, const CMElement* selectedElement);
};

class CRevoCommandRules {
public:
    /// True when the command is enabled: it is available and its update rule allows it.
    static bool IsEnabled(int id, const CRevoCommandState& state);
    /// The command's update rule alone; a command without a rule is always allowed.
    static bool IsAllowedByRule(int id, const CRevoCommandState& state);
    /// For a command a program setting governs (`EnableModelDatabase`, `EnableDataFilesImport`,
    /// `EnableHSEAModelExport`, `EnableQuillImport`, `EnableTrimOptimization`) while that setting
    /// is not 1: the setting's name and how to set it, for the tip of the disabled command. Empty
    /// otherwise.
    static QString SettingReason(int id, const CRevoCommandState& state);
    /// Why a disabled command is off where the user can change that: the setting of
    /// SettingReason, or for Print and Print Preview that the active window prints nothing.
    /// Empty for an enabled command and for the others.
    static QString DisabledReason(int id, const CRevoCommandState& state);
    /// True when the command shows its check mark.
    static bool IsChecked(int id, const CRevoCommandState& state);
    /// True for the result-menu ids (9000-10199).
    static bool IsResultCommand(int id);
    /// True for the model data views (2401-2420, 2501-2510, 2556-2558).
    static bool IsModelDataView(int id);
};
