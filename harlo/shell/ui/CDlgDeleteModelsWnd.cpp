/*
 * Keeps at most one modeless window for deleting models, found through the static pointer in
 * Open(). Ticks live in the table and reach the rules when ReadTicks copies them, which happens
 * just before a refill and just before a deletion. A finished deletion, Cancel and the loss of the
 * project all end in CloseDeleteModelsDialog, which forgets the window at once and leaves its
 * destruction to the event loop.
 */
#include "ui/CDlgDeleteModelsWnd.h"
#include "framework/CZoModalLoop.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPointer<CDlgDeleteModelsWnd>& Open()
{
    static QPointer<CDlgDeleteModelsWnd> open;
    return open;
}

} // namespace

CDlgDeleteModelsWnd* CDlgDeleteModelsWnd::Instance()
{
    return Open().data();
}

CDlgDeleteModelsWnd* CDlgDeleteModelsWnd::ShowDeleteModelsDialog(CHarloProject* project, AfterDelete after, QWidget* parent)
{
    // When a window is already open, the arguments of this call go unused and those of the first
    // call stay in force.
    if (!Open()) {
        Open() = new CDlgDeleteModelsWnd(project, std::move(after), parent);
        Open()->setAttribute(Qt::WA_DeleteOnClose);
    }
    Open()->show();
    Open()->raise();
    return Open().data();
}

void CDlgDeleteModelsWnd::RefillDeleteModelsDialog()
{
    if (CDlgDeleteModelsWnd* open = Open().data()) {
        // The order matters: the ticks in the table are copied to the rules first, because Fill
        // overwrites the table from the refilled rows.
        open->ReadTicks();
        open->m_rules.Refill();
        open->Fill();
    }
}

void CDlgDeleteModelsWnd::CloseDeleteModelsDialog()
{
    if (CDlgDeleteModelsWnd* open = Open().data()) {
        // Cleared before the deferred deletion, so that a ShowDeleteModelsDialog call in between
        // makes a new window instead of raising the dying one.
        Open().clear();
        open->hide();
        open->deleteLater();
    }
}

CDlgDeleteModelsWnd::CDlgDeleteModelsWnd(CHarloProject* project, AfterDelete after, QWidget* parent)
    : QDialog(parent), m_rules(project), m_after(std::move(after))
{
    // The project going by any path closes the window from the event loop, never mid-deletion.
    const QPointer<CDlgDeleteModelsWnd> self(this);
    m_rules.SetProjectGone([self] {
        if (!self)
            return;
        CZoModalLoop::Post(self.data(), [self] {
            // By the time this runs the window may have been closed and a new one opened in its
            // place; the comparison keeps that one open.
            if (self && Open() == self)
                CloseDeleteModelsDialog();
        });
    });
    setObjectName(QStringLiteral("Dlg5373"));
    setWindowTitle(QStringLiteral("Delete Models"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(QStringLiteral("List1365"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("ID#"), QStringLiteral("Models")});
    m_list->setColumnWidth(0, 50);
    m_list->setColumnWidth(1, 200);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Fill();
    m_checkAll = new QCheckBox(QStringLiteral("Check All"), this);
    m_checkAll->setObjectName(QStringLiteral("Check1003"));
    layout->addWidget(m_list);
    layout->addWidget(m_checkAll);
    auto* box = new QDialogButtonBox(this);
    auto* del = box->addButton(QStringLiteral("&Delete"), QDialogButtonBox::AcceptRole);
    del->setObjectName(QStringLiteral("Button1"));
    box->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_checkAll, &QCheckBox::toggled, this, &CDlgDeleteModelsWnd::CheckAll);
}

void CDlgDeleteModelsWnd::Fill()
{
    const auto& rows = m_rules.Rows();
    m_list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* id = new QTableWidgetItem(QString::number(rows[size_t(r)].id));
        id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        id->setCheckState(rows[size_t(r)].checked ? Qt::Checked : Qt::Unchecked);
        m_list->setItem(r, 0, id);
        m_list->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].name));
    }
}

void CDlgDeleteModelsWnd::ReadTicks()
{
    for (int r = 0; r < m_list->rowCount(); ++r)
        m_rules.SetChecked(r, m_list->item(r, 0)->checkState() == Qt::Checked);
}

void CDlgDeleteModelsWnd::CheckAll(bool checked)
{
    for (int r = 0; r < m_list->rowCount(); ++r)
        m_list->item(r, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CDlgDeleteModelsWnd::accept()
{
    ReadTicks();
    // A negative result leaves the window open with its ticks, and 0 closes it without calling
    // m_after. With 2, say, m_after runs first and then the window closes.
    const int deleted = m_rules.Delete();
    if (deleted < 0)
        return;
    if (deleted > 0 && m_after)
        m_after();
    CloseDeleteModelsDialog();
}

void CDlgDeleteModelsWnd::reject()
{
    CloseDeleteModelsDialog();
}

void CDlgDeleteModelsWnd::keyPressEvent(QKeyEvent* event)
{
    // QDialog would turn Escape into reject; here the key is consumed and the window stays.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
