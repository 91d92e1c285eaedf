/*
 * Paints a push button by hand from its own colour members. The constructors fill those members
 * from the palette, the setters replace some of them and call update(), and paintEvent reads them
 * at the next repaint. Painting runs from back to front: face, frame, caption, focus rectangle, so
 * each step may cover the one before it.
 */
#include "framework/ui/CColorButton.h"

#include <QPainter>
#include <QStyleOptionButton>

CColorButton::CColorButton(QWidget* parent)
    : QPushButton(parent)
{
    InitColors();
}

CColorButton::CColorButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    InitColors();
}

void CColorButton::InitColors()
{
    // The system colours of the 3D frame, taken once as the original did.
    const QPalette p = palette();
    // A palette change after construction does not reach these members. Naming the Active group
    // gives the same colours even if the button is created disabled or in an inactive window.
    m_caption = p.color(QPalette::Active, QPalette::ButtonText);
    m_face = p.color(QPalette::Active, QPalette::Button);
    // SetColors leaves this one alone, so a disabled button shows the palette's face and not the
    // caller's.
    m_disabledFace = p.color(QPalette::Active, QPalette::Button);
    m_light = p.color(QPalette::Active, QPalette::Midlight);
    m_highlight = p.color(QPalette::Active, QPalette::Light);
    m_shadow = p.color(QPalette::Active, QPalette::Mid);
    m_darkShadow = p.color(QPalette::Active, QPalette::Shadow);
}

void CColorButton::SetColors(const QColor& caption, const QColor& face)
{
    m_caption = caption;
    m_face = face;
    update();
}

void CColorButton::SetMultiLine(bool multiLine)
{
    m_bMultiLine = multiLine;
    update();
}

void CColorButton::SetCaptionAlignment(Align horizontal, VAlign vertical)
{
    m_align = horizontal;
    m_vAlign = vertical;
    update();
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    const bool enabled = isEnabled();
    const bool pressed = isDown();
    // A default button gets the black outline even without the focus; the dotted rectangle at the
    // end needs the real focus.
    const bool focused = hasFocus() || isDefault();

    p.fillRect(item, enabled ? m_face : m_disabledFace);

    // Frames are drawn as the classic one-pixel outlines.
    auto line = [&p](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(x1, y1, x2, y2);
    };
    auto outline = [&p](const QColor& c, const QRect& r) {
        p.setPen(c);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so an 80 pixel
        // wide area is passed as 79 to keep the right edge at x = 79.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    QRect frame = item;
    if (pressed) {
        outline(m_darkShadow, frame);
        outline(m_shadow, frame.adjusted(1, 1, -1, -1));
    } else {
        if (focused) {
            outline(Qt::black, frame);
            frame.adjust(1, 1, -1, -1);
        }
        const int l = frame.left(), t = frame.top(), r = frame.right(), b = frame.bottom();
        line(m_highlight, l, t, r, t);
        line(m_highlight, l, t, l, b);
        // The dark lines come after the light ones, so the shared corners at bottom left and top
        // right end up dark.
        line(m_darkShadow, l, b, r, b);
        line(m_darkShadow, r, t, r, b);
        line(m_light, l + 1, t + 1, r - 1, t + 1);
        line(m_light, l + 1, t + 1, l + 1, b - 1);
        line(m_shadow, l + 1, b - 1, r - 1, b - 1);
        line(m_shadow, r - 1, t + 1, r - 1, b - 1);
    }

    const QString caption = text();
    const QStringList lines = m_bMultiLine ? caption.split(u'\n') : QStringList{caption};
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();
    // With bottom() = 29 and two lines of 10 pixels, bottom alignment gives 29 - 2 - 20 = 7 and
    // centring gives (29 - 20) / 2 - 1 = 3.
    int top = 0;
    if (m_vAlign == kVAlignTop)
        top = item.top() + 2;
    else if (m_vAlign == kVAlignBottom)
        top = item.bottom() - 2 - lineHeight * int(lines.size());
    else
        top = (item.bottom() - lineHeight * int(lines.size()) - item.top()) / 2 - 1;
    Qt::Alignment h = Qt::AlignHCenter;
    if (m_align == kAlignLeft)
        h = Qt::AlignLeft;
    else if (m_align == kAlignRight)
        h = Qt::AlignRight;

    auto drawCaption = [&](const QColor& color, int dx, int dy) {
        p.setPen(color);
        // The default alignment of a single line leaves the centring to Qt; `top` and the vertical
        // setting play no part here.
        if (m_align == kAlignNone && !m_bMultiLine) {
            p.drawText(item.adjusted(3, 0, -3, 0).translated(dx, dy), Qt::AlignCenter | Qt::TextSingleLine, caption);
            return;
        }
        int y = top;
        for (const QString& one : lines) {
            const QRect r(item.left() + 3 + dx, y + dy, item.width() - 6, lineHeight);
            p.drawText(r, h | Qt::AlignTop | Qt::TextSingleLine, one);
            y += lineHeight;
        }
    };
    if (!enabled) {
        // Embossed: white first, then grey one pixel up and left.
        drawCaption(Qt::white, 0, 0);
        drawCaption(QColor(0x80, 0x80, 0x80), -1, -1);
    } else if (pressed) {
        drawCaption(m_caption, 0, 0);
    } else {
        // The raised caption sits one pixel up and left of the pressed one, so the text appears to
        // move with the press.
        drawCaption(m_caption, -1, -1);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Four pixels clear the black outline and the two-pixel bevel.
        option.rect = item.adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}
