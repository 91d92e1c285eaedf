// The plain records of the design project: subsystems, cavity faces, parts groups, ETL part
// records, part reference areas, plate properties and averaging ranges. Models and SYSTEMs
// own them through CZoPtrArray; the archive forms live in HarloSharedFunctions.h.
#pragma once

#include "element/CZoArray.h"

#include <QString>

/// One plate (subsystem list 1) or cavity (list 2) of a model.
struct TAG_SUBSYSTEM {
    int nReserved = 0;
    int nInput = 0;            ///< 1 for an input subsystem of the linked project
    QString strName;           ///< without wave mark
    int nTableIndex = -1;      ///< index of "%s-F" (plate) or "%s-" (cavity) in the SEA table
    double dMassOrVolume = 0.0;
    double dArea = 0.0;        ///< plate area or cavity surface area
};

/// A plate seen as a face between two cavities.
struct TAG_CAVITYFACE {
    int nFaceIndex = 0;        ///< the plate's position in subsystem list 1
    int nCavity1 = -1;         ///< positions in subsystem list 2
    int nCavity2 = -1;         ///< -1 while the plate is known to face one cavity only
    int nFlag = 0;             ///< 1 when the face belongs to a structural SYSTEM
};

/// A group of parts, the unit SYSTEM panels are made of.
struct TAG_PARTSGROUP {
    int nSourceFlag = 0;       ///< 0 from the trim database, 1 from a SYSTEM definition file
    QString strNumber;
    QString strName;
    int nIndex = 0;            ///< its own position in its list
    CZoArray<int> plates;      ///< positions in subsystem list 1
    CZoArray<int> cavities1;   ///< positions in subsystem list 2
    CZoArray<int> cavities2;
};

/// A part record of the ETL calculation: two texts and four int arrays.
struct TAG_ETLPARTS {
    QString strText1;
    QString strText2;          ///< the display name (parts and leaks of the name mapping)
    CZoArray<int> arrays[4];
};

/// A part's reference area: two texts and the positions of its subsystems.
struct TAG_PARTREFAREA {
    QString strPartName;
    QString strText2;
    CZoArray<int> subsystems;
};

/// One plate's properties for the FEM transfer values; only the first four are stored.
struct PLATEPROP {
    double dAreaDensity = 0.0; ///< thickness times density
    double dThickness = 0.0;
    double dDensity = 0.0;
    double dThickness2 = 0.0;  ///< starts as the thickness, changed by the analysis
    CZoArray<double> values;   ///< kept in memory only
};

/// An averaging range: first and last band index.
struct AVEIFREQ {
    int nFirst = 0;
    int nLast = 0;
    bool operator==(const AVEIFREQ&) const = default;
};

using TagSubsystemList = CZoPtrArray<TAG_SUBSYSTEM>;
using TagCavityFaceList = CZoPtrArray<TAG_CAVITYFACE>;
using TagPartsGroupList = CZoPtrArray<TAG_PARTSGROUP>;
using TagEtlPartsList = CZoPtrArray<TAG_ETLPARTS>;
using TagPartRefAreaList = CZoPtrArray<TAG_PARTREFAREA>;

/// A square matrix of levels indexed by (target cavity, source cavity); -1 = not calculated.
using LevelMatrix = CZoArray<CZoArray<int>>;
