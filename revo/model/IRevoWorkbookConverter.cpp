/*
 * Holds the program-wide pointer to the installed workbook converter, null until one is set; it is
 * not owned.
 */
#include "model/IRevoWorkbookConverter.h"

#include <atomic>

namespace {
std::atomic<IRevoWorkbookConverter*> s_converter{nullptr};
}

IRevoWorkbookConverter* RevoWorkbookConverter()
{
    return s_converter.load();
}

void SetRevoWorkbookConverter(IRevoWorkbookConverter* converter)
{
    s_converter.store(converter);
}
