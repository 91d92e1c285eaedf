/*
 * Supplies the default services that need real code: a settings flag and two modal dialogs. Both
 * dialog calls write `mode` only after OK, except that RunShowDataDialog also sets it when there
 * is nothing to show.
 */
#include "ui/IProjectWindowServices.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgSelectMode.h"
#include "ui/CDlgShowDataWnd.h"

#include "shell/CRevoAppSettings.h"

#include "model/CHSEAResultData.h"

#include <QButtonGroup>

int IProjectWindowServices::GetRegFlag(int id) const
{
    return CRevoAppSettings::GetRegFlag(id) ? 1 : 0;
}

bool IProjectWindowServices::AskMode(int& mode, QWidget* parent)
{
    // The order of the captions matters: it follows the modes 0, 1 and 2 that callers expect.
    CDlgSelectMode dialog({QStringLiteral("This result only"), QStringLiteral("Compare with the base model"),
                           QStringLiteral("Compare with the base model (extended)")},
                          parent);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    mode = dialog.GetMode();
    return true;
}

CMElement* IProjectWindowServices::RunShowDataDialog(CRevoProject* project, int command, CMElement* result,
                                                     const QString& subsystem, int& mode, QWidget* parent)
{
    auto* shown = DynamicDowncast<CHSEAResultData>(result);
    // A missing project, or a result that is no CHSEAResultData, returns null as Cancel does; only
    // the -1 in `mode` tells the two apart.
    if (!project || !shown) {
        mode = -1; // nothing to show, which is no Cancel
        return nullptr;
    }
    CDlgShowDataWnd dialog(project, command, shown, subsystem, parent);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return nullptr;
    mode = dialog.GetChoice()->checkedId();
    return dialog.GetResultFunction();
}
