// String ids of the modification tools and acoustic calculators. Their texts come from the
// program's string table (RevoContext().LoadString); the built-in English texts stand in for an
// id the table does not hold. Names formatted from these texts are looked up again by name (the
// calculators reuse their functions), so every language must keep them identical.
#pragma once

#include <QString>
#include <QStringList>

namespace ModifyStr {

// --- names of result functions and model projects ----------------------------------------------
inline constexpr int CavityAbsorptionName = 8114; ///< "%s": absorption per shell of a cavity
inline constexpr int CavityILName = 8115;         ///< "%s": insertion loss per shell of a cavity
inline constexpr int IL0ModelName = 8117;         ///< "%s": IL=0 model project of a shell
inline constexpr int IL0SplName = 8118;           ///< "%s": IL=0 SPLs of the target
inline constexpr int ILInfSplName = 8119;         ///< "%s": IL=inf SPLs of the target
inline constexpr int AddedMassName = 8120;        ///< "%s": added fibre mass
inline constexpr int PartAbsorptionName = 8129;   ///< "%s": absorption per trim part
inline constexpr int PartILName = 8130;           ///< "%s": insertion loss per trim part
inline constexpr int TLName = 8137;               ///< "%s": transmission loss (a suffix follows)
inline constexpr int PartTLName = 8138;           ///< "%s": transmission loss per trim part
inline constexpr int PlateAbsorptionName = 8147;  ///< "%s", "%s": absorption of a plate towards a cavity

// --- settings of the trim optimisation (value names) ---------------------------------------------
inline constexpr int RegTrimOptStep = 7849;
inline constexpr int RegTrimOptTolerance = 7850;
inline constexpr int RegTrimOptIterations = 7851;
inline constexpr int RegTrimOptSingleShell = 7852;
inline constexpr int RegTrimOptShellName = 7853;

// --- texts and messages ------------------------------------------------------------------------
inline constexpr int TrimInfoFilter = 7618;       ///< file filter of the trim-info export
inline constexpr int MsgUndecidedPanels = 7873;   ///< "%s": panels whose face direction is unknown
inline constexpr int MsgDampingSpectrum = 8109;   ///< "%s": a damping spectrum that cannot be made

} // namespace ModifyStr

/// The text of a string id: the program's string table first, then the built-in English text.
QString ModifyText(int id);
/// ModifyText(id) with each "%s" replaced by the next argument.
QString ModifyFormat(int id, const QStringList& args);
