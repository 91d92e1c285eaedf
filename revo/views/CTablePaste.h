// Pasted table text as numbers: lines of tab-separated cells, numbers read without the locale
// ("1.5", "-3e-2"); "---" is a decibel table's no-data value. A cell that is not a number refuses
// the whole paste, naming its row and column, so that nothing is half pasted.
#pragma once

#include <QString>

#include <vector>

class CTablePaste {
public:
    static constexpr double kNoData = -307.0;

    /// Parses `text`; false with `error` ("row 2, column 1: \"abc\" is not a number") on a bad
    /// cell. Trailing empty lines are dropped; an empty cell is refused like any other non-number.
    static bool Parse(const QString& text, std::vector<std::vector<double>>& cells, QString& error);
    /// One cell; false when it is not a finite number (or "---" when `noDataText`).
    static bool ParseCell(const QString& cell, double& value, bool noDataText);
};
