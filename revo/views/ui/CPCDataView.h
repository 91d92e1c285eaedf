// The chart pane of the contribution table window: the largest contributions of the table at
// the band the window shows, as bars on a logarithmic axis. It prints its chart on one page under
// a heading that says what it shows, laid out to fill the rest of the page's printable area.
#pragma once

#include <QWidget>

class CBarChart;
class CMElement;
class QPagedPaintDevice;
class QPainter;

class CPCDataView : public QWidget {
    Q_OBJECT
public:
    explicit CPCDataView(QWidget* parent = nullptr);
    /// Draws the table's bars at `band`; other elements leave the chart as it is.
    void Fill(const CMElement* element, int band);
    CBarChart* GetChart() const { return m_chart; }
    /// The chart on one page of `device` under `heading` (what the window shows: model, result,
    /// band), scaled to its printable area (the painter is begun on the device, its origin at
    /// that area's corner). Empty when printed, else the reason.
    QString PrintPage(QPainter& painter, QPagedPaintDevice& device, const QString& heading) const;

private:
    CBarChart* m_chart;
};
