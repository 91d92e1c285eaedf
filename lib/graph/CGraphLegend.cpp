/*
 * Shows chart series as a scrolling list of names with painted swatches and reports which series
 * was pressed. SetEntries rebuilds the rows and stores each series index in its item, where both
 * the press signal and GetEntrySeries read it back. The width hint follows the longest name, so
 * each rebuild also asks the layout to measure again.
 */
#include "graph/CGraphLegend.h"

#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kSwatchWidth = 24;
constexpr int kSwatchHeight = 12;
constexpr int kSeriesRole = Qt::UserRole + 1;

QIcon Swatch(const QColor& color, bool line)
{
    QPixmap pixmap(kSwatchWidth, kSwatchHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (line) {
        painter.setPen(QPen(color, 3.0));
        painter.drawLine(QPointF(1.0, kSwatchHeight / 2.0), QPointF(kSwatchWidth - 1.0, kSwatchHeight / 2.0));
    } else {
        painter.fillRect(pixmap.rect(), color);
        painter.setPen(color.darker(120));
        painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    // Painting must finish before the icon takes its copy of the pixmap.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

CGraphLegend::CGraphLegend(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("GraphLegend"));
    setIconSize(QSize(kSwatchWidth, kSwatchHeight));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideMiddle);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The legend sits on the chart's white, not on a list's base colour.
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    // A press is reported even though selection is off; the row's stored series index is sent, not
    // its row number.
    connect(this, &QListWidget::itemPressed, this,
            [this](QListWidgetItem* item) { emit EntryClicked(item->data(kSeriesRole).toInt()); });
}

void CGraphLegend::SetEntries(const std::vector<Entry>& entries)
{
    clear();
    for (const Entry& e : entries) {
        // Constructing the item with this list as parent appends it and gives the list ownership,
        // so clear() deletes it on the next call.
        auto* item = new QListWidgetItem(Swatch(e.color, e.line), e.name, this);
        item->setData(kSeriesRole, e.series);
        item->setToolTip(e.name);
    }
    updateGeometry();
}

QString CGraphLegend::GetEntryName(int entry) const
{
    const QListWidgetItem* it = item(entry);
    return it ? it->text() : QString();
}

QColor CGraphLegend::GetEntrySwatchColor(int entry) const
{
    const QListWidgetItem* it = item(entry);
    if (!it)
        return QColor();
    // The centre pixel, (12, 6) in a 24 by 12 image, lies on the line and inside the box, away
    // from its darker border.
    const QImage image = it->icon().pixmap(iconSize()).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

int CGraphLegend::GetEntrySeries(int entry) const
{
    const QListWidgetItem* it = item(entry);
    // An entry out of range gives -1, the same as an entry whose series was never set.
    return it ? it->data(kSeriesRole).toInt() : -1;
}

QSize CGraphLegend::sizeHint() const
{
    int text = 0;
    for (int i = 0; i < count(); ++i)
        text = std::max(text, fontMetrics().horizontalAdvance(item(i)->text()));
    // Swatch, the gaps around it and the text, the frame and room for the scroll bar.
    const int width = iconSize().width() + 4 * fontMetrics().averageCharWidth() + text + 2 * frameWidth()
                      + verticalScrollBar()->sizeHint().width();
    return QSize(width, QListWidget::sizeHint().height());
}

QSize CGraphLegend::minimumSizeHint() const
{
    // Three text lines suffice as minimum height because the remaining rows scroll.
    return QSize(sizeHint().width(), fontMetrics().lineSpacing() * 3);
}
