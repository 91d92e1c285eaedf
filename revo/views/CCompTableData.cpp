/*
 * Moves band tables between a function's stored values and clipboard text. Both pastes parse the
 * whole text and check its extent before the first write, so a refused block leaves the function
 * as it was. Paste serves the four-column comparison and ends in RecalcDifferences, whereas
 * PasteBlock writes the numbers as they are and recomputes nothing. CopyText goes the other way:
 * it clips the selection, takes headings from ColumnHeading and formats each shown value with
 * CopyNumber, without changing stored data. Grid positions count from 1 because of the headings;
 * stored rows and columns count from 0.
 */
#include "views/CCompTableData.h"

#include "views/CResultDisplayRule.h"
#include "views/CTablePaste.h"

#include "model/CDBFunc.h"

#include "element/CZoClfFunc.h"
#include "element/CZoFuncElement.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"

#include <algorithm>
#include <vector>

namespace {

bool IsCavitySpl(const CZoFuncElement* f)
{
    return f && f->GetID() == ElementType::CavitySpl;
}

} // namespace

bool CCompTableData::IsComparisonShape(const CZoFuncElement* function)
{
    return function && function->GetValuesPerPoint() == kColumns;
}

bool CCompTableData::IsDecibel(const CZoFuncElement* function)
{
    return dynamic_cast<const CMultiDBFunc*>(function) != nullptr;
}

CCompTableData::EPaste CCompTableData::PasteBlock(CZoFuncElement* function, int gridRow, int gridCol,
                                                  const QString& text, QString& error)
{
    if (!function || gridRow < 1 || gridCol < 1)
        return EPaste::NotPasteable;
    std::vector<std::vector<double>> cells;
    if (!CTablePaste::Parse(text, cells, error))
        return EPaste::BadText;
    // Grid row 3 is stored row 2, so a block of two lines there needs at least four bands.
    if (gridRow - 1 + int(cells.size()) > function->GetDataCount())
        return EPaste::Outside;
    // Lines may differ in length, so each is checked on its own.
    for (const auto& row : cells)
        if (gridCol - 1 + int(row.size()) > function->GetValuesPerPoint())
            return EPaste::Outside;
    for (size_t r = 0; r < cells.size(); ++r) {
        double* values = function->GetPointData(gridRow - 1 + int(r));
        for (size_t c = 0; c < cells[r].size(); ++c)
            values[size_t(gridCol - 1) + c] = cells[r][c];
    }
    return EPaste::Pasted;
}

QString CCompTableData::ColumnHeading(const CZoFuncElement* function, int column)
{
    // A column past the subsystem count falls through to the later cases and usually ends as a
    // plain number.
    if (const auto* vec = dynamic_cast<const CZoVecFunc*>(function); vec && column < vec->GetSubsystemCount())
        return vec->GetSubsystem(column);
    if (const auto* clf = dynamic_cast<const CZoClfFunc*>(function); clf && column < clf->GetSubsystemCount()) {
        // A direction reads as the names the project window shows; their wave signs go unless
        // the two names differ only by them.
        QString from = clf->GetSubsystem(column);
        // 1 - column names the other spectrum of the pair, so this branch is meant for columns 0
        // and 1.
        QString to = clf->GetSubsystem(1 - column);
        // RemoveWaveSign edits its argument, so it works on copies and the signed names remain for
        // the case where the plain ones are empty or equal.
        QString plainFrom = from;
        QString plainTo = to;
        CGfxUtil::RemoveWaveSign(plainFrom);
        CGfxUtil::RemoveWaveSign(plainTo);
        if (!plainFrom.isEmpty() && !plainTo.isEmpty() && plainFrom != plainTo) {
            from = plainFrom;
            to = plainTo;
        }
        return from + QStringLiteral(" -> ") + to;
    }
    // A single spectrum is headed by the subsystem it belongs to, else by its own name (which
    // carries its cavity: "SPL [Cabin front-]").
    if (function && function->GetValuesPerPoint() == 1) {
        const auto* power = dynamic_cast<const CZoPowerFunc*>(function);
        return power && !power->GetSubsystem().isEmpty() ? power->GetSubsystem() : function->GetName();
    }
    return QString::number(column + 1);
}

CCompTableData::EPaste CCompTableData::Paste(CZoFuncElement* function, int gridRow, int gridCol, const QString& text,
                                             bool aWeighting, QString& error)
{
    // The shape test also refuses a null function, which makes the later calls on it valid.
    if (!IsComparisonShape(function) || gridRow != 1 || (gridCol != 2 && gridCol != 4))
        return EPaste::NotPasteable;
    std::vector<std::vector<double>> cells;
    if (!CTablePaste::Parse(text, cells, error))
        return EPaste::BadText;
    const int column = gridCol - 1;
    const int bands = function->GetDataCount();
    if (int(cells.size()) > bands)
        return EPaste::Outside;
    // A block at grid column 2 may be three wide, since 1 + 3 = 4. Its middle column lands on the
    // differences and is overwritten by the recalculation below; its third fills the second
    // difference curve.
    for (const auto& row : cells)
        if (column + int(row.size()) > kColumns)
            return EPaste::Outside;
    // Only a cavity SPL pasted into the compared levels is converted; the second difference column
    // is taken as given.
    const bool deweight = column == 1 && aWeighting && IsCavitySpl(function);
    for (size_t r = 0; r < cells.size(); ++r) {
        double* values = function->GetPointData(int(r));
        const double freq = function->DataIndex(int(r));
        for (size_t c = 0; c < cells[r].size(); ++c) {
            double v = cells[r][c];
            // Only the levels just pasted are de-weighted: stored ones are unweighted already.
            if (deweight && c == 0 && v > kNoData)
                v -= GetAWeightingDecibel(freq, 0.0);
            values[size_t(column) + c] = v;
        }
    }
    // This runs over all bands, also those below a short block, and must follow the writes because
    // it reads the new compared levels.
    RecalcDifferences(function);
    return EPaste::Pasted;
}

void CCompTableData::RecalcDifferences(CZoFuncElement* function)
{
    if (!IsComparisonShape(function))
        return;
    const bool decibel = IsDecibel(function);
    for (int b = 0; b < function->GetDataCount(); ++b) {
        // The pointer reaches the stored values, so assigning v[2] updates the function directly.
        // Levels 80 and 77 give 3; if either is -307 the difference is -307 too. Column 3 is left
        // alone.
        double* v = function->GetPointData(b);
        if (decibel)
            v[2] = v[0] > kNoData && v[1] > kNoData ? v[0] - v[1] : kNoData;
        else
            v[2] = v[0] > 0.0 && v[1] > 0.0 ? v[0] - v[1] : 0.0;
    }
}

QString CCompTableData::CopyNumber(double value)
{
    // The match is exact: a number merely close to -307 is written as a number.
    if (value == kNoData)
        return QStringLiteral("---");
    return QString::number(value, 'g', 15);
}

QString CCompTableData::CopyText(const CZoFuncElement* function, bool headers, const CZoTableRect* selection,
                                        bool aWeighting, bool comparison)
{
    if (!function)
        return QString();
    const int bands = function->GetDataCount();
    const int width = function->GetValuesPerPoint();
    // Grid coordinates: row 0 and column 0 are the headings.
    CZoTableRect r{1, 1, bands, width};
    if (selection) {
        // A selection may be dragged in either direction, so its corners are ordered first and
        // then clipped to the data cells. Rows 3 to 0 become 1 to 3. A selection only in the
        // heading row gives top 1 and bottom 0, and the loop below writes no band lines.
        r.top = std::max(1, std::min(selection->top, selection->bottom));
        r.bottom = std::min(bands, std::max(selection->top, selection->bottom));
        r.left = std::max(1, std::min(selection->left, selection->right));
        r.right = std::min(width, std::max(selection->left, selection->right));
    }
    QString out;
    // The title ends in a bare line feed, while the heading and band lines end in a carriage
    // return and line feed.
    if (CResultDisplayRule::IsDecibel(function) && (comparison || headers))
        out += function->GetName() + CResultDisplayRule::CopyUnit(function, aWeighting) + QLatin1Char('\n');
    if (headers) {
        out += QStringLiteral("Freq.[Hz]");
        for (int c = r.left; c <= r.right; ++c)
            out += QLatin1Char('\t') + ColumnHeading(function, c - 1);
        out += QStringLiteral("\r\n");
    }
    for (int row = r.top; row <= r.bottom; ++row) {
        const double freq = function->DataIndex(row - 1);
        // The frequency brings its own tab, so the first value needs none; without headers the
        // line starts with the value itself.
        if (headers)
            out += CGfxUtil::GetManipulatedFrequencyString(freq) + QLatin1Char('\t');
        const double* values = function->GetPointData(row - 1);
        for (int c = r.left; c <= r.right; ++c) {
            if (c > r.left)
                out += QLatin1Char('\t');
            // Weighting is applied to the shown value only, so copying with A-weighting on leaves
            // the stored level unweighted.
            out += CopyNumber(
                CResultDisplayRule::ShownValue(function, c - 1, freq, values[c - 1], aWeighting, comparison));
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}
