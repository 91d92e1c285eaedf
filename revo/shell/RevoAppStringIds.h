// String ids of the model program's application, commands, main frame and latest-version check.
// Texts are loaded by id through RevoAppText: the language table's text first, else the built-in
// English text of RevoAppStringText. Several are settings value names and must not be translated
// differently between languages.
#pragma once

#include <QString>
#include <QStringList>

namespace RevoAppStr {

// --- start-up and the About box ------------------------------------------------------------------
inline constexpr int MsgStartFailed = 102;
inline constexpr int ComparisonSuffix = 7835;   ///< name suffix of comparison data (table "CompView")

// --- settings value names of the commands' flags -------------------------------------------------
inline constexpr int RegExportHybrid = 7787;
inline constexpr int RegModelDatabase = 7788;
inline constexpr int RegDataFiles = 7789;
inline constexpr int RegQuillImport = 7801;
inline constexpr int RegTrimOptimisation = 7858;
// --- settings value names of the contribution viewers' charts ------------------------------------
inline constexpr int RegCumulativeSeries = 7831;  ///< 1: the contribution charts add running sums
inline constexpr int RegPaletteSeed = 7841;       ///< the seed of the rows' colours

// --- command messages ------------------------------------------------------------------------------
inline constexpr int AskInputPowerCorrection = 7018;
inline constexpr int TitleOptions = 7620;
inline constexpr int TitleResultDefinition = 7792;
inline constexpr int TitleResultOutput = 7793;
inline constexpr int MsgDone = 7794;
inline constexpr int MsgFailed = 7795;
inline constexpr int NoteGeometryExport = 7874;
inline constexpr int MsgModelLocked = 7885;
inline constexpr int WarnResetHistory = 7900;
inline constexpr int AskImportExperimental = 8152;
inline constexpr int MsgSiblingTooOld = 8141;    ///< "%s", "%s": installed and minimum version

// --- latest-version check --------------------------------------------------------------------------
inline constexpr int AskOpenDownloadPage = 7896;
inline constexpr int MsgUpToDate = 7897;
inline constexpr int MsgCheckFailed = 7898;
inline constexpr int MsgNoVersionPage = 7902;    ///< neither an update server nor a download page is set

// --- main frame ------------------------------------------------------------------------------------
inline constexpr int ProjectWindowTitle = 3856;  ///< the dock's title (its control id in the original)
inline constexpr int ReadyText = 59393;          ///< the idle status-bar text

} // namespace RevoAppStr

/// The built-in English text of an application string id; empty for an id it does not know.
QString RevoAppStringText(int id);
/// The current language's text of `id`, else the built-in one; "%s" replaced by `args` in order.
QString RevoAppText(int id, const QStringList& args = {});
