// One pane of the power-contribution window: the shares of one case's shown subsystems stacked
// to 100 % over the bands, in the subsystems' colours, with a grey line on every layer boundary
// and a red one between the panel and the cavity group; the pointer resting on a layer for
// 400 ms names the subsystem, the band and its share of the total power.
#pragma once

#include "shell/IHarloView.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class CPcOverviewDoc;

class CPcOverviewView : public QWidget, public IHarloView {
    Q_OBJECT
public:
    static constexpr int kTipDelayMs = 400;

    CPcOverviewView(CPcOverviewDoc& doc, int caseIndex, QWidget* parent = nullptr);
    ~CPcOverviewView() override;

    int GetCaseIndex() const { return m_case; }
    void Detach();
    void OnUpdate(IHarloView* sender, int hint) override;

    /// Per band, 100 over the sum of the shown entries' shares.
    const std::vector<double>& BandScale() const { return m_scale; }
    /// The number of series the chart draws: a layer and a boundary per shown entry, and one.
    int SeriesCount() const;
    /// The entry of the layer under a point: `bandPos` counts bands from 0 (fractional), `y` in
    /// percent; -1 for none.
    int HitEntry(double bandPos, double y) const;
    /// The tip text of a hit ("name [freqHz share%]"), empty for none.
    QString TipText(double bandPos, double y) const;
    /// Draws the pane into a rectangle.
    void Draw(QPainter& painter, const QRect& rc) const;
    const QString& CurrentTip() const { return m_tip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Recompute();
    QRect PlotRect(const QRect& rc) const;
    void ShowTip();

    CPcOverviewDoc& m_doc;
    int m_case;
    std::vector<double> m_scale;
    QPoint m_last;
    QPoint m_pending;
    QTimer m_timer;
    QString m_tip;
    bool m_bAttached = true;
};
