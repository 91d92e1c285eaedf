/*
 * Lets the style paint only the button's bevel, then draws the icon, caption and focus frame
 * itself. The setters store their values and schedule a repaint; painting takes its positions from
 * IconRect and CaptionRect, which compute them afresh from the current size, text and font.
 */
#include "framework/ui/CSXButton.h"

#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionButton>

CSXButton::CSXButton(QWidget* parent)
    : QPushButton(parent)
{
}

CSXButton::CSXButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

bool CSXButton::SetIcon(const QString& iconResource, int width, int height)
{
    if (iconResource.isEmpty() || !QFileInfo::exists(iconResource) || width <= 0 || height <= 0)
        return false;
    QIcon icon(iconResource);
    // A file can exist and still not decode as an image. The members change only after both
    // checks, so a failure leaves the old icon and its size together.
    if (icon.isNull() || icon.pixmap(width, height).isNull())
        return false;
    m_icon = icon;
    m_nIconWidth = width;
    m_nIconHeight = height;
    update();
    return true;
}

int CSXButton::SetImageTextGap(int gap)
{
    const int old = m_nImageTextGap;
    m_nImageTextGap = gap;
    update();
    return old;
}

int CSXButton::SetImageMargin(int margin)
{
    const int old = m_nIconMargin;
    m_nIconMargin = margin;
    update();
    return old;
}

QRect CSXButton::IconRect() const
{
    if (m_icon.isNull())
        return QRect();
    const int x = text().isEmpty() ? (width() - m_nIconWidth) / 2 : m_nIconMargin;
    return QRect(x, (height() - m_nIconHeight) / 2, m_nIconWidth, m_nIconHeight);
}

QRect CSXButton::CaptionRect() const
{
    const QFontMetrics fm(font());
    // The mnemonic marker '&' is not drawn as a character, so it must not count in the width.
    const int textWidth = fm.horizontalAdvance(QString(text()).remove(u'&'));
    const int textHeight = fm.height();
    int left = (width() - textWidth) / 2;
    if (!m_icon.isNull()) {
        // With width 120, margin 4, icon 16, gap 8 and text 40, room is 52 and the caption starts
        // at 28 + 26 = 54. Text too wide gives room 0: it starts right after the gap.
        const int room = std::max(0, width() - m_nIconMargin - m_nIconWidth - m_nImageTextGap - textWidth);
        left = m_nIconMargin + m_nIconWidth + m_nImageTextGap + room / 2;
    }
    return QRect(left, (height() - textHeight) / 2 - 1, textWidth, textHeight);
}

void CSXButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);

    // Icon and caption move one pixel right and down together while the button is pressed.
    const int shift = isDown() ? 1 : 0;
    if (!m_icon.isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        m_icon.paint(&p, IconRect().translated(shift, shift), Qt::AlignCenter, mode);
    }
    if (!text().isEmpty()) {
        style()->drawItemText(&p, CaptionRect().translated(shift, shift), Qt::AlignLeft | Qt::TextShowMnemonic,
                              palette(), isEnabled(), text(), QPalette::ButtonText);
    }
    if (hasFocus() && isEnabled()) {
        // The inset shrinks on small buttons so the frame keeps a positive size: a height of 8
        // gives 2 instead of 3.
        const int inset = std::min(3, std::min(width(), height()) / 4);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(inset, inset, -inset, -inset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
