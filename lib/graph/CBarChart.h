// A bar chart of labelled values on a logarithmic value axis with a fixed range (the largest
// contributions of a table at one band). The chart component stays inside this class.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>

class QImage;
class QPainter;
class QSizeF;

class CBarChart : public QWidget {
    Q_OBJECT
public:
    explicit CBarChart(QWidget* parent = nullptr);
    ~CBarChart() override;

    void SetTitle(const QString& title);
    QString GetTitle() const;
    /// The value axis: its label and a logarithmic range (both ends positive).
    void SetValueAxis(const QString& label, double min, double max);
    QString GetValueAxisLabel() const;
    std::pair<double, double> GetValueRange() const;
    /// One bar per label; values at or below 0 are drawn at the bottom of the axis.
    void SetBars(const QStringList& labels, const QList<double>& values);
    QStringList GetBarLabels() const;
    QList<double> GetBarValues() const;
    /// Draws the chart laid out at `size` (in the chart's own pixels) with its top-left corner
    /// at the painter's origin, as a printed page shows it; the window's chart keeps its size.
    void Render(QPainter& painter, const QSizeF& size);
    /// Every text the chart draws now, as drawn: a label the chart had to cut reads with "...".
    QStringList GetDrawnTexts() const;

private:
    /// Bar names wider than their bar's share of the plot are turned upright, where they are
    /// never cut.
    void FitLabels();

    struct Impl;
    std::unique_ptr<Impl> d;
};
