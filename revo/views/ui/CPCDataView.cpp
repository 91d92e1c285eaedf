#include "views/ui/CPCDataView.h"

#include "views/CContributionBars.h"

#include "graph/CBarChart.h"

#include <QFontInfo>
#include <QFontMetricsF>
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

QString CPCDataView::PrintPage(QPainter& painter, QPagedPaintDevice& device, const QString& heading) const
{
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    if (page.isEmpty())
        return QStringLiteral("the page has no printable area");
    // The chart is laid out in the screen's pixels, so that its texts keep the size they have
    // on the screen; only a device of another resolution scales it.
    const double scale = double(device.logicalDpiX()) / double(logicalDpiX());
    const QSizeF area(page.width() / scale, page.height() / scale);
    painter.save();
    painter.scale(scale, scale);
    // The heading in the chart's title font, wrapped to the page's width, above the chart.
    QFont font = m_chart->font();
    font.setPixelSize(QFontInfo(font).pixelSize() * 5 / 4);
    font.setBold(true);
    painter.setFont(font);
    const QRectF headingRect = painter.boundingRect(QRectF(0.0, 0.0, area.width(), area.height()),
                                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, heading);
    const double below = heading.isEmpty() ? 0.0 : headingRect.height() + QFontMetricsF(font).lineSpacing() / 2.0;
    if (below >= area.height() / 2.0) {
        painter.restore();
        return QStringLiteral("the page is too small for the chart");
    }
    painter.drawText(headingRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, heading);
    painter.translate(0.0, below);
    m_chart->Render(painter, QSizeF(area.width(), area.height() - below));
    painter.restore();
    return QString();
}
