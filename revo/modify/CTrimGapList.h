// The trim gaps of one face without their window: per gap its number, name, length and width in
// each band of the analytical data, and the gap a row stands for (the layer dialog edits it).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CASEAModelData;
class CZoTrimGap;
class CZoTrimMap;

class CTrimGapList {
public:
    static constexpr int kResource = 5104;
    struct Row {
        QString number;
        QString name;
        QString length;
        QStringList widths; ///< one per band
    };

    /// Empty when either is missing.
    CTrimGapList(CZoTrimMap* map, CASEAModelData* data);

    /// "No.", "Name", "Length(m)" and one "%g" band frequency per band.
    QStringList GetHeaders() const;
    std::vector<Row> GetRows() const;
    /// The gap of row `row`, null out of range.
    CZoTrimGap* GetGap(int row) const;
    CZoTrimMap* GetMap() const { return m_map; }

private:
    CZoTrimMap* m_map;
    CASEAModelData* m_data;
};
