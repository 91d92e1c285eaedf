/*
 * Shows a one-line tip near an anchor point and hides it on input. SetTip stores the anchor, the
 * hot rectangle around it and the text; ShowTip sizes and places the window from them, so it comes
 * after SetTip. Mouse moves go through HandleMouseMove, while key presses come from an
 * application-wide filter that only the tip in s_current installs.
 */
#include "framework/ui/CZoDataTipCtrl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// The first tip made reacts to keys of the whole program, as a thread keyboard hook would.
CZoDataTipCtrl* s_current = nullptr;
} // namespace

CZoDataTipCtrl::CZoDataTipCtrl()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    // Later tips get no key filter, and none takes over when this one is destroyed; the next tip
    // constructed after that does.
    if (!s_current) {
        s_current = this;
        if (qApp)
            qApp->installEventFilter(this);
    }
}

CZoDataTipCtrl::~CZoDataTipCtrl()
{
    if (s_current == this) {
        // The application object may be gone before the tip, so it is tested first.
        if (qApp)
            qApp->removeEventFilter(this);
        s_current = nullptr;
    }
    if (m_bCaptured)
        releaseMouse();
}

CZoDataTipCtrl* CZoDataTipCtrl::Current()
{
    return s_current;
}

bool CZoDataTipCtrl::Create(QWidget* owner)
{
    if (!owner)
        return false;
    m_pOwner = owner;
    setGeometry(0, 0, 10, 10);
    return true;
}

void CZoDataTipCtrl::SetOffset(int x, int y)
{
    m_offset = QPoint(x, y);
}

void CZoDataTipCtrl::SetUseCapture(bool capture)
{
    // Takes effect at the next show; a grab already held is still released on hiding, since
    // m_bCaptured records it.
    m_bCapture = capture;
}

void CZoDataTipCtrl::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CZoDataTipCtrl::SetTip(int x, int y, const QString& text)
{
    // A point outside the owner, or no owner at all, leaves the former anchor and hot rectangle in
    // place.
    if (m_pOwner && m_pOwner->rect().contains(x, y)) {
        m_anchor = m_pOwner->mapToGlobal(QPoint(x, y));
        // Both corners belong to the rectangle: anchor (100, 100) with margin 2 covers 98 to 102
        // each way.
        m_hotRect = QRect(m_anchor - QPoint(m_nMargin, m_nMargin), m_anchor + QPoint(m_nMargin, m_nMargin));
    }
    SetText(text);
}

void CZoDataTipCtrl::ShowTip(int showFlag)
{
    if (showFlag == 1) {
        // The grab brings in mouse moves from outside the tip, which tell that the pointer has
        // left. m_bCaptured keeps a repeated show from grabbing twice.
        if (m_bCapture && !m_bCaptured) {
            grabMouse();
            m_bCaptured = true;
        }
        const QFontMetrics fm(m_font);
        // The empty rectangle only fixes the top left corner; the text gives the size. Padding is
        // 4 pixels at the sides and 2 above and below by default, then the offset moves the whole
        // box.
        QRect r = fm.boundingRect(QRect(m_anchor, QSize(0, 0)), Qt::AlignLeft | Qt::AlignTop, m_text);
        r.adjust(-2 * m_nMargin, -m_nMargin, 2 * m_nMargin, m_nMargin);
        r.translate(m_offset);
        setGeometry(r);
        show();
        raise();
    } else {
        hide();
        if (m_bCaptured) {
            releaseMouse();
            m_bCaptured = false;
        }
    }
}

bool CZoDataTipCtrl::HandleMouseMove(const QPoint& globalPos)
{
    if (!isVisible() || m_hotRect.contains(globalPos))
        return false;
    ShowTip(0);
    return true;
}

void CZoDataTipCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    const int textWidth = fm.horizontalAdvance(m_text);
    // drawText takes the baseline, so the ascent is added to the top padding.
    p.drawText(width() / 2 - textWidth / 2, m_nMargin / 2 + fm.ascent(), m_text);
}

void CZoDataTipCtrl::mousePressEvent(QMouseEvent*)
{
    ShowTip(0);
}

void CZoDataTipCtrl::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouseMove(event->globalPosition().toPoint());
}

bool CZoDataTipCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // The key is not consumed: it hides the tip and still reaches its receiver.
    if (event->type() == QEvent::KeyPress && isVisible())
        ShowTip(0);
    return QWidget::eventFilter(watched, event);
}
