/*
 * Paints a title, a subtitle, a pie and a legend from stored lists. The setters only store their
 * data and ask for a repaint; the layout is worked out anew in paintEvent from the current widget
 * size, so a resize needs no extra handling. Slices and legend entries are matched by index, which
 * also picks their colour.
 */
#include "analyses/ui/CL6PieChart.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor kSlices[] = {QColor(68, 114, 196), QColor(237, 125, 49), QColor(165, 165, 165), QColor(255, 192, 0),
                          QColor(91, 155, 213), QColor(112, 173, 71), QColor(38, 68, 120), QColor(158, 72, 14),
                          QColor(99, 99, 99), QColor(153, 115, 0)};

} // namespace

CL6PieChart::CL6PieChart(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(120, 120);
}

void CL6PieChart::SetTitles(const QString& title, const QString& subtitle)
{
    m_title = title;
    m_subtitle = subtitle;
    update();
}

void CL6PieChart::SetSlices(const QStringList& labels, const QList<double>& values)
{
    m_labels = labels;
    m_values = values;
    update();
}

void CL6PieChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = painter.fontMetrics();
    int y = 4;
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(0, y, width(), fm.height()), Qt::AlignHCenter, m_title);
    painter.setFont(font());
    y += fm.height() + 2;
    painter.drawText(QRect(0, y, width(), fm.height()), Qt::AlignHCenter, m_subtitle);
    y += fm.height() + 8;

    // The legend takes the lower part; the pie the square above it.
    const int legendHeight = std::min(int(m_labels.size()), 12) * (fm.height() + 2) + 4;
    // With 16-pixel text lines, a 300 by 400 widget and three labels, y is 46 and the legend 58,
    // so the side is the smaller of 280 and 288. The floor of 20 keeps the pie from vanishing or
    // turning negative in a small widget.
    const int side = std::max(20, std::min(width() - 20, height() - y - legendHeight - 8));
    const QRectF pie((width() - side) / 2.0, y, side, side);
    double total = 0.0;
    // Negative values count as 0 here and in the spans, so the slices still add up to a full
    // circle.
    for (double v : m_values)
        total += std::max(v, 0.0);
    painter.setPen(QPen(Qt::gray, 1));
    if (total <= 0.0) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pie);
    } else {
        // Angles are in sixteenths of a degree: drawing starts at twelve o'clock, and negative
        // spans run clockwise. Values 25 and 75 give spans of -1440 and -4320. The start is kept
        // as a double so that rounding does not add up from slice to slice.
        double start = 90.0 * 16;
        for (int i = 0; i < m_values.size(); ++i) {
            const double span = -std::max(m_values[i], 0.0) / total * 360.0 * 16;
            painter.setBrush(kSlices[i % std::size(kSlices)]);
            if (span != 0.0)
                painter.drawPie(pie, int(start), int(span));
            start += span;
        }
    }
    int ly = int(pie.bottom()) + 8;
    // The legend stops at 12 entries, as its reserved height does; later slices are drawn without
    // one. Colours repeat after ten.
    for (int i = 0; i < m_labels.size() && i < 12; ++i) {
        painter.setBrush(kSlices[i % std::size(kSlices)]);
        painter.drawRect(QRect(10, ly + 2, fm.height() - 4, fm.height() - 4));
        painter.drawText(QRect(10 + fm.height(), ly, width() - 20, fm.height()), Qt::AlignLeft, m_labels[i]);
        ly += fm.height() + 2;
    }
}
