/*
 * Keeps one process-wide pointer to the table source without owning it, so the installer must keep
 * the source alive.
 */
#include "automation/IDesignSheetTable.h"

#include <atomic>

namespace {
std::atomic<IDesignSheetTable*> s_table{nullptr};
}

IDesignSheetTable* DesignSheetTable()
{
    return s_table.load();
}

void SetDesignSheetTable(IDesignSheetTable* table)
{
    s_table.store(table);
}
