#include "views/ui/CPCDataView.h"

#include "views/CContributionBars.h"

#include "graph/CBarChart.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QVBoxLayout>

CPCDataView::CPCDataView(QWidget* parent) : QWidget(parent), m_chart(new CBarChart(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chart);
}

void CPCDataView::Fill(const CMElement* element, int band)
{
    CContributionBars bars;
    if (!bars.Fill(element, band))
        return;
    m_chart->SetTitle(bars.title);
    m_chart->SetValueAxis(bars.axisLabel, bars.min, bars.max);
    m_chart->SetBars(bars.labels, bars.values);
}

QString CPCDataView::PrintPage(QPainter& painter, QPagedPaintDevice& device) const
{
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    if (page.isEmpty())
        return QStringLiteral("the page has no printable area");
    // The chart is laid out in the screen's pixels, so that its texts keep the size they have
    // on the screen; only a device of another resolution scales it.
    const double scale = double(device.logicalDpiX()) / double(logicalDpiX());
    painter.save();
    painter.scale(scale, scale);
    m_chart->Render(painter, QSizeF(page.width() / scale, page.height() / scale));
    painter.restore();
    return QString();
}
