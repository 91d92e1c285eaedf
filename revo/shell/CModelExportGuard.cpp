/*
 * Decides from the project's protected flag and its two lock counts whether an export may go
 * ahead; the interactive check builds on the silent one and adds the warning.
 */
#include "CModelExportGuard.h"

#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

bool CModelExportGuard::IsExportAllowed(const CHSEAProject* project)
{
    if (!project)
        return false;
    // A recorded lock refuses the export even while the trim database it guards is missing.
    const CModelProtection* panels = project->GetPanelProtection();
    const CModelProtection* parts = project->GetTrimPartsProtection();
    return !project->IsProtected() && !(panels && panels->GetLockCount() > 0)
           && !(parts && parts->GetLockCount() > 0);
}

bool CModelExportGuard::CheckExport(const CHSEAProject* project, const IRevoProjectContext& context)
{
    if (IsExportAllowed(project))
        return true;
    // Without a project the export is refused silently, since the message speaks of a protected
    // model.
    if (project)
        context.Message(kMsgProtected, {}, IRevoUserInteraction::kIconWarning);
    return false;
}
