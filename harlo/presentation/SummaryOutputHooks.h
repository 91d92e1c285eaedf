// Where the workbook outputs plug into the summary controller. "Level to Output" and "Model
// Investigation" write workbooks; the writers live with the workbook output and register here
// when their library loads. Until one is registered its command stays disabled and says why.
#pragma once

#include "element/CZoArray.h"

#include <functional>

class CSummaryDoc;

/// How a workbook output ended; the user's own stop is no failure.
enum class ESummaryOutputEnd {
    Written,
    Failed,
    NoFileChosen, ///< the file dialog was cancelled: nothing was started, nothing to say
    Cancelled,    ///< the progress window's Cancel
};

struct CSummaryOutputHooks {
    /// "Level to Output", after the output-level dialog accepted: writes the level tables of the
    /// summary's models and rows.
    std::function<ESummaryOutputEnd(CSummaryDoc& doc)> exportLevelTables;
    /// "Model Investigation", after the grouping dialog accepted: writes the insulation
    /// workbooks of `models` (marked columns, in marking order) over the SYSTEMs of `systems`
    /// (row SYSTEM indices, in row order) and saves the workbook. Throws std::exception, whose
    /// text is shown, on failure.
    std::function<void(const CZoArray<int>& models, const CZoArray<int>& systems)> investigateModels;
};

/// The one set of hooks of the program.
CSummaryOutputHooks& SummaryOutputHooks();
