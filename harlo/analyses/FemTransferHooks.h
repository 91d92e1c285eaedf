// Where the structural design sheet's "Transfer to FEM" reaches the FEM transfer bar: the sheet
// lives above the analyses and the bar beside them, so the bar's window registers its opener
// here when the program makes its windows. Until then the command stays disabled and says why.
#pragma once

#include "element/CZoArray.h"

#include <QString>

#include <functional>

class QObject;

struct FemTransferAccess {
    /// Opens the bar over a sheet: the sheet's models, those of them that can go to FEM, the
    /// sheet's SYSTEM name and the window the bar belongs to.
    std::function<void(const CZoArray<int>& models, const CZoArray<int>& femModels, const QString& system,
                       QObject* parent)>
        openBar;
};

FemTransferAccess& FemTransferHooks();
