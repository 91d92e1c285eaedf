// The command and control ids of the summary controller's bar and table (they share numbers
// with other windows' commands, so they live apart from the main frame's).
#pragma once

namespace SummaryCmd {
inline constexpr int Close = 8;                  ///< "X"
inline constexpr int OutputToExcel = 1009;
inline constexpr int CalculateEtls = 1114;
inline constexpr int ReplaceEtls = 1116;
inline constexpr int ShowDifference = 1121;      ///< "Show Diff. from Ref." check box
inline constexpr int ViewOptions = 1122;
inline constexpr int CopyTable = 1144;
inline constexpr int CopyGraph = 1146;
inline constexpr int LevelToOutput = 1380;
inline constexpr int ShowResults = 1381;
inline constexpr int ModelInvestigation = 1382;
inline constexpr int FirstRadio = 1126;
} // namespace SummaryCmd
