// The function types of the ETL tree: stored on every split function as its element type and
// used to find it again under its parent. Files store them, so a value never changes.
#pragma once

namespace EtlType {
inline constexpr int Etl = 1;                       ///< SYSTEM ETL, with flanking, plain parts ETL
inline constexpr int AbsorptionTarget = 2;          ///< "1) Absorption (Target)", middle-target "Absorption"
inline constexpr int AbsorptionSource = 3;          ///< "3) Absorption (Source)"
inline constexpr int Insulation = 4;                ///< "2) Insulation"
inline constexpr int Panel = 5;                     ///< "Panel"
inline constexpr int SoundProofTotal = 6;           ///< "Sound Proof Material (Total)"
inline constexpr int SoundProofTarget = 7;          ///< "Sound Proof Material (Target)"
inline constexpr int SoundProofSource = 8;          ///< "Sound Proof Material (Source)"
inline constexpr int LayerPart = 9;                 ///< one layer part, named after it
inline constexpr int DampingTotal = 10;             ///< "Damping Material (Total)"
inline constexpr int DampingPart = 11;              ///< one damping part
inline constexpr int LeakTotal = 12;                ///< "Leak (Total)"
inline constexpr int LeakPart = 13;                 ///< one leak
inline constexpr int CavityItself = 14;             ///< "Cavity itself"
inline constexpr int Residual = 15;                 ///< named by the caller
inline constexpr int Er = 16;                       ///< "ER"
inline constexpr int PanelDamping = 17;             ///< "Panel + Damping Material"
inline constexpr int ExpEr = 18;                    ///< "Exp. ER"
inline constexpr int MiddleTarget = 19;             ///< one middle target, named after its cavity
inline constexpr int InsulationToTarget = 20;       ///< "Insulation (To Target)"
inline constexpr int InsulationFromSource = 21;     ///< "Insulation (From Source)"
inline constexpr int Correction = 22;               ///< "Correction"
inline constexpr int Direct = 23;                   ///< "Direct"
inline constexpr int P2Ratio = 24;                  ///< "P^2 Ratio", "P^2/V^2 Ratio"
inline constexpr int ExpP2Ratio = 25;               ///< "Exp. P^2 Ratio", "Exp. P^2/V^2 Ratio"
inline constexpr int ErBase = 26;                   ///< "ER (Base Model)"
inline constexpr int ExpCoherence = 27;             ///< "Exp. Coherence"
inline constexpr int Radiation = 28;                ///< "2) Radiation"
inline constexpr int DissipationPanel = 29;         ///< "3) Dissipation (Panel)"
inline constexpr int TransmissionDecay = 30;        ///< "4) Transmission Decay", "Transmission Decay"
inline constexpr int DissipationSource = 31;        ///< "5) Dissipation (Source)"
inline constexpr int PanelItself = 32;              ///< "Panel itself"
inline constexpr int PanelEr = 33;                  ///< "Panel ER"
inline constexpr int PanelExpEr = 34;               ///< "Panel Exp. ER"
inline constexpr int PartsEtlBase = 35;             ///< "Parts ETL(Base) - %s"
inline constexpr int TransmissionDecayBase = 36;    ///< "Transmission Decay[Base]"
inline constexpr int PartsEtlAc = 39;               ///< "Parts ETL(AC) - %s"

/// The measured functions under a SYSTEM ETL with flanking ("Exp. ER", "Exp. P^2 Ratio",
/// "Exp. Coherence"): copies of the base model project's measurements in every model.
constexpr bool IsMeasured(int type)
{
    return type == ExpEr || type == ExpP2Ratio || type == ExpCoherence;
}
} // namespace EtlType

namespace EtlText {
inline constexpr const char* AbsorptionTarget = "1) Absorption (Target)";
inline constexpr const char* Insulation = "2) Insulation";
inline constexpr const char* AbsorptionSource = "3) Absorption (Source)";
inline constexpr const char* Radiation = "2) Radiation";
inline constexpr const char* DissipationPanel = "3) Dissipation (Panel)";
inline constexpr const char* TransmissionDecayL2 = "4) Transmission Decay";
inline constexpr const char* DissipationSource = "5) Dissipation (Source)";
inline constexpr const char* Panel = "Panel";
inline constexpr const char* SoundProofTotal = "Sound Proof Material (Total)";
inline constexpr const char* SoundProofTarget = "Sound Proof Material (Target)";
inline constexpr const char* SoundProofSource = "Sound Proof Material (Source)";
inline constexpr const char* DampingTotal = "Damping Material (Total)";
inline constexpr const char* LeakTotal = "Leak (Total)";
inline constexpr const char* CavityItself = "Cavity itself";
inline constexpr const char* PanelDamping = "Panel + Damping Material";
inline constexpr const char* PanelItself = "Panel itself";
inline constexpr const char* Er = "ER";
inline constexpr const char* ErBase = "ER (Base Model)";
inline constexpr const char* ExpEr = "Exp. ER";
inline constexpr const char* ExpCoherence = "Exp. Coherence";
inline constexpr const char* P2Ratio = "P^2 Ratio";
inline constexpr const char* ExpP2Ratio = "Exp. P^2 Ratio";
inline constexpr const char* P2V2Ratio = "P^2/V^2 Ratio";
inline constexpr const char* ExpP2V2Ratio = "Exp. P^2/V^2 Ratio";
inline constexpr const char* Absorption = "Absorption";
inline constexpr const char* Correction = "Correction";
inline constexpr const char* InsulationFromSource = "Insulation (From Source)";
inline constexpr const char* InsulationToTarget = "Insulation (To Target)";
inline constexpr const char* Direct = "Direct";
inline constexpr const char* PanelEr = "Panel ER";
inline constexpr const char* PanelExpEr = "Panel Exp. ER";
inline constexpr const char* TransmissionDecay = "Transmission Decay";
inline constexpr const char* TransmissionDecayBase = "Transmission Decay[Base]";
} // namespace EtlText

/// 2 pi as the levels take it.
inline constexpr double kEtlTwoPi = 6.28318530717959;
