// String ids of the model program's SEA data, solver and results. The program takes every text
// it shows (messages, status texts, element names, registry value names) from its string table
// by id; RevoStringText gives the built-in English text, which the language tables start from.
// Several of these texts name elements that are looked up by name (folders, function names), so
// every language must keep them identical.
#pragma once

#include <QString>
#include <QStringList>

namespace RevoStr {

// --- element names used as lookup keys -------------------------------------------------------
inline constexpr int InitialCavityIDlf = 7014;   ///< initial cavity IDLF vector
inline constexpr int WorkFolder = 7025;          ///< folder of cached one-watt solutions
inline constexpr int MassLawClfFolder = 7752;    ///< folder of mass-law CLFs of cavity pairs
inline constexpr int CavityFuncFolder = 7753;    ///< folder of cavity functions
inline constexpr int CavityFaceFuncFolder = 7754; ///< folder of cavity face functions
inline constexpr int CavityTDlfLeftover = 7761;  ///< cavity TDLF leftover vector
inline constexpr int LeakClfFolder = 7762;       ///< folder of leak CLFs of cavity pairs
inline constexpr int NetPowerMatrix = 7855;      ///< global-CLF net-power matrix of a result
inline constexpr int CavitySplName = 8000;       ///< "%s": SPL of a cavity
inline constexpr int DominantPathName = 8001;    ///< "%s": dominant paths of a subsystem
inline constexpr int PowerContributionName = 8002; ///< power contribution table
inline constexpr int EnergyName = 8003;          ///< "%s": energy of a subsystem
inline constexpr int EnergyRatioName = 8025;     ///< "%s", "%s": energy ratio receiver/source
inline constexpr int VelocityLevelName = 8026;   ///< "%s": velocity level of a plate
inline constexpr int InputPowerFuncName = 8045;  ///< "%s": input power function
inline constexpr int TargetPressureFuncName = 8046; ///< "%s": target cavity pressure
inline constexpr int TargetEnergyFuncName = 8047; ///< "%s": target energy
inline constexpr int TargetVelocityFuncName = 8048; ///< "%s": target shell velocity
inline constexpr int MassLawClfName = 8067;      ///< "%s", "%s": mass-law CLF of two cavities
inline constexpr int UserDataName = 8072;        ///< "%s", "%s": user data set name and serial
inline constexpr int ClfConnectionName = 8074;   ///< "%s", "%s": CLF of an analytical coupling
inline constexpr int ClfOtherName = 8075;        ///< "%s", "%s": CLF of another coupling
inline constexpr int LeakClfName = 8079;         ///< "%s", "%s": leak CLF of two cavities
inline constexpr int CavityFaceFuncName = 8087;  ///< "%s": cavity face function
inline constexpr int CavityPowerContName = 8095; ///< "%s": cavity power contribution
inline constexpr int OneWattClfName = 8097;      ///< "%s", "%s": one-watt CLF of a pair
inline constexpr int HybridResultName = 8121;    ///< "%s": result solved from hybrid data
inline constexpr int AnalyticalResultName = 8122; ///< "%s": result solved from analytical data
inline constexpr int LeakBetweenCavities = 8124; ///< "%s", "%s": plate and leak name
inline constexpr int WaveNumberName = 11802;     ///< wave number vector
inline constexpr int EtaMatrixName = 11803;      ///< loss-factor matrix
inline constexpr int ModalDensityName = 11804;   ///< modal density vector
inline constexpr int ClfFuncName = 11608;        ///< "%s", "%s": CLF function of a pair
inline constexpr int IntrinsicDlfName = 11609;   ///< "%s": intrinsic DLF function
inline constexpr int TotalDlfName = 11610;       ///< "%s": total DLF function

// --- path and table labels -------------------------------------------------------------------
inline constexpr int PathStepLabel = 7372;
inline constexpr int PathExtraEntry = 7385;
inline constexpr int PathLoopEnd = 7410;
inline constexpr int PathNoInflowEnd = 7411;
inline constexpr int TotalColumn = 7832;

// --- registry value names and keys -------------------------------------------------------------
inline constexpr int RegIpcFactor = 7015;        ///< input-power correction factor
inline constexpr int RegIpcCount = 7017;         ///< input-power correction iteration count
inline constexpr int RegHseaOptionsKey = 7623;   ///< "%s": key of the hybrid-model options
inline constexpr int RegGridReportFlag = 7859;   ///< scaling grid report flag
inline constexpr int RegCouplingLimit = 7882;    ///< coupling limit of hybrid updates

// --- status texts ----------------------------------------------------------------------------
inline constexpr int StatusUpdateAnalytical = 8090; ///< "%s"
inline constexpr int StatusPair = 8091;             ///< "%s", "%s"
inline constexpr int StatusUpdateData = 8093;       ///< "%s"

// --- messages --------------------------------------------------------------------------------
inline constexpr int MsgNoAnalyticalData = 7016;
inline constexpr int MsgNoInputPower = 7518;
inline constexpr int MsgNoModalEnergy = 7521;
inline constexpr int MsgNoGeometryModel = 7522;
inline constexpr int MsgOptionsNotSaved = 7625;
inline constexpr int MsgModelFileUnreadable = 7655;
inline constexpr int MsgNoHybridData = 7755;
inline constexpr int MsgSolveFailed = 7757;
inline constexpr int MsgUserDataNotApplied = 7784;
inline constexpr int MsgScalingDialog = 7794;
inline constexpr int MsgNoAnalyticalDataSet = 7815;
inline constexpr int MsgNoPlateMass = 8027;         ///< "%s"
inline constexpr int MsgNoCavityVolume = 8028;      ///< "%s"
inline constexpr int MsgNothingImported = 8042;     ///< "%s": path
inline constexpr int MsgTextFileError = 8053;       ///< "%s": path
inline constexpr int MsgNoDataSetOfSerial = 8071;   ///< "%s": serial number
inline constexpr int MsgNotCoupled = 8073;          ///< "%s", "%s", "%s": names and band
inline constexpr int MsgEmptyGroup = 8084;          ///< "%s"
inline constexpr int MsgDiagonalNotPositive = 8085; ///< "%s"
inline constexpr int MsgUnknownSubsystem = 8098;    ///< "%s"
inline constexpr int MsgInvalidOptionLine = 8099;   ///< "%s"
inline constexpr int MsgSeveralMatches = 8100;      ///< "%s"
inline constexpr int MsgNoMatch = 8101;             ///< "%s"
inline constexpr int MsgClfsKept = 8172;          ///< "%s", "%s": data set, pair lines
inline constexpr int MsgJunctionPairsUncoupled = 8173; ///< "%s", "%s": text file, pair lines
inline constexpr int ReplaceCancelCaption = 8151;   ///< Cancel caption of the replacement dialog
inline constexpr int MsgMissingSubsystem = 11611;   ///< "%s"
inline constexpr int MsgBadAutomationArgument = 11902; ///< "%d": the argument out of range
inline constexpr int MsgRegistryKeyNotOpened = 12302;

} // namespace RevoStr

/// The built-in English text of a string id; empty for an id this program does not know.
QString RevoStringText(int id);
/// `format` with each "%s" replaced by the next argument (a missing one by nothing).
QString RevoFormatText(const QString& format, const QStringList& args);
