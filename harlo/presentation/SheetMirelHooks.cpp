#include "presentation/SheetMirelHooks.h"

SheetMirelAccess& SheetMirelHooks()
{
    static SheetMirelAccess access;
    return access;
}
