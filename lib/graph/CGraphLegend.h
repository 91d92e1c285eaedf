// The legend of a chart as a list beside its plot: one entry per series that draws something,
// its name whole and its swatch painted in the colour the plot draws the series with (a box
// for bars, a line for curves). It scrolls when there are more entries than fit, so a long
// list (a cavity's sixty rows and its totals) never loses its last entries.
#pragma once

#include <QColor>
#include <QListWidget>
#include <QString>

#include <vector>

class CGraphLegend : public QListWidget {
    Q_OBJECT
public:
    struct Entry {
        QString name;
        QColor color;
        bool line = false; ///< a curve (drawn as a line) rather than a bar (a box)
        int series = -1;   ///< the chart's index of the series
    };

    explicit CGraphLegend(QWidget* parent = nullptr);

    void SetEntries(const std::vector<Entry>& entries);
    int GetEntryCount() const { return count(); }
    QString GetEntryName(int entry) const;
    /// The colour of the entry's swatch as it is painted (read from its icon).
    QColor GetEntrySwatchColor(int entry) const;
    int GetEntrySeries(int entry) const;

    /// Wide enough for the longest name beside its swatch, and a scroll bar.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// An entry was pressed: the chart's index of its series.
    void EntryClicked(int series);
};
