// Texts of the VA One import, the SEA modeller's exports and the experimental energy-ratio
// wizard: their string ids and built-in English texts. ImportText takes the program's string
// table first and the built-in text when the table has none.
#pragma once

#include <QString>
#include <QStringList>

namespace ImportStr {

inline constexpr int TitleHybridModel = 7748;        ///< open-file title of the hybrid-model import
inline constexpr int MsgNoCavity = 7836;             ///< the wizard's project page: no cavity chosen
inline constexpr int MsgNoCorvelProject = 7837;      ///< the wizard's project page: no project file
inline constexpr int MsgVaOneUndecided = 7873;       ///< "%s": panels of undecided face direction
inline constexpr int MsgVaOneTooManyLayers = 8113;   ///< "%s": the shell
inline constexpr int MsgVaOneCavities = 8132;        ///< shell, c0, c1, cav1, cav2
inline constexpr int MsgVaOneNoShell = 8133;         ///< "%s": the shell
inline constexpr int MsgVaOneShortFunction = 8134;   ///< "%s": the function

// Our own texts (ids the original did not use).
inline constexpr int MsgVaOneNoModel = 8240;         ///< the target has no geometry model or trims
inline constexpr int MsgVaOneNoTrimSet = 8241;       ///< "%s": the shell
inline constexpr int MsgVaOneBadReference = 8242;    ///< "%s": what the model does not define
inline constexpr int MsgVaOneBadValue = 8243;        ///< "%s", "%s": the material, its owner
inline constexpr int MsgCorvelFailed = 8244;         ///< "%s": the reason
inline constexpr int MsgCorvelComError = 8245;       ///< the export of the chosen model failed
inline constexpr int MsgRatiosFailed = 8246;         ///< the base hybrid model was not updated
inline constexpr int MsgCorvelNotOpened = 8247;      ///< the sibling could not be started
inline constexpr int MsgCorvelConnection = 8248;     ///< the sibling failed during a call
inline constexpr int MsgNotUpdated = 8249;           ///< "%s": the pairs not updated
inline constexpr int MsgRecalcFailed = 8250;         ///< the sibling's recalculation failed
inline constexpr int MsgVaOneBadTransmission = 8251; ///< "%s", "%s", "%s": the function, the value, its frequency

} // namespace ImportStr

/// The text of a string id, each "%s" replaced by the next argument.
QString ImportText(int id, const QStringList& args = {});
