/*
 * Keeps the program's one reader of part and leak results, and installs a version that copies band
 * function, ratio and area out of a CMirelData.
 */
#include "presentation/SheetMirelHooks.h"

#include "core/CMirelData.h"

SheetMirelAccess& SheetMirelHooks()
{
    static SheetMirelAccess access;
    return access;
}

void InstallSheetMirelReader()
{
    SheetMirelHooks().readItem = [](const CMElement* item, CSheetMirelItem& out) {
        const auto* mirel = DynamicDowncast<CMirelData>(item);
        // Refused before `out` is written, so a caller's item keeps its former content.
        if (!mirel || !mirel->GetFunc())
            return false;
        out.func = mirel->GetFunc();
        out.coverRatio = mirel->m_ratio;
        out.area = mirel->m_area;
        return true;
    };
}
