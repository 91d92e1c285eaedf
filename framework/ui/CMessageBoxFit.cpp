#include "framework/ui/CMessageBoxFit.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

int CMessageBoxFit::MaxTextHeight(int availableHeight)
{
    // Title bar, icon row, button row and margins take well under a third of any screen.
    return std::max(120, availableHeight * 2 / 3);
}

bool CMessageBoxFit::Fit(QMessageBox& box, QRect available)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || label->parentWidget() != &box || !box.layout())
        return false; // no text of its own, or already fitted
    if (available.isEmpty()) {
        const QScreen* screen = box.screen();
        if (!screen)
            return false;
        available = screen->availableGeometry();
    }
    const int width = std::min(kTextWidth, std::max(200, available.width() / 2));
    const int maxHeight = MaxTextHeight(available.height());
    label->ensurePolished();
    const bool wrapped = label->wordWrap();
    label->setWordWrap(true);
    const int needed = label->heightForWidth(width);
    if (needed <= maxHeight) {
        label->setWordWrap(wrapped);
        return false;
    }
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("MessageTextScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    delete box.layout()->replaceWidget(label, scroll);
    scroll->setWidget(label);
    // The box sizes itself to its layout's minimum when it shows: the area's fixed size is it.
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    scroll->setFixedSize(width + bar, maxHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    return true;
}
