// Element type ids and keyed-item numbers of the design project's tree. Files store them, so a
// value never changes once used. Keys 292 to 295 mean frequencies (reals) on the project but
// band indexes (integers) on a model: the two keyed lists are separate.
#pragma once

namespace HarloType {
inline constexpr int Project = 0;               ///< "Harlo Project", the root
inline constexpr int MirelData = 0;             ///< "Mirel Data - %s" under a SYSTEM
inline constexpr int EtlFunc = 1;               ///< SYSTEM ETL, flanking, parts ETL with a source, middle targets
inline constexpr int EtlAbsorptionTarget = 2;   ///< component "1) Absorption (Target)"
inline constexpr int EtlAbsorptionSource = 3;   ///< component "3) Absorption (Source)"
inline constexpr int EtlInsulation = 4;         ///< component "2) Insulation"
inline constexpr int PartsEtlBase = 35;         ///< "Parts ETL(Base) - %s"
inline constexpr int PartsEtlAc = 39;           ///< "Parts ETL(AC) - %s"
inline constexpr int ModelLink = 89;            ///< a model's link to its model-program project
inline constexpr int AcousticSystemGroup = 92;  ///< "SYSTEM Group (AC)"
inline constexpr int AcousticSystem = 93;
inline constexpr int SplFunc = 96;              ///< "SPL[%s]-%s" of an input power at the target
inline constexpr int ModelGroup = 105;          ///< "Model Data Group"
inline constexpr int Model = 106;               ///< a model imported from a project
inline constexpr int ReplacedModelAc = 108;     ///< made by the acoustic ETL replacement
inline constexpr int UserDefinitionModel = 109; ///< "User Definition ETL"
inline constexpr int ReplacedModelSt = 111;     ///< made by the structural ETL replacement
inline constexpr int ReplacingSystemGroup = 112;///< "Replacing ETL SYSTEM Group"
inline constexpr int PartsGroup = 122;          ///< a SYSTEM's "Parts" group
inline constexpr int StructuralSystemGroup = 123; ///< "SYSTEM Group (ST)"
inline constexpr int StructuralSystem = 124;
inline constexpr int InputPcCase = 125;         ///< "Input PC[%s]-%s"
inline constexpr int OutputPcCase = 126;        ///< "Output PC[%s]-%s"
inline constexpr int OutputTpCase = 127;        ///< "Output TP[%s]-%s"
inline constexpr int OutputApCase = 128;        ///< "Output AP[%s]-%s"
inline constexpr int FennicModel = 129;         ///< a model imported from a Fennic project
} // namespace HarloType

namespace HarloKey {
// project
inline constexpr int SortMode = 259;
inline constexpr int CompareModel = 260;
inline constexpr int ErrorLimit = 261;
inline constexpr int ProgressLevel = 262;       ///< project and model
inline constexpr int ManualScale = 264;
inline constexpr int ScaleMin = 265;
inline constexpr int ScaleMax = 266;
inline constexpr int ReferenceModel = 267;
inline constexpr int LeftRightAveraging = 268;
inline constexpr int TargetModel = 274;         ///< main target cavity (index in model 1's cavities)
inline constexpr int HorizontalAxis = 275;
inline constexpr int ShowErrorBars = 276;
inline constexpr int ThicknessStep = 279;
inline constexpr int FixColorRange = 280;
inline constexpr int ColorRangeMin = 281;
inline constexpr int ColorRangeMax = 282;
inline constexpr int MakeCorvelProject = 283;
inline constexpr int CalcAllCavities = 284;
inline constexpr int AcFreqLower = 292;         ///< Hz on the project, band index on a model
inline constexpr int AcFreqUpper = 293;
inline constexpr int StFreqLower = 294;
inline constexpr int StFreqUpper = 295;
inline constexpr int ModelSortMode = 296;
// model
inline constexpr int CorvelProjectFile = 30;
inline constexpr int MiddleTargetLevel = 263;
inline constexpr int EtlSourceModelId = 269;
inline constexpr int ReplacedBaseModelId = 270;
inline constexpr int SourceType = 271;
inline constexpr int CorvelHseaModel = 272;
inline constexpr int CorvelExteriorEnv = 273;
inline constexpr int QuillProjectFile = 277;
inline constexpr int ReplaceOption1 = 285;      ///< written by the ETL replacement, not read back
inline constexpr int ReplaceOption2 = 287;
inline constexpr int ReplaceDissipationPanel = 288; ///< the structural replacement's options
inline constexpr int ReplaceDissipationSource = 289;
inline constexpr int ReplaceRadiation = 290;
inline constexpr int ReplaceTransmissionDecay = 291;
// SYSTEM
inline constexpr int SystemGroupName = 297;
} // namespace HarloKey

/// The kind argument: 1 is the structural side, anything else the acoustic side.
inline constexpr int kHarloKindStructural = 1;
inline constexpr int kHarloKindAcoustic = 2;
inline bool IsStructuralKind(int kind) { return kind == kHarloKindStructural; }
