/*
 * Two dialogs that list what a running post-processor's project holds and let the user check what
 * to import. Both fill their list once, on the first show, so the application and the exclusion
 * table must be set before that. The worksheet dialog returns its result as a list of indexes,
 * while the subsystem dialog opened from it writes straight into the shared exclusion table. In
 * both, nothing is taken over until OK.
 */
#include "exchange/ui/CDlgQuill2Worksheet.h"

#include "framework/ui/CZoModalDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* MakeList(QWidget* parent, const QStringList& titles, const std::vector<int>& widths)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(titles);
    for (size_t i = 0; i < widths.size(); ++i)
        list->setColumnWidth(int(i), widths[i]);
    return list;
}

// Changes only the check marks. The selection and the exclusion table are brought up to date by
// the accept methods, so a wrong click on All can still be cancelled.
void CheckAll(QTreeWidget* list, bool on)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

CDlgQuill2Worksheet::CDlgQuill2Worksheet(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Post-Processor Worksheets"));
    m_list = MakeList(this, {tr("Part No."), tr("Part Name")}, {50, 200});
    m_all = new QCheckBox(tr("All"), this);
    // Checked before the signal is connected, so no handler runs while the dialog is being built.
    // FillList later reads this box for the state of its new rows.
    m_all->setChecked(true);
    m_subsystems = new QPushButton(tr("Subsystems..."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_all);
    layout->addWidget(m_subsystems);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_all, &QCheckBox::toggled, this, [this] { OnCheckAll(); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { OnClickList(); });
    connect(m_subsystems, &QPushButton::clicked, this, [this] { OnSubsystems(); });
}

void CDlgQuill2Worksheet::SetApplication(const CDispatch& application)
{
    m_server.AttachApplication(application);
}

// Shows after the first one keep the rows and the user's check marks. If there is no project at
// the first show, the list stays empty until someone calls FillList directly.
void CDlgQuill2Worksheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_filled)
        return;
    // Set before the filling, so that a fill which is left by an exception is not repeated at the
    // next show.
    m_filled = true;
    // The subsystem dialog stores its result only in the table, so without a table there would be
    // nothing for the button to do.
    m_subsystems->setVisible(m_excluded != nullptr);
    if (m_server.HasProject())
        FillList();
}

void CDlgQuill2Worksheet::FillList()
{
    m_list->clear();
    const long n = CQuillWrapper::CheckedCount(m_server.GetWorksheetCount(), QStringLiteral("WorksheetCount"));
    for (long i = 0; i < n; ++i) {
        auto* item = new QTreeWidgetItem(m_list, {m_server.GetWorksheetPartNo(i), m_server.GetWorksheetPartName(i)});
        // The post-processor's index travels with the row. Clicks, the subsystem dialog and accept
        // all read it from here instead of relying on the row's position.
        item->setData(0, Qt::UserRole, int(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m_all->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
}

void CDlgQuill2Worksheet::OnCheckAll()
{
    CheckAll(m_list, m_all->isChecked());
}

// Makes the post-processor follow the clicked row, but only while its window is visible. The check
// marks are not affected.
void CDlgQuill2Worksheet::OnClickList()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (item && m_server.HasProject() && m_server.IsVisible())
        m_server.SetWorksheetIndex(item->data(0, Qt::UserRole).toInt());
}

// Works on the current row, checked or not, and does nothing when there is none.
void CDlgQuill2Worksheet::OnSubsystems()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    CDlgQuill2Subsystem dialog(this);
    // All three setters come before Exec, because the dialog fills its list in its first show
    // event and would stay empty without them.
    dialog.SetApplication(m_server.GetAppDispatch());
    dialog.SetExclusionTable(m_excluded);
    dialog.SetWorksheet(item->data(0, Qt::UserRole).toInt());
    // The result is not needed: on OK the dialog has already changed the table itself, and on
    // Cancel it has left it alone.
    CZoModalDialogs::Exec(dialog);
}

void CDlgQuill2Worksheet::accept()
{
    // Cleared first, so a second OK on the same dialog does not append to the earlier result. With
    // worksheets 0, 1 and 2 listed and 1 unchecked, the selection becomes 0, 2. With nothing
    // checked it is empty and the dialog still closes as accepted.
    m_selection.clear();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            m_selection.push_back(m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    QDialog::accept();
}

CDlgQuill2Subsystem::CDlgQuill2Subsystem(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Post-Processor Subsystems"));
    m_list = MakeList(this, {QStringLiteral("Subsystem Name")}, {200});
    m_all = new QCheckBox(tr("All"), this);
    m_all->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_all);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This box acts on the rows but does not mirror them: it starts checked even when FillList
    // unchecks excluded subsystems.
    connect(m_all, &QCheckBox::toggled, this, [this] { CheckAll(m_list, m_all->isChecked()); });
}

void CDlgQuill2Subsystem::SetApplication(const CDispatch& application)
{
    m_server.AttachApplication(application);
}

void CDlgQuill2Subsystem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_filled)
        return;
    m_filled = true;
    // m_worksheet starts at -1, so a dialog that was never given a worksheet stays empty instead
    // of asking for an invalid index.
    if (m_excluded && m_worksheet >= 0 && m_server.HasProject())
        FillList();
}

void CDlgQuill2Subsystem::FillList()
{
    m_list->clear();
    const long n = CQuillWrapper::CheckedCount(m_server.GetSubsystemCount(m_worksheet), QStringLiteral("SubsystemCount"));
    for (long i = 0; i < n; ++i) {
        const QString name = m_server.GetSubsystemName(m_worksheet, i);
        auto* item = new QTreeWidgetItem(m_list, {name});
        item->setData(0, Qt::UserRole, int(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A check mark means "import", the opposite of being in the table, so a name that is found
        // starts unchecked. The lookup uses the name alone, without the worksheet.
        item->setCheckState(0, m_excluded && m_excluded->GetIndex(name) >= 0 ? Qt::Unchecked : Qt::Checked);
    }
}

// Writes only the differences. With B in the table and the rows A checked, B checked and C
// unchecked, B is deleted, C is added and A is left alone. Names in the table that have no row
// here stay as they are.
void CDlgQuill2Subsystem::accept()
{
    if (m_excluded) {
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_list->topLevelItem(i);
            const QString name = item->text(0);
            // Looked up again for each row, since the rows before it may have changed the table.
            const bool excluded = m_excluded->GetIndex(name) >= 0;
            if (item->checkState(0) == Qt::Checked && excluded)
                m_excluded->Delete(name);
            else if (item->checkState(0) != Qt::Checked && !excluded)
                m_excluded->Add(name);
        }
    }
    QDialog::accept();
}
