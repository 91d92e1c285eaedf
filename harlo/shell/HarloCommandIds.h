// Command ids of the design program's menus, bars and dialogs. The ids are the original's, so the
// menu and the bars stay keyed alike; code names them here, never as literals.
#pragma once

namespace HarloCmd {

// --- file -------------------------------------------------------------------------------------------
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int RecentFileFirst = 57616;
inline constexpr int RecentFileLast = 57631;
inline constexpr int AppExit = 57665;

// --- edit -------------------------------------------------------------------------------------------
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditPaste = 57637;
inline constexpr int EditUndo = 57643;

// --- view and window ----------------------------------------------------------------------------------
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;
inline constexpr int WindowNew = 57648;
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTile = 57651;
inline constexpr int NextPane = 57680;
inline constexpr int PrevPane = 57681;

// --- help -------------------------------------------------------------------------------------------
inline constexpr int CheckUpdate = 325;
inline constexpr int AutoCheckUpdate = 327;
inline constexpr int ShowHistory = 328;
inline constexpr int AppAbout = 57664;
inline constexpr int HelpGuide = 57667; ///< the user guide (Help menu, F1)

// --- the project frame's bar ----------------------------------------------------------------------------
inline constexpr int ShowSummary = 1104;
/// The structural summary (the bar's "Show Summary" is the acoustic one); an id of this
/// program's own, on the project menu.
inline constexpr int ShowSummarySt = 1105;
inline constexpr int AddDelModel = 1106;
inline constexpr int NameMapping = 1107;
inline constexpr int DefineSystem = 1110;
/// The structural SYSTEMs' definition (the bar's "Define SYSTEM" is the acoustic one); an id of
/// this program's own, on the project menu.
inline constexpr int DefineSystemSt = 1111;
inline constexpr int SetTargetModel = 1112;
inline constexpr int ModelInfo = 1117;
inline constexpr int DefineRefArea = 1120;
inline constexpr int SelectParts = 1124;
inline constexpr int SortById = 1382;
inline constexpr int SortByOrder = 1383;

// --- calculation --------------------------------------------------------------------------------------
inline constexpr int CalculateEtls = 1114;

/// True for the recent-file commands.
inline bool IsRecentFile(int id) { return id >= RecentFileFirst && id <= RecentFileLast; }

} // namespace HarloCmd
