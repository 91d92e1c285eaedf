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
inline constexpr int MsgTooManyDampingLayers = 8113; ///< "%s": the shell
// Part definition, cavity volume points and the band configuration of a new model.
inline constexpr int RegFreqConfig = 7011;        ///< value name of the new model's band layout
inline constexpr int TitleCavityPointsImport = 7802;
inline constexpr int FilterCavityPointsImport = 7803;
inline constexpr int MsgPartSubsystemMoved = 7863; ///< "%s", "%s", "%s": subsystem, from, to
inline constexpr int AskDeletePart = 7864;        ///< "%s": the part's label
inline constexpr int AskRemovePartSubsystem = 7865; ///< "%s": the subsystem
inline constexpr int MsgPartExists = 7866;        ///< "%s", "%s": number and name
inline constexpr int TitleEditPart = 7867;
inline constexpr int MsgInvalidPoint = 8210;      ///< a typed point is not "x,y,z"
inline constexpr int MsgPointImportFailed = 8211;
inline constexpr int MsgPartNumberNotInteger = 8212; ///< "%s": the field
inline constexpr int MsgPartPanelLocked = 8213;   ///< "%s": the panel
// The trim dialogs' own messages (our own ids).
inline constexpr int MsgTrimAreaOver = 8180;
inline constexpr int MsgInvalidProperties = 8181;
inline constexpr int MsgChooseLayerType = 8182;
inline constexpr int MsgPanelLocked = 8183;       ///< "%s": the shell
inline constexpr int MsgLayerLocked = 8184;
inline constexpr int MsgNotANumber = 8185;        ///< "%s": the field
inline constexpr int MsgNegativeValue = 8186;     ///< "%s": the field
inline constexpr int MsgNotPositive = 8187;       ///< "%s": the field
inline constexpr int MsgLayersNotComputable = 8188; ///< "%s": what is wrong
inline constexpr int MsgValueOutOfRange = 8189;   ///< "%s", "%s", "%s": the field and its limits
// The function-trim dialog and the trim optimisation dialogs.
inline constexpr int MsgFuncValueNegative = 7805; ///< "%s": a function whose values must not be negative
inline constexpr int MsgFuncValueNotPositive = 7806; ///< "%s": a function whose values must be above 0
inline constexpr int MsgFuncScalarNotPositive = 7807;
inline constexpr int AskResetLeftOutShells = 7854;
inline constexpr int AskRunTrimOpt = 7857;
inline constexpr int AskLeaveOutShell = 8096;      ///< "%s": the shell
inline constexpr int MsgTrimOptFailed = 8190;      ///< "%s": why (our own id)
inline constexpr int MsgTrimOptCancelled = 8191;   ///< our own id

} // namespace RevoModifyStr

/// The text of a string id: the program's string table first, else the built-in English text;
/// each "%s" is replaced by the next argument.
QString RevoModifyText(int id, const QStringList& args = {});
/// The built-in English text of the ids above; empty for others.
QString RevoModifyStringText(int id);
