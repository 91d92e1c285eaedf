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

namespace {
CDlgMouseOpe* g_panel = nullptr;
} // namespace

CDlgMouseOpe::CDlgMouseOpe(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_strHelp(Revo3DText(Revo3DStr::MouseOpeHelp))
    , m_editHelp(new QPlainTextEdit(this))
    , m_btnCancel(new CColorButton(tr("Close"), this))
{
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
    // The whole panel is its caption: a drag anywhere moves it.
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CDlgMouseOpe::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom);
    QDialog::mouseMoveEvent(event);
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
    g_panel->show();
    PlaceMouseOpePanel(g_panel);
    if (parent)
        parent->activateWindow();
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
    // The parent's client area in screen coordinates: its top-right corner takes the panel's.
    const QPoint topRight = parent->mapToGlobal(QPoint(parent->width(), 0));
    panel->move(topRight.x() - panel->frameGeometry().width(), topRight.y());
}
