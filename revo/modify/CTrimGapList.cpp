/*
 * Supplies the headers and text rows for a table of one trim map's gaps. Rows are built anew on
 * each call and follow the map's gap order, which lets GetGap lead from a row back to its gap. Map
 * and data are plain pointers that must outlive the list.
 */
#include "modify/CTrimGapList.h"

#include "model/CASEAModelData.h"

#include "element/CZoFunc.h"
#include "gfx/CNumberText.h"
#include "trim/CZoTrimMap.h"

// Both pointers are kept or neither, so a test of one covers the other.
CTrimGapList::CTrimGapList(CZoTrimMap* map, CASEAModelData* data)
    : m_map(map && data ? map : nullptr)
    , m_data(map && data ? data : nullptr)
{
}

QStringList CTrimGapList::GetHeaders() const
{
    QStringList headers{QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Length(m)")};
    // A band column holds the gap's width there: its header names the band and the unit.
    for (int b = 0; m_data && b < m_data->GetFreqCount(); ++b)
        headers << QString::asprintf("%g Hz\nWidth(m)", m_data->GetFreq(b));
    return headers;
}

std::vector<CTrimGapList::Row> CTrimGapList::GetRows() const
{
    std::vector<Row> rows;
    if (!m_map)
        return rows;
    const int bands = m_data->GetFreqCount();
    for (int i = 0; i < m_map->GetTrimGapCount(); ++i) {
        const CZoTrimGap* gap = m_map->GetTrimGap(i);
        Row row;
        row.number = QString::number(i + 1);
        row.name = gap->GetName();
        row.length = CNumberText::Significant(gap->GetLength(), 3);
        // Without a width function the row still gets one blank per band, keeping it aligned with
        // the headers.
        const CZoFunc* width = gap->GetWidthFunc();
        // A band the width function lacks shows no value rather than another band's.
        for (int b = 0; b < bands; ++b)
            row.widths << (width && b < width->GetDataCount() ? CNumberText::Significant(width->DataValue(b), 3) : QString());
        rows.push_back(row);
    }
    return rows;
}

// Rows count from zero: the gap numbered 1 is row 0.
CZoTrimGap* CTrimGapList::GetGap(int row) const
{
    return m_map && row >= 0 && row < m_map->GetTrimGapCount() ? m_map->GetTrimGap(row) : nullptr;
}
