/*
 * Maps string ids to built-in English texts and fills in their placeholders. A lookup and a format
 * are separate steps: RevoStringText returns the raw text with its "%s" marks still in it, and
 * RevoFormatText puts the arguments in, using the element library's own formatter so that names
 * formed on either side come out alike. The project context's default LoadString and FormatString
 * rest on these two functions. The only state is a constant table built at the first lookup.
 */
#include "RevoStringIds.h"

#include "element/CZoData.h"

#include <unordered_map>

namespace {
// Texts the element library also uses as names (11608 to 11611) match its built-in ones, so that
// functions made by either side are found by the other.
const std::unordered_map<int, const char*>& Table()
{
    // Ids must be distinct, since a repeated one would leave just one of its texts in the map.
    // Arguments fill the marks from left to right, so their order and number belong to the
    // contract with the callers: UserDataName with "Panel" and "3" gives "Panel (3)". Brackets,
    // blanks and arrows count in names that are looked up: for A and B, ClfFuncName gives "CLF [A
    // <-> B]" but ClfConnectionName gives "CLF [A]->[B]", so a small change of spelling would make
    // elements stored under the old name impossible to find.
    static const std::unordered_map<int, const char*> table{
        {RevoStr::InitialCavityIDlf, "Initial Cavity IDLF"},
        {RevoStr::WorkFolder, "Work"},
        {RevoStr::MassLawClfFolder, "Mass Law CLFs of Cavity Pairs"},
        {RevoStr::CavityFuncFolder, "Cavity Functions"},
        {RevoStr::CavityFaceFuncFolder, "Cavity Face Functions"},
        {RevoStr::CavityTDlfLeftover, "Cavity TDLF Leftover"},
        {RevoStr::LeakClfFolder, "Leak CLFs of Cavity Pairs"},
        {RevoStr::NetPowerMatrix, "Global CLF Net Power"},
        {RevoStr::CavitySplName, "SPL [%s]"},
        {RevoStr::DominantPathName, "Dominant Paths [%s]"},
        {RevoStr::PowerContributionName, "Power Contribution [%s]"},
        {RevoStr::EnergyName, "Energy [%s]"},
        {RevoStr::EnergyRatioName, "Energy Ratio [%s]/[%s]"},
        {RevoStr::VelocityLevelName, "Velocity Level [%s]"},
        {RevoStr::InputPowerFuncName, "Input Power (W) [%s]"},
        {RevoStr::TargetPressureFuncName, "Target Pressure (Pa) [%s]"},
        {RevoStr::TargetEnergyFuncName, "Target Energy (J) [%s]"},
        {RevoStr::TargetVelocityFuncName, "Target Velocity (m/s) [%s]"},
        {RevoStr::MassLawClfName, "Mass Law CLF [%s]<->[%s]"},
        {RevoStr::UserDataName, "%s (%s)"},
        {RevoStr::ClfConnectionName, "CLF [%s]->[%s]"},
        {RevoStr::ClfOtherName, "CLF* [%s]->[%s]"},
        {RevoStr::LeakClfName, "Leak CLF [%s]<->[%s]"},
        {RevoStr::CavityFaceFuncName, "Cavity Faces [%s]"},
        {RevoStr::CavityPowerContName, "Cavity Power Contribution [%s]"},
        {RevoStr::OneWattClfName, "1W CLF [%s <-> %s]"},
        {RevoStr::HybridResultName, "HSEA Result [%s]"},
        {RevoStr::AnalyticalResultName, "ASEA Result [%s]"},
        {RevoStr::LeakBetweenCavities, "%s<%s>"},
        {RevoStr::WaveNumberName, "Wave Number"},
        {RevoStr::EtaMatrixName, "Loss Factor Matrix"},
        {RevoStr::ModalDensityName, "Modal Density"},
        {RevoStr::ClfFuncName, "CLF [%s <-> %s]"},
        {RevoStr::IntrinsicDlfName, "Intrinsic DLF [%s]"},
        {RevoStr::TotalDlfName, "Total DLF [%s]"},
        {RevoStr::PathStepLabel, "(no inflow)"},
        {RevoStr::PathExtraEntry, "(Input Power)"},
        {RevoStr::PathLoopEnd, "(loop)"},
        {RevoStr::PathNoInflowEnd, "(end)"},
        {RevoStr::TotalColumn, "Total"},
        {RevoStr::RegIpcFactor, "IPC_ReductionFactor"},
        {RevoStr::RegIpcCount, "IPC_IterationCount"},
        {RevoStr::RegHseaOptionsKey, "Software\\%s\\Revo\\HSEA Options"},
        {RevoStr::RegGridReportFlag, "SD_GridReport"},
        {RevoStr::RegCouplingLimit, "HSEA_CouplingLimit"},
        {RevoStr::StatusUpdateAnalytical, "Updating [%s]..."},
        {RevoStr::StatusPair, "Calculating [%s]-[%s]..."},
        {RevoStr::StatusUpdateData, "Updating [%s]..."},
        {RevoStr::MsgNoAnalyticalData, "The model project has no analytical SEA data."},
        {RevoStr::MsgNoInputPower, "The result has no input power data."},
        {RevoStr::MsgNoModalEnergy, "The result has no modal energy data."},
        {RevoStr::MsgNoGeometryModel, "The analytical SEA data has no model."},
        {RevoStr::MsgOptionsNotSaved, "The options could not be saved."},
        {RevoStr::MsgModelFileUnreadable, "The model file could not be read."},
        {RevoStr::MsgNoHybridData, "The model project has no hybrid SEA data."},
        {RevoStr::MsgSolveFailed, "The solve failed."},
        {RevoStr::MsgUserDataNotApplied, "The user data could not be applied."},
        {RevoStr::MsgScalingDialog, "Scaling could not be done."},
        {RevoStr::MsgNoAnalyticalDataSet, "The model project has no analytical SEA data."},
        {RevoStr::MsgNoPlateMass, "The plate [%s] has no mass."},
        {RevoStr::MsgNoCavityVolume, "The cavity [%s] has no volume."},
        {RevoStr::MsgNothingImported, "Nothing was imported from [%s]."},
        {RevoStr::MsgTextFileError, "The file [%s] could not be read or written."},
        {RevoStr::MsgNoDataSetOfSerial, "No data set has the serial number %s."},
        {RevoStr::MsgNotCoupled, "[%s] and [%s] are not coupled at %s Hz."},
        {RevoStr::MsgEmptyGroup, "[%s] holds no data."},
        {RevoStr::MsgDiagonalNotPositive, "The total DLF of [%s] is not positive."},
        {RevoStr::MsgUnknownSubsystem, "The subsystem [%s] is not in the model."},
        {RevoStr::MsgClfsKept,
         "%s: the recalculated CLFs of these pairs are not positive, so their CLFs were kept as they "
         "were (an automation client stores such values with AllowNegativeSEAParams):\n%s"},
        {RevoStr::MsgJunctionPairsUncoupled,
         "The analytical model text [%s] gives no CLF for these subsystem pairs of the model's "
         "junctions, so they stay uncoupled: each got a CLF magnification of 0 in every band. To "
         "couple a pair, set its CLF magnification (Model > CLF Magnification) to 1.\n%s"},
        {RevoStr::MsgInvalidOptionLine, "Invalid option line:\n%s"},
        {RevoStr::MsgSeveralMatches, "Several data sets match:\n%s"},
        {RevoStr::MsgNoMatch, "No data set matches [%s]."},
        {RevoStr::ReplaceCancelCaption, "Skip"},
        {RevoStr::MsgMissingSubsystem, "The subsystem [%s] is not in the loss factor matrix."},
        {RevoStr::MsgBadAutomationArgument, "Argument %d is out of range."},
        {RevoStr::MsgRegistryKeyNotOpened, "The settings could not be opened."},
    };
    // The reference stays good for the rest of the program's run, and as nothing changes the map
    // after it is built, lookups from several threads need no lock.
    return table;
}
} // namespace

QString RevoStringText(int id)
{
    // Uses find because the table is const and an unknown id must not add an entry.
    const auto& table = Table();
    const auto it = table.find(id);
    // An unknown id, such as 1, gives an empty string and no error, so a mistyped id shows up only
    // as a blank text or name. The table's texts are read as UTF-8, so a character outside ASCII
    // must be stored in that encoding.
    return it == table.end() ? QString() : QString::fromUtf8(it->second);
}

QString RevoFormatText(const QString& format, const QStringList& args)
{
    // Takes the format itself, not an id, so it also serves texts that a context loads from its
    // own string table. Going through CZoData keeps one rule for placeholders in both libraries; a
    // second formatter here could form names that the other side does not find.
    return CZoData::FormatText(format, args);
}
