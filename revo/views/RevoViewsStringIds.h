// String ids of the result views' windows (colour bar, power flow, table windows). Texts come
// from the language table first, else from the built-in English texts.
#pragma once

#include <QString>

namespace RevoViewsStr {
inline constexpr int MsgClipboardUnavailable = 7028; ///< the clipboard could not be opened
inline constexpr int MsgPasteNoText = 7024;          ///< nothing to paste on the clipboard
inline constexpr int MsgPasteNoCell = 7362;          ///< paste needs a data cell of a pasteable column
inline constexpr int MsgPathsCopied = 7834;          ///< the power-flow paths are on the clipboard
inline constexpr int MsgBuildIL0Model = 7847;        ///< a shell's IL=0 model is about to be built
inline constexpr int MsgNoLinkedViewer = 7876;       ///< no viewer of the colour bar's result is open
inline constexpr int MsgLimitOrder = 7877;           ///< the maximum is not above the minimum
inline constexpr int MsgLimitNotNumber = 7878;       ///< a limit is not a number
inline constexpr int MsgImageCopied = 7893;
inline constexpr int MsgImageCopyFailed = 7894;
inline constexpr int ColorBarCaption = 8136;         ///< "%s": the unit of the values
inline constexpr int MsgPasteBadCell = 29601;        ///< "%s": row, column and text of a refused cell
inline constexpr int MsgPasteOutside = 29602;        ///< the pasted block reaches past the table
inline constexpr int MsgIL0ModelFailed = 29603;      ///< "%s": the shell whose IL=0 model could not be made
inline constexpr int MsgIL0ResultFailed = 29604;     ///< "%s": the IL=0 model that could not be solved
} // namespace RevoViewsStr

/// The current language's text of a result-view string id, else the built-in English one.
QString RevoViewsText(int id);
/// RevoViewsText(id) with each "%s" replaced by the next argument.
QString RevoViewsFormat(int id, const QStringList& args);
