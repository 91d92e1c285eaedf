// String ids of the model program's modification dialogs (solve, input data). Texts come from the
// program's string table by id; RevoModifyText falls back on the built-in English text when the
// table has none. Ids the model data shares (7755, 7757, 7815, 8121, 8122, 8045 to 8048) stay in
// model/RevoStringIds.h.
#pragma once

#include <QString>
#include <QStringList>

namespace RevoModifyStr {

inline constexpr int AskConvertInputData = 7010;  ///< before input powers are made from targets
inline constexpr int MsgDone = 7794;
inline constexpr int MsgFailed = 7795;
inline constexpr int MsgOneSourceNeeded = 7811;   ///< a one-watt data set needs exactly one source
inline constexpr int MsgNoCavityForSpl = 7860;    ///< SPL outputs asked without a cavity
inline constexpr int MsgSolveCancelled = 8160;    ///< a running solve was cancelled (our own id)

} // namespace RevoModifyStr

/// The text of a string id: the program's string table first, else the built-in English text;
/// each "%s" is replaced by the next argument.
QString RevoModifyText(int id, const QStringList& args = {});
/// The built-in English text of the ids above; empty for others.
QString RevoModifyStringText(int id);
