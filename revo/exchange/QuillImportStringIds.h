// String ids of the post-processor imports (workbook and live) and their built-in English texts;
// the program's string table wins where it has the id.
#pragma once

#include <QString>
#include <QStringList>

namespace QuillImportStr {

inline constexpr int AskAirGapDefaults = 8005;  ///< density, 1.21, flow resistivity, 0
inline constexpr int AskSeptumDefaults = 8006;  ///< Young's modulus, 1e6, loss factor, 0.01
inline constexpr int MsgTrimAreaSummary = 8108; ///< the summary file's path
inline constexpr int MsgCannotOpen = 8111;      ///< the project path
inline constexpr int MsgShellFailed = 8112;     ///< shell, cavity, row
inline constexpr int MsgTooManyDampings = 8113; ///< shell
inline constexpr int MsgLeakFailed = 8123;      ///< leak, shell, row
inline constexpr int MsgLeakNotInBase = 8126;   ///< leak, shell, row
inline constexpr int AskAbsorptionAbove1 = 8127; ///< row
inline constexpr int MsgScanFailed = 8128;      ///< part number, part name
inline constexpr int MsgLayerFailed = 8142;     ///< shell, identity text
inline constexpr int MsgAirflowLimit = 8143;    ///< first and last thickness
inline constexpr int MsgImportDone = 7824;
inline constexpr int MsgWorkbookUnreadable = 8191; ///< our own: the reader's reason

} // namespace QuillImportStr

/// The text of an id, each "%s" replaced by the next argument.
QString QuillImportText(int id, const QStringList& args = {});
