/*
 * Keeps a colour with each item and paints with it in two places: Delegate draws the rows of the
 * open list, paintEvent the closed field. Both fill a selected item with its colour and ask
 * ItemTextColor for the text, so the rules for selected, disabled and colourless items live in
 * that one function.
 */
#include "shell/ui/CColorComboBox.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {
// This is one past Qt::UserRole, the role currentData() reads by default, so the colour must be
// fetched with this role or GetItemColor.
constexpr int kColorRole = Qt::UserRole + 1;
} // namespace

// Paints each item in its own colour: the colour fills a selected item, the inverse colour is
// its text.
class CColorComboBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CColorComboBox* combo)
        : QStyledItemDelegate(combo)
        , m_pCombo(combo)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() < 0)
            return;
        const QRgb color = QRgb(index.data(kColorRole).toUInt()) & 0xFFFFFF;
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = m_pCombo->isEnabled();
        // The view uses the same painter for other rows, so the pen set here must not outlast this
        // one.
        painter->save();
        if (selected)
            painter->fillRect(option.rect, color ? QColor::fromRgb(color) : option.palette.color(QPalette::Highlight));
        else
            painter->fillRect(option.rect, option.palette.color(QPalette::Base));
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = option.palette;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        }
        painter->setPen(ItemTextColor(color, selected, enabled, option.palette));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine
                              | Qt::TextExpandTabs, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height follows the check-box indicator but never falls below a line of text: an
        // indicator of 13 gives 15, which a font 17 high raises to 17.
        size.setHeight(QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight) + 2);
        return size.expandedTo(QSize(0, option.fontMetrics.height()));
    }

private:
    CColorComboBox* m_pCombo;
};

CColorComboBox::CColorComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The combo box is the delegate's parent and deletes it.
    setItemDelegate(new Delegate(this));
}

int CColorComboBox::AddString(const QString& text)
{
    addItem(text);
    setItemData(count() - 1, 0u, kColorRole);
    return count() - 1;
}

void CColorComboBox::SetItemColor(int index, QRgb color)
{
    if (index < 0 || index >= count())
        return;
    setItemData(index, uint(color & 0xFFFFFF), kColorRole);
    repaint();
}

void CColorComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text is taken out of the option and drawn last, in the item's own colour. With no
    // current item only the frame and arrow are painted.
    const QString text = option.currentText;
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QRgb color = GetItemColor(currentIndex());
    // The closed field has no selected state of its own; keyboard focus stands in for it.
    const bool selected = hasFocus();
    if (selected)
        painter.fillRect(field, color ? QColor::fromRgb(color) : palette().color(QPalette::Highlight));
    painter.setPen(ItemTextColor(color, selected, isEnabled(), palette()));
    painter.drawText(field.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

QRgb CColorComboBox::GetItemColor(int index) const
{
    // An index outside the list gives an invalid variant, which reads as 0, no colour.
    return QRgb(itemData(index, kColorRole).toUInt()) & 0xFFFFFF;
}

QColor CColorComboBox::InverseColor(QRgb color)
{
    return QColor(255 - qRed(color), 255 - qGreen(color), 255 - qBlue(color));
}

QColor CColorComboBox::ItemTextColor(QRgb color, bool selected, bool enabled, const QPalette& palette)
{
    // Dropping the alpha byte makes opaque black, 0xFF000000, equal to 0, so black counts as no
    // colour and takes the palette's.
    color &= 0xFFFFFF;
    if (color == 0) {
        if (selected)
            return palette.color(QPalette::HighlightedText);
        return enabled ? palette.color(QPalette::Text) : palette.color(QPalette::Disabled, QPalette::Text);
    }
    // Selection is tested before the enabled state, so a selected coloured item keeps its inverse
    // text even when disabled. Red, 0xFF0000, gives cyan text when selected, red when not, and the
    // palette's grey-out colour when disabled and not selected.
    if (selected)
        return InverseColor(color);
    return enabled ? QColor::fromRgb(color) : palette.color(QPalette::Disabled, QPalette::Text);
}
