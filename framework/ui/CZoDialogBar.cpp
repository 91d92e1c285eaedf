/*
 * Sets up a bar in two steps, running UpdateControls even when InitControls has failed.
 */
#include "framework/ui/CZoDialogBar.h"

CZoDialogBar::CZoDialogBar(QWidget* parent)
    : QWidget(parent)
{
}

bool CZoDialogBar::OnInitDialog()
{
    const bool result = InitControls();
    return UpdateControls() ? result : false;
}

bool CZoDialogBar::UpdateControls()
{
    return true;
}
