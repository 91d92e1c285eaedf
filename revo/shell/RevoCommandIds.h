// Command ids of the model program's menus and tool bar. The ids are the original's, so menu
// tables and string tables keyed by them stay valid; code names them here, never as literals.
#pragma once

namespace RevoCmd {

// --- file and application ------------------------------------------------------------------------
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;          ///< the active window's print-out (its chart)
inline constexpr int FilePrintPreview = 57609;
inline constexpr int AppAbout = 57664;
inline constexpr int HelpGuide = 57667;         ///< the user guide (Help menu, F1)
inline constexpr int EditDelete = 57635;          ///< the project window deletes its selection
// Save and Save As are numbered apart from the 576xx ids of the other file commands, so a single
// range test cannot cover the whole file group.
inline constexpr int FileSave = 2526;
inline constexpr int FileSaveAs = 2527;
// Both ends belong to the list, which leaves room for 16 entries. An entry's position is its id
// minus this one: 57618 gives 2, the third newest file.
inline constexpr int RecentFileFirst = 57616;     ///< the recent-file list's entries, newest first
inline constexpr int RecentFileLast = 57631;

// --- model projects --------------------------------------------------------------------------------
inline constexpr int ImportNewModel = 2375;
// The ids in this group follow no numeric order: 2543 stands between 2375 and 2376. Neighbouring
// lines therefore say nothing about ranges, and a new id has to be compared with the whole header,
// not just with the lines around it.
inline constexpr int CopyModel = 2543;
inline constexpr int RemoveModel = 2376;
inline constexpr int RebuildHybrid = 2377;
inline constexpr int RenameModel = 2528;
inline constexpr int UpdateAllModels = 2576;
inline constexpr int ConfirmModified = 2577;
inline constexpr int TrimCalcOptions = 2578;
inline constexpr int CavityVolumes = 2542;
inline constexpr int ModifyShells = 2564;
inline constexpr int ModifyTrims = 2378;
inline constexpr int ModifyLeaks = 2529;
inline constexpr int ClfMagnification = 2540;
inline constexpr int InputPowerData = 2379;
inline constexpr int OneWattInputPower = 2565;
inline constexpr int Solve = 2380;
inline constexpr int SolveOneWatt = 2567;
inline constexpr int InputEnergyData = 2579;
inline constexpr int Options = 2084;
inline constexpr int ImportModelDatabase = 2530;
inline constexpr int ExportModelDatabase = 2531;
inline constexpr int ImportDataFiles = 2532;
inline constexpr int ImportDataFile = 2552;
inline constexpr int AddUserDataGroup = 2533;
inline constexpr int MergeOrder = 2535;
inline constexpr int ExportUserData = 2553;
inline constexpr int ShowUserData = 2534;
inline constexpr int ExportHSEAModel = 2536;
inline constexpr int ExportGeometry = 2550;
// A separate id from ExportGeometry, so a handler or menu state set for one does not reach the
// other.
inline constexpr int ExportGeometryLocked = 2599;
inline constexpr int OutputResults = 2538;
// The two hybrid outputs are consecutive, but OutputResults is 2538, so the three cannot be
// handled as one range.
inline constexpr int OutputResultsHybrid1 = 2554;
inline constexpr int OutputResultsHybrid2 = 2555;
inline constexpr int ImportQuillData = 2561;
inline constexpr int QuillLauncher = 2541;
inline constexpr int ImportExperimentalData = 2562;
inline constexpr int ImportInitCavityIDlf = 2619;
inline constexpr int ExportInitCavityIDlf = 2620;
inline constexpr int ShowInitCavityIDlf = 2600;
inline constexpr int CavityTDlfLeftover = 2601;
inline constexpr int InputPowerCorrection = 2602;
inline constexpr int ImportHybridModel = 2563;
inline constexpr int ImportCavityExpResults = 2572;
inline constexpr int SourceSubsystems = 2539;
inline constexpr int ImportedFileList = 2570;
inline constexpr int ProjectHistory = 2597;
inline constexpr int ResetProjectHistory = 2618;
inline constexpr int DefineTrimParts = 2598;
inline constexpr int LockModel = 2582;
inline constexpr int ExportClfMagXml = 2603;
inline constexpr int ImportClfMagXml = 2604;
inline constexpr int MakeBaseModel = 2621;
inline constexpr int CheckLatestVersion = 2615;
inline constexpr int AutoCheckLatestVersion = 2616;
inline constexpr int VersionHistory = 2617;

// --- model data views --------------------------------------------------------------------------------
inline constexpr int AnalyticalViewFirst = 2401;
// The last id is part of the range, which holds 20 ids, 2401 to 2420.
inline constexpr int AnalyticalViewLast = 2420;
// Splits the analytical range in two: 2409 still needs a document, while 2410 to 2420 fall outside
// that rule. Moving this bound changes which views the rule covers.
inline constexpr int AnalyticalViewDocumentLast = 2409; ///< 2401-2409 need a document
inline constexpr int HybridViewFirst = 2501;
// Ten ids, both ends included. The range ends below the single commands that start at 2526.
inline constexpr int HybridViewLast = 2510;
// Three ids wedged between OutputResultsHybrid2 (2555) and ImportQuillData (2561). Only 2559 and
// 2560 are free for growth before the range would take in another command.
inline constexpr int ProjectViewFirst = 2556;
inline constexpr int ProjectViewLast = 2558;

// --- result menus: blocks of one hundred ids ---------------------------------------------------------
inline constexpr int ResultFirst = 9000;
// The range spans 1200 ids, which is twelve blocks of one hundred, with both ends included.
inline constexpr int ResultLast = 10199;
// Has the same value as ResultFirst, so the two cannot both be case labels in one switch.
inline constexpr int ResultEnergy = 9000;
inline constexpr int ResultEnergyRatio = 9100;
inline constexpr int ResultVibration = 9200;
// For an id inside a block, the distance from ResultFirst gives the block and the offset: 9305 -
// 9000 = 305, so block 3, which starts here at 9300, and offset 5.
inline constexpr int ResultSpl = 9300;
inline constexpr int ResultDominantPath = 9400;
inline constexpr int ResultPowerContribution = 9500;
inline constexpr int ResultCavityPowerContribution = 9600;
inline constexpr int ResultCavityInputContribution = 9700;
inline constexpr int ResultPowerFlow = 9800;
inline constexpr int ResultInputContribution = 9900;
inline constexpr int ResultPartContribution = 10000;
// The last block ends exactly at ResultLast (10199). A further block would start at 10200 and stay
// outside the range until ResultLast is raised.
inline constexpr int ResultTrimOptimisation = 10100;

// --- the main frame's own commands -------------------------------------------------------------------
inline constexpr int OpenTableWindows = 2371;
inline constexpr int Open3DModel = 2204;
inline constexpr int MouseOperationPanel = 2614;
inline constexpr int ToggleProjectWindow = 2389;
// The language ids lie directly between InputEnergyData (2579) and LockModel (2582), so there is
// no room for a third language next to them.
inline constexpr int LanguageEnglish = 2580;
inline constexpr int LanguageJapanese = 2581;
inline constexpr int GraphSettings = 2606;
// The image and visibility ids lie between ImportClfMagXml (2604) and MouseOperationPanel (2614).
// Within that stretch only 2607 and 2608 are not used in this header.
inline constexpr int CopyImage = 2605;
inline constexpr int ShowSelected = 2609;
inline constexpr int HideSelected = 2610;
inline constexpr int ToggleShow = 2611;
inline constexpr int ShowShell = 2612;
inline constexpr int ShowCav = 2613;

// --- the project window's messages that commands send ------------------------------------------------
inline constexpr int MsgSelectSubsystemPair = 5070;
// These numbers lie outside the view and result ranges above, so a range test on commands does not
// catch them. They have gaps and are matched one by one.
inline constexpr int MsgSelectSubsystem = 5071;
inline constexpr int MsgInputPowerDialog = 5076;
inline constexpr int MsgOneWattDialog = 5085;
inline constexpr int MsgInputEnergyDialog = 5107;

} // namespace RevoCmd
