// Builds geometry models for examples and benchmarks: the sample passenger car and synthetic
// grid models of any size, and writes the analytical SEA model text (".dat") that travels
// beside a model file, with loss factors and modal densities estimated from the geometry.
#pragma once

#include <QString>

class CModelData;

namespace ModelGenerator {

/// The sample car: about 60 subsystems, materials, trims, junctions and leaks.
void BuildSampleCar(CModelData& model);

/// The flat-sample rig: a bare 0.8 mm steel "Plate" of 1 m^2 between the rooms "Cav Upr" and
/// "Cav Lwr".
void BuildFlatSample(CModelData& model);

/// A grid of box-shaped rooms (walls, floors, roofs between them and two exterior spaces)
/// with at least `minSubsystems` subsystems. Returns the number of subsystems made.
int BuildGridModel(CModelData& model, int minSubsystems);

/// Writes the analytical SEA model text of a single-wave model (shells "-F", cavities "-"):
/// shell and cavity tables, modal densities, wave numbers, intrinsic DLFs and CLFs estimated
/// by standard formulas. `date` is the header's "%m/%d/%Y %H:%M" text. Lines end in CR LF.
bool WriteAseaText(const CModelData& model, const QString& path, const QString& versionStamp,
                   const QString& date, QString* error);

} // namespace ModelGenerator
