// Element type ids: the number every element carries (CMElement::GetID) and by which callers
// find children. Files store them, so a value never changes once used. The same number can
// mean different things in different trees (a data set's children, a design project's
// children); the name says which tree a constant belongs to. Keep this a plain list.
#pragma once

namespace ElementType {

// --- children of an SEA data set (model program) -----------------------------------------
inline constexpr int EtaMatrix = 2;            ///< the loss-factor (eta) matrix of a data set
inline constexpr int InputPowerFunc = 3;       ///< input powers ("Input Power" vector, "[Input powers]")
inline constexpr int ModalDensity = 4;         ///< modal densities of a data set
inline constexpr int EnergyFunc = 5;           ///< energies: input function of kind 1, comparison energy
inline constexpr int GeometryModel = 21;       ///< the geometry model (CModelData) of an analytical data set
inline constexpr int Junction = 32;            ///< a junction in the geometry model's junction set
inline constexpr int WaveNumber = 35;          ///< wave numbers of a data set
inline constexpr int ClfFunc = 36;             ///< a CLF function (CZoClfFunc) of one subsystem pair
inline constexpr int SelfAdjustingParams = 41; ///< "Self Adjusting Parameters" matrix function
inline constexpr int TotalDlf = 42;            ///< total DLFs ("[Total DLFs]")
inline constexpr int IntrinsicDlf = 43;        ///< intrinsic DLFs ("[Intrindic DLFs]")
inline constexpr int TrimDatabase = 45;        ///< the trim database (CZoTrimDatabase) of a data set
inline constexpr int MassLawClf = 47;          ///< a mass-law CLF in the folder "QELT Mass Law CLFs"
inline constexpr int HybridData = 48;          ///< a hybrid SEA data set
inline constexpr int GlobalClfData = 49;       ///< global CLF data below a data set
inline constexpr int ResultData = 51;          ///< a result data set (one-watt or a builder's set)
inline constexpr int OneWattEnergies = 52;     ///< modal energies ("Modal Energy", cached one-watt vectors)
inline constexpr int VelocityLevels = 53;      ///< plate velocity levels of a result
inline constexpr int CavitySpl = 54;           ///< cavity SPLs of a result (a decibel function)
inline constexpr int ContributionTableFamily = 55; ///< contribution-table family member of a result
inline constexpr int ContributionTable = 56;   ///< a power- or input-contribution table of a result
inline constexpr int EnergyRatio = 57;         ///< energy ratios ("Exp ERs" of hybrid data, comparisons)
inline constexpr int UserClfData = 58;         ///< user data set: CLFs
inline constexpr int UserTdlfData = 59;        ///< user data set: total DLFs
inline constexpr int InputPowerData = 60;      ///< user input-power data (C1WInputPowerData)
inline constexpr int InputFuncKind2 = 64;      ///< input function of kind 2
inline constexpr int InputFuncKind3 = 66;      ///< input function of kind 3 (a shell's velocity)
inline constexpr int UserOtherData = 67;       ///< user data set of another kind
inline constexpr int Folder = 70;              ///< a folder / group (e.g. a source group CGClfGroup)
inline constexpr int ConnectionPlain = 82;     ///< connection element of kinds 1 and 17
inline constexpr int ConnectionOther = 83;     ///< connection element of every other kind
inline constexpr int LeakClf = 86;             ///< a leak CLF in the folder "QELT Leak CLFs"
inline constexpr int TrimInsertionLoss = 88;   ///< insertion losses of trimmed shells towards a cavity
inline constexpr int TrimAbsorption = 89;      ///< absorption coefficients of trimmed shells towards a cavity
inline constexpr int TransmissionLoss = 91;    ///< transmission losses of trimmed shells, plates and leaks
inline constexpr int TrimOptAddedMass = 63;    ///< added fibre mass of the trim optimisation

// --- design program trees --------------------------------------------------------------------
inline constexpr int ModelProject = 0;         ///< a model project
inline constexpr int SystemResults = 1;        ///< whole-SYSTEM results below a result element
inline constexpr int ProjectHistory = 2;       ///< the design project's history
inline constexpr int ChildFunction = 15;       ///< a split child function under a band function
inline constexpr int ExpCoherence = 27;        ///< an "Exp. Coherence" function
inline constexpr int DvvlFunc = 37;            ///< "dVVL" under a SYSTEM's ETL function
inline constexpr int DpRatioFunc = 38;         ///< "Dp Ratio" under a SYSTEM's parts ETL function
inline constexpr int OldModelGroup = 88;       ///< group kept only by projects read from older files
inline constexpr int ModelProgramLink = 89;    ///< a model's link to its model-program project
inline constexpr int PlainBandFunc = 91;       ///< a plain band function result (one value per band)
inline constexpr int AcousticSystemGroup = 92; ///< a model's acoustic SYSTEM group
inline constexpr int AcousticSystem = 93;      ///< an acoustic SYSTEM
inline constexpr int ReplacedModel = 108;      ///< a model with a replaced ETL (with 111)
inline constexpr int UserDefinitionModel = 109; ///< "User Definition ETL" model
inline constexpr int ReplacingSystem = 110;    ///< a SYSTEM of a replacing ETL group
inline constexpr int ReplacedModel2 = 111;     ///< a model with a replaced ETL (with 108)
inline constexpr int ReplacingSystemGroup = 112; ///< "Replacing ETL SYSTEM Group"
inline constexpr int DampingMaterial = 120;    ///< a damping material
inline constexpr int MaterialBandFunc = 121;   ///< a material's band function
inline constexpr int PartsGroup = 122;         ///< "Parts" group of a SYSTEM
inline constexpr int StructuralSystemGroup = 123; ///< a model's structural SYSTEM group
inline constexpr int StructuralSystem = 124;   ///< a structural SYSTEM
inline constexpr int SiblingWorkCopyModel = 129; ///< a model whose link points at a work copy
inline constexpr int AcModel = 130;            ///< a model with "Parts ETL(AC)" results

} // namespace ElementType
