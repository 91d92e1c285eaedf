#include "exchange/CDataSheetFormat.h"

namespace {

// "Intrindic" is the section line the model's data sets read and write.
const CDataSheetType kTypes[] = {
    {58, 2, "#CLFs Data", "[CLFs]", "[CLF [%1 <-> %2]]\t%3"},
    {59, 1, "#Total DLFs Data", "[Total DLFs]", "[Total DLF [%1]]\t%3"},
    {67, 1, "#Intrinsic DLFs Data", "[Intrindic DLFs]", "[Intrinsic DLF [%1]]\t%3"},
    {60, 1, "#Input Power Data", "[Input powers]", "[%1]\t%3"},
};

} // namespace

int DataSheet::FindType(const QString& marker)
{
    for (int i = 0; i < int(std::size(kTypes)); ++i)
        if (marker == QLatin1String(kTypes[i].marker))
            return i;
    return -1;
}

const CDataSheetType& DataSheet::Type(int row)
{
    return kTypes[row];
}
