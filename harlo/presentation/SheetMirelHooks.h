// How the acoustic design sheet's L5 block reads one item of a SYSTEM's TL/IL/absorption results
// (a part or leak result: its band function, cover ratio and area). The analyses that make
// these results set the reader when they are part of the program; until then the L5 block
// says that the part results are not available.
#pragma once

#include <functional>

class CMElement;
class CZoFunc;

struct CSheetMirelItem {
    CZoFunc* func = nullptr;  ///< absorption coefficient, IL or leak TL per band
    double coverRatio = 0.0;  ///< a fraction
    double area = 0.0;        ///< m^2
};

struct SheetMirelAccess {
    /// Reads the item; false when the element is not a part or leak result.
    std::function<bool(const CMElement* item, CSheetMirelItem& out)> readItem;
};

SheetMirelAccess& SheetMirelHooks();

/// Sets the reader to the program's own TL/IL/absorption result elements (CMirelData).
void InstallSheetMirelReader();
