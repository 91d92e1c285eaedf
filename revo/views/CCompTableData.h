// The band-function tables of the data table and comparison windows, without the windows: the
// text they copy for decibel tables, and the comparison's paste. A comparison is a function of
// four columns over the bands: the shown levels, the compared levels, their difference and a
// second difference curve that only pasting fills. Pasted compared levels recompute the
// differences; A-weighted levels pasted while the options show A-weighting are stored unweighted.
#pragma once

#include "model/CZoTableData.h"

#include <QString>

class CZoFuncElement;

class CCompTableData {
public:
    static constexpr double kNoData = -307.0;
    static constexpr int kColumns = 4;

    enum class EPaste { Pasted, NotPasteable, BadText, Outside };

    /// True for a function of four columns (a comparison's shape).
    static bool IsComparisonShape(const CZoFuncElement* function);
    /// True for a decibel function (no data is -307, differences of levels).
    static bool IsDecibel(const CZoFuncElement* function);
    /// Pastes a block into any other band function's values, its top-left cell at grid cell
    /// (row, col); row 0 and column 0 are headings (NotPasteable).
    static EPaste PasteBlock(CZoFuncElement* function, int gridRow, int gridCol, const QString& text, QString& error);

    /// Pastes `text` with its top-left cell at grid cell (row, col), where grid row 1 is the first
    /// band and grid column 1 the first value column. Only the first band row of grid column 2 (the
    /// compared levels) or 4 (the second difference) takes a paste: otherwise NotPasteable. A
    /// bad cell gives BadText with `error` naming it, a block past the table Outside; in every
    /// refusal nothing changes. After a paste the differences are recomputed.
    static EPaste Paste(CZoFuncElement* function, int gridRow, int gridCol, const QString& text, bool aWeighting,
                        QString& error);
    /// Column 2 = column 0 - column 1 in every band; no data (decibel: either not above -307) or
    /// 0 (other functions: either not above 0) where a value is missing.
    static void RecalcDifferences(CZoFuncElement* function);

    /// The copy text of a band function: for a decibel function the title line (always when
    /// `comparison`, else only with headers), the column headings with headers, then one line per
    /// band of the selection (all data cells without one), each value as CResultDisplayRule
    /// shows it (SPLs A-weighted when `aWeighting`, differences and missing values never).
    static QString CopyText(const CZoFuncElement* function, bool headers, const CZoTableRect* selection,
                                   bool aWeighting, bool comparison);
    /// A value as the copy writes it: "---" for no data, else the shortest locale-free text that
    /// reads back to the value.
    static QString CopyNumber(double value);
    /// The column's heading: its subsystem for vector functions, its direction ("A -> B") for the
    /// two spectra of a CLF pair, a single spectrum's subsystem or name, else its number.
    static QString ColumnHeading(const CZoFuncElement* function, int column);
};
