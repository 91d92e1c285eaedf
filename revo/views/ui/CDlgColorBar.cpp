/*
 * Shows the colour scale of a result beside its limits and lets the user change them. SetValues
 * fills the scale, ShowScale writes it into the list and fields, and Apply hands new limits to the
 * scale and then asks a registered callback to redraw the viewer. The free functions at the end
 * keep at most one such window through a shared pointer: they open it, move it to another owner,
 * find it and close it.
 */
#include "views/ui/CDlgColorBar.h"
#include "views/ui/CListCtrlStyled.h"
#include "framework/CZoModalLoop.h"

#include "views/RevoViewsStringIds.h"
#include "views/ui/CViewClipboard.h"

#include "framework/ui/CWindowTitleFit.h"
#include "model/IRevoUserInteraction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when Qt deletes the window, for example after its close box, so the
// functions below can test it at any time.
QPointer<CDlgColorBar> g_colorBar;
// Shared by the whole program and kept apart from the window, so it survives closing and reopening
// the bar. It gets the bar's result and returns false when no viewer took the new scale.
CDlgColorBar::ViewerRefresher g_refresher;

constexpr int kRowHeight = 20;

} // namespace

void CDlgColorBar::SetViewerRefresher(ViewerRefresher refresher)
{
    g_refresher = std::move(refresher);
}

CDlgColorBar::CDlgColorBar(QWidget* parent)
    : QDialog(parent), m_list(new CListCtrlStyled(this)), m_fixed(new QCheckBox(tr("Fixed range"), this)),
      m_max(new QLineEdit(this)), m_min(new QLineEdit(this)), m_exp(new QLineEdit(this)),
      m_copy(new QPushButton(tr("Copy"), this))
{
    setObjectName(QStringLiteral("ColorBar"));
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The limits centred beside their colours: the styled list paints each cell's colour.
    m_list->InsertColumn(0, QString(), Qt::AlignCenter, 70);
    m_list->InsertColumn(1, QString(), Qt::AlignCenter, 30);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list never keeps a selection.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFixedWidth(104);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bars off, a row below the edge would be hard to reach, so the list is kept
    // tall enough for one row more than there are bins, plus 4 pixels.
    m_list->setMinimumHeight(kRowHeight * (CColorBarScale::kBins + 1) + 4);
    m_exp->setReadOnly(true);

    auto* fields = new QFormLayout;
    fields->addRow(tr("Maximum"), m_max);
    fields->addRow(tr("Minimum"), m_min);
    fields->addRow(QString(), m_exp);
    fields->addRow(m_fixed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Apply"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgColorBar::accept);
    connect(m_copy, &QPushButton::clicked, this, &CDlgColorBar::CopyBitmap);
    // Takes effect at once, without Apply: the next SetValues already follows the new state.
    connect(m_fixed, &QCheckBox::toggled, this, [this](bool on) { m_scale.SetFixedRange(on); });
    auto* side = new QVBoxLayout;
    side->addLayout(fields);
    side->addWidget(m_copy);
    side->addStretch();
    side->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(side);
    setWindowTitle(RevoViewsFormat(RevoViewsStr::ColorBarCaption, {CColorBarScale::ModeUnit(0)}));
    // A narrow scale list: the caption (with its unit) decides the width.
    CWindowTitleFit::Keep(*this);
}

CDlgColorBar::~CDlgColorBar() = default;

// With a fixed range the scale still receives the values, but the list and fields are not
// rewritten, so limits that the user is typing stay in place. Otherwise the new scale is shown at
// once.
void CDlgColorBar::SetValues(int mode, CMElement* result, const std::vector<double>& values)
{
    setWindowTitle(RevoViewsFormat(RevoViewsStr::ColorBarCaption, {CColorBarScale::ModeUnit(mode)}));
    m_result.Reset(result);
    // Judged while the result is certainly there: the bar outlives the viewer that filled it.
    m_resultLocked = !CViewClipboard::IsCopyAllowed({result});
    if (m_scale.IsFixedRange()) {
        m_scale.SetValues(mode, values);
        return;
    }
    m_scale.SetValues(mode, values);
    ShowScale();
}

QTableWidget* CDlgColorBar::GetList() const
{
    return m_list;
}

void CDlgColorBar::ShowScale()
{
    m_max->setText(m_scale.GetMaxText());
    m_min->setText(m_scale.GetMinText());
    m_exp->setText(m_scale.GetExponentText());
    const auto& rows = m_scale.GetRows();
    // The rows are built anew each time, since a new scale may have a different number of them.
    m_list->DeleteAllItems();
    for (int r = 0; r < int(rows.size()); ++r) {
        m_list->InsertItem(r, rows[size_t(r)].text);
        // A negative bin marks a row that has a text but no colour of its own; its second cell is
        // left unpainted.
        if (rows[size_t(r)].bin >= 0) {
            m_list->SetCellBkColor(r, 1, QColor::fromRgb(CColorBarScale::BinRgb(rows[size_t(r)].bin)), false);
            m_list->SetCellStyle(r, 1, iLS_item::kBkColor, false);
        }
    }
    m_list->viewport()->update();
}

// Does not call the base class, so Apply leaves the window open for further changes. A refused
// limit shows a message, selects the text of the field concerned and returns before the list or
// the viewer is redrawn.
void CDlgColorBar::accept()
{
    using E = CColorBarScale::ELimits;
    const E result = m_scale.ApplyLimits(m_max->text(), m_min->text());
    const auto refuse = [](int message, QLineEdit* field) {
        CViewClipboard::Message(RevoViewsText(message), IRevoUserInteraction::kIconWarning);
        field->setFocus();
        field->selectAll();
    };
    switch (result) {
    case E::MaxNotNumber: return refuse(RevoViewsStr::MsgLimitNotNumber, m_max);
    case E::MinNotNumber: return refuse(RevoViewsStr::MsgLimitNotNumber, m_min);
    case E::MaxNotAbove: return refuse(RevoViewsStr::MsgLimitOrder, m_max);
    case E::Applied: break;
    }
    ShowScale();
    // A callback that was never set and one that finds no viewer lead to the same message. The
    // list already shows the new limits by then.
    if (!g_refresher || !g_refresher(m_result.Get()))
        CViewClipboard::Message(RevoViewsText(RevoViewsStr::MsgNoLinkedViewer), IRevoUserInteraction::kIconWarning);
}

bool CDlgColorBar::CopyBitmap()
{
    // Uses the answer stored by SetValues and does not ask the result again, as it may be gone by
    // now.
    if (m_resultLocked)
        return CViewClipboard::RefuseLockedCopy();
    return CViewClipboard::CopyWindowBitmapWithMessage(m_list);
}

// Returns null when a bar already exists; a caller that wants that one must use GetColorBarDialog.
CDlgColorBar* OpenColorBarDialog(QWidget* parent)
{
    if (g_colorBar)
        return nullptr;
    g_colorBar = new CDlgColorBar(parent);
    g_colorBar->setAttribute(Qt::WA_DeleteOnClose);
    // A tool window of its own: closing it (Escape, close box) ends it.
    g_colorBar->setWindowFlag(Qt::Tool);
    g_colorBar->setModal(false);
    // A bar that was merely hidden would keep g_colorBar set and make each later open return null.
    // Closing it deletes it through WA_DeleteOnClose.
    QObject::connect(g_colorBar.data(), &QDialog::rejected, g_colorBar.data(), &QWidget::close);
    // A window shown before its owner would be transient for no mapped window: it would open
    // behind the main window. A viewer that is not up yet shows it as it comes up.
    if (!parent || parent->isVisible())
        g_colorBar->show();
    return g_colorBar;
}

void MoveColorBarDialog(QWidget* owner, bool show)
{
    CDlgColorBar* bar = g_colorBar;
    if (!bar || bar->parentWidget() == owner)
        return;
    // Place and visibility are read before setParent, which hides the window. The flags are passed
    // along because setParent without them would make the bar a plain child inside its owner.
    const QRect place = bar->geometry();
    const bool shown = bar->isVisible();
    // A new parent hides the window: it comes back at its place.
    bar->setParent(owner, bar->windowFlags());
    bar->setGeometry(place);
    // An owner that is not up shows it as it comes up.
    if (shown && show && (!owner || owner->isVisible()))
        bar->show();
}

CDlgColorBar* GetColorBarDialog()
{
    return g_colorBar;
}

void CloseColorBarDialog()
{
    if (g_colorBar) {
        CDlgColorBar* bar = g_colorBar;
        // Cleared before the disposal, so that GetColorBarDialog no longer returns a window on its
        // way out and a new bar can be opened straight away.
        g_colorBar = nullptr;
        CZoModalLoop::Dispose(bar);
    }
}
