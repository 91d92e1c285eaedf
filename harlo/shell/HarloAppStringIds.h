// String ids of the design program's application, commands, start-up and latest-version check,
// and the resource strings of its document templates. The program holds its texts itself (it has
// no language library); HarloAppText gives them with "%s" and "%d" filled in order.
#pragma once

#include <QString>
#include <QStringList>

namespace HarloAppStr {

// --- start-up ----------------------------------------------------------------------------------------
inline constexpr int MsgOleInitFailed = 100;

// --- commands --------------------------------------------------------------------------------------
inline constexpr int AskLongCalculation = 2113;  ///< before "Calculate ETLs"
inline constexpr int MsgProcessComplete = 2114;
inline constexpr int MsgProcessFailed = 2115;
inline constexpr int MsgNoTarget = 2224;

// --- start dialog ------------------------------------------------------------------------------------
inline constexpr int ColumnFile = 2126;
inline constexpr int ColumnFolder = 2129;

// --- siblings --------------------------------------------------------------------------------------
inline constexpr int MsgFennicProjectNotOpened = 2131; ///< "%s": the path
inline constexpr int MsgQuillProjectNotOpened = 2189;  ///< "%s": the path
inline constexpr int MsgQuillNotStarted = 2199;
inline constexpr int MsgFennicNotStarted = 2999;        ///< fixed in the code in the original
inline constexpr int MsgSiblingTooOld = 2998;           ///< "%s" application, installed and minimum version

// --- latest-version check --------------------------------------------------------------------------
inline constexpr int AskOpenDownloadPage = 2175;
inline constexpr int MsgUpToDate = 2176;
inline constexpr int MsgCheckFailed = 2177;

// --- automation --------------------------------------------------------------------------------------
inline constexpr int ErrBadArgument = 11901;            ///< "%d": the argument's position
inline constexpr int MsgRevokeFailed = 2997;            ///< fixed in the code in the original

// --- the About box ---------------------------------------------------------------------------------------
inline constexpr int AboutCaption = 1000;

} // namespace HarloAppStr

/// The program's text of `id`; empty for an id it does not know.
QString HarloAppStringText(int id);
/// The text of `id` with each "%s" or "%d" replaced by `args` in order.
QString HarloAppText(int id, const QStringList& args = {});
