// Type ids and kind codes of the model database. The geometry model (21), its junctions (32)
// and spectra (62) carry the numbers the programs look for; everything that only lives inside
// a model takes a number from 2100 on, so that a recursive search from a project by type id
// never stops inside a model by accident.
#pragma once

#include "element/ElementTypes.h"

namespace ModelType {

inline constexpr int ModelData = ElementType::GeometryModel; ///< CModelData
inline constexpr int Junction = ElementType::Junction;       ///< every junction of the junction set
inline constexpr int Spectrum = 62;                          ///< CModelSpectrum

inline constexpr int SubsystemSet = 2101;
inline constexpr int Shell = 2102;
inline constexpr int Cavity = 2103;
inline constexpr int Face = 2104;
inline constexpr int JunctionSet = 2105;
inline constexpr int MaterialSet = 2106;
inline constexpr int Material = 2107;
inline constexpr int XSectionSet = 2108;
inline constexpr int XSection = 2109;
inline constexpr int Layer = 2110;          ///< CModelLayer of a composite cross-section
inline constexpr int FunctionSet = 2111;
inline constexpr int Function = 2112;       ///< a CModelFunction that is not a spectrum
inline constexpr int TreatmentSet = 2113;
inline constexpr int Treatment = 2114;      ///< every noise control treatment
inline constexpr int TrimLayer = 2115;      ///< CTrimLayer of a layered treatment
inline constexpr int TreatmentPart = 2116;  ///< CTreatment of a multiple treatment
inline constexpr int LeakSet = 2117;
inline constexpr int Leak = 2118;
inline constexpr int Geometry = 2119;       ///< CModelGeometry: vertices and facets of the faces

} // namespace ModelType

/// Subsystem kinds (CModelSubsystem::GetSubsystemType): structural kinds are 4 or lower,
/// acoustic kinds 5 or higher.
namespace ModelSubsystemKind {
inline constexpr int FlatPlate = 1;
inline constexpr int CurvedShell = 2;
inline constexpr int Cavity = 6;
/// GetSubsystemsList with this kind lists every subsystem.
inline constexpr int All = 9;
inline constexpr bool IsStructural(int kind) { return kind <= 4; }
} // namespace ModelSubsystemKind

/// Material kinds (CModelMaterial::GetKind).
namespace ModelMaterialKind {
inline constexpr int Unknown = -1;
inline constexpr int Fluid = 0;
inline constexpr int IsotropicSolid = 1;
inline constexpr int Foam = 3;
inline constexpr int Fiber = 4;
} // namespace ModelMaterialKind

/// Cross-section kinds (CModelXSection::GetXSectionType).
namespace ModelXSectionKind {
inline constexpr int UniformPlate = 1;
inline constexpr int CompositePlate = 3;
} // namespace ModelXSectionKind

/// Spectrum kinds (CModelSpectrum::GetKind).
namespace ModelSpectrumKind {
inline constexpr int Modulus = 9;       ///< Young's modulus or damping spectra (Pa)
inline constexpr int Transmission = 11; ///< insertion loss stored as a transmission factor
inline constexpr int Absorption = 12;   ///< absorption coefficient
} // namespace ModelSpectrumKind

/// Noise control treatment kinds (CNoiseControlTreatment::GetTreatmentType).
namespace ModelTreatmentKind {
inline constexpr int Layered = 0;
inline constexpr int UserDefined = 1;
inline constexpr int Multiple = 2;
} // namespace ModelTreatmentKind

/// Leak kinds (CModelLeak::GetKind), the trim library's leak kinds.
namespace ModelLeakKind {
inline constexpr int Slit = 0;
inline constexpr int Circular = 1;
inline constexpr int Rectangular = 2;
} // namespace ModelLeakKind

/// Model file kinds (CModelData::GetFileType).
namespace ModelFileKind {
inline constexpr int Ntf = 0;
inline constexpr int Xml = 1;
} // namespace ModelFileKind
