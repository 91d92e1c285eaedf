// The bars of the contribution table window: the largest contributions of a power- or
// input-contribution table at one band (at most 20, by rank) and the decades of the logarithmic
// axis that hold them, the smallest bar well clear of the axis's bottom. Input contributions of
// zero energy are drawn as 0 and left out of the range.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CMElement;

struct CContributionBars {
    static constexpr int kMaxBars = 20;
    /// The least factor by which the smallest bar stands above the axis's bottom.
    static constexpr double kLeastRise = 2.0;

    QStringList labels;
    QList<double> values;
    QString title;     ///< the table's name
    QString axisLabel; ///< the heading of the table's value column
    double min = 0.0;  ///< the axis range: decades round the tracked values
    double max = 0.0;

    /// False (nothing set) for an element that is neither kind of contribution table.
    bool Fill(const CMElement* element, int band);
};
