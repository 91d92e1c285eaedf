#include "ui/CDlgMouseOpe.h"

#include "ui/C3DModelView2.h"
#include "ui/CRevo3DModelFrame.h"

#include "ui/CColorButton.h"
#include "shell/Revo3DStringIds.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
CDlgMouseOpe* g_panel = nullptr;

/// Where the panel may lie in its window: over the 3D view, leaving the window's tool bar and
/// tree free; the whole window for another parent.
QRect PanelArea(const QWidget* parent)
{
    if (const auto* frame = dynamic_cast<const CRevo3DModelFrame*>(parent))
        if (const QWidget* view = frame->Get3DView())
            return QRect(view->mapTo(parent, QPoint(0, 0)), view->size());
    return parent->rect();
}
} // namespace

CDlgMouseOpe::CDlgMouseOpe(QWidget* parent)
    : QDialog(parent)
    , m_strHelp(Revo3DText(Revo3DStr::MouseOpeHelp))
    , m_editHelp(new QPlainTextEdit(this))
    , m_btnCancel(new CColorButton(tr("Close"), this))
{
    // A child of the 3D window, not a window of its own: a floating tool window stayed above
    // every other window of the program and hid what lay under it.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("MouseOpePanel"));
    setWindowTitle(Revo3DText(Revo3DStr::MouseOpeTitle));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    const int ids[2] = {Revo3DStr::MouseOpeCentre, Revo3DStr::MouseOpeWalk};
    for (int mode = 0; mode < 2; ++mode) {
        m_radios[mode] = new QRadioButton(Revo3DText(ids[mode]), this);
        group->addButton(m_radios[mode], mode);
        layout->addWidget(m_radios[mode]);
    }
    m_radios[kCentreMode]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &CDlgMouseOpe::OnMode);
    m_editHelp->setReadOnly(true);
    m_editHelp->setPlainText(m_strHelp);
    m_editHelp->setMaximumHeight(90);
    layout->addWidget(m_editHelp);
    m_btnCancel->SetColors(QColor(255, 255, 255), QColor(204, 0, 0));
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgMouseOpe::reject);
    layout->addWidget(m_btnCancel);
    setFixedWidth(240);
}

QRadioButton* CDlgMouseOpe::GetModeButton(int mode) const
{
    return mode == kCentreMode || mode == kWalkMode ? m_radios[mode] : nullptr;
}

void CDlgMouseOpe::OnMode(int mode)
{
    m_nMode = mode;
    if (CRevo3DModelFrame* frame = CRevo3DModelFrame::GetOpenFrame())
        frame->Get3DView()->SetMouseMode(mode);
    if (parentWidget())
        parentWidget()->activateWindow();
}

void CDlgMouseOpe::mousePressEvent(QMouseEvent* event)
{
    // The whole panel is its caption: a drag anywhere moves it, within its window.
    m_dragFrom = event->position().toPoint();
    QDialog::mousePressEvent(event);
}

void CDlgMouseOpe::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        QPoint to = mapToParent(event->position().toPoint()) - m_dragFrom;
        if (const QWidget* parent = parentWidget()) {
            const QRect area = PanelArea(parent);
            to.setX(std::clamp(to.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
            to.setY(std::clamp(to.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
        }
        move(to);
    }
    QDialog::mouseMoveEvent(event);
}

bool CDlgMouseOpe::eventFilter(QObject* watched, QEvent* event)
{
    // The panel keeps its corner when its window or the view in it changes size.
    if (event->type() == QEvent::Resize && watched != this)
        PlaceMouseOpePanel(this);
    return QDialog::eventFilter(watched, event);
}

void CDlgMouseOpe::reject()
{
    CloseMouseOpePanel();
}

CDlgMouseOpe* OpenMouseOpePanel(QWidget* parent)
{
    if (g_panel)
        return nullptr;
    g_panel = new CDlgMouseOpe(parent);
    QObject::connect(g_panel, &QObject::destroyed, [] { g_panel = nullptr; });
    g_panel->adjustSize();
    PlaceMouseOpePanel(g_panel);
    g_panel->show();
    g_panel->raise();
    if (parent)
        parent->installEventFilter(g_panel);
    if (auto* frame = dynamic_cast<CRevo3DModelFrame*>(parent); frame && frame->Get3DView())
        frame->Get3DView()->installEventFilter(g_panel);
    return g_panel;
}

CDlgMouseOpe* GetMouseOpePanel()
{
    return g_panel;
}

void CloseMouseOpePanel()
{
    CDlgMouseOpe* panel = g_panel;
    if (!panel)
        return;
    g_panel = nullptr;
    panel->hide();
    panel->deleteLater();
}

void PlaceMouseOpePanel(CDlgMouseOpe* panel)
{
    QWidget* parent = panel ? panel->parentWidget() : nullptr;
    if (!parent)
        return;
    // The 3D view's top-right corner takes the panel's.
    const QRect area = PanelArea(parent);
    panel->move(std::max(area.left(), area.right() + 1 - panel->width()), area.top());
}
