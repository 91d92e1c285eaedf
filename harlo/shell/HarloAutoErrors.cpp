#include "shell/HarloAutoErrors.h"

#include "shell/HarloAppStringIds.h"

#include "automation/COleException.h"

namespace {
const QString kBusyText = QStringLiteral("The design program is busy with a calculation.");
} // namespace

const std::vector<HarloAutoError>& HarloAutoErrors::All()
{
    static const std::vector<HarloAutoError> errors = {
        {kBusy, kBusyText,
         QStringLiteral("a member that opens, makes, saves or closes the project, or starts a calculation, is "
                        "called while a calculation runs")},
        {kBadArgument, HarloAppStringText(HarloAppStr::ErrBadArgument),
         QStringLiteral("an argument of a document member is out of its range (a kind other than 1 or 2, a level "
                        "other than 2 to 5, an index, model, band or component outside its count)")},
    };
    return errors;
}

void HarloAutoErrors::ThrowBadArgument(int position)
{
    throw COleDispatchException(kBadArgument, HarloAppText(HarloAppStr::ErrBadArgument, {QString::number(position)}));
}

void HarloAutoErrors::ThrowBusy()
{
    throw COleDispatchException(kBusy, kBusyText);
}
