/*
 * Supplies the defaults of a read-only table, so that a derived table overrides just the
 * operations it supports, along with the frequency text and rank colours shared by the
 * contribution tables. For the colours, RankPaletteIndex turns a value into a step and
 * RankPaletteColor turns the step into a packed colour.
 */
#include "model/CZoTableData.h"

#include <algorithm>
#include <cmath>

uint32_t CZoTableData::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZoTableData::GetSelection(int row, int col, int band, QStringList& list) const
{
    list.append(GetTableCellData(row, col, band, 0));
}

bool CZoTableData::ChangeDataValue(int, int, int, const QString&)
{
    return false;
}

bool CZoTableData::CopyToClipboard(QString&, int, int, const CZoTableRect*) const
{
    return false;
}

bool CZoTableData::PasteFromClipboard(const QString&, int, int, int)
{
    return false;
}

// A table that takes no edits has nothing to take back.
int CZoTableData::UndoData()
{
    return -1;
}

bool CZoTableData::CanUndoData() const
{
    return false;
}

QString CZoTableData::ExportFrequencyText(double freq)
{
    const QString text = QString::asprintf("%3.3f", freq);
    const int point = text.indexOf(QLatin1Char('.'));
    // Text without a point, such as that of an infinite value, is returned whole.
    if (point < 0)
        return text;
    const int zero = text.indexOf(QLatin1Char('0'), point + 1);
    if (zero < 0)
        return text;
    // 31.5 prints as "31.500" and is cut to "31.5"; 125 prints as "125.000", where the point goes
    // too.
    return text.left(zero == point + 1 ? point : zero);
}

int CZoTableData::RankPaletteIndex(double value, double top)
{
    const double t = std::fabs(top);
    // The negated test also catches a top that is not a number.
    if (!(t > 0.0) || !std::isfinite(value))
        return 0;
    const double x = std::fabs(value) / t * 15.0; // the top value itself gives exactly 15
    // Returning here keeps huge ratios away from the conversion to int, which is undefined out of
    // range. Half the top gives 7.5 and so index 7.
    if (!(x < 15.0))
        return 15;
    return std::clamp(int(x), 0, 15);
}

uint32_t CZoTableData::RankPaletteColor(int index)
{
    static constexpr double kPalette[16][3] = {
        {0, 0, 1},    {0, 0.26, 1},  {0, 0.53, 1}, {0, 0.8, 1},  {0, 1, 0.94}, {0, 1, 0.68},
        {0, 1, 0.39}, {0, 1, 0.13},  {0.13, 1, 0}, {0.39, 1, 0}, {0.68, 1, 0}, {0.94, 1, 0},
        {1, 0.8, 0},  {1, 0.53, 0},  {1, 0.26, 0}, {1, 0, 0}};
    const auto& c = kPalette[std::clamp(index, 0, 15)];
    const auto byte = [](double v) { return uint32_t(v * 255.0); };
    // Red goes in the low byte: index 1 is (0, 0.26, 1), or bytes 0, 66 and 255, which pack to
    // 0x00FF4200.
    return byte(c[0]) | (byte(c[1]) << 8) | (byte(c[2]) << 16);
}
