/*
 * Lets the user choose a project file and tick models in it to import. Browse passes the path to
 * Open, which has the rules read the file and rebuilds the table, where row r is row r of the
 * rules. Ticks then go to the rules, and these decide whether OK is enabled. On OK the rules are
 * handed m_chosen for the result, and the dialog closes if they report success.
 */
#include "ui/CDlgImportHarloModelWnd.h"

#include "ui/CHarloFilePrompt.h"

#include "core/CHarloModelData.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgImportHarloModelWnd::CDlgImportHarloModelWnd(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg24166"));
    setWindowTitle(QStringLiteral("Import Harlo Model"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Harlo Project File"), this));
    auto* row = new QHBoxLayout;
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("Edit1311"));
    // Read-only, so the path shown changes through Open alone, together with the list of models.
    m_file->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("Button1321"));
    browse->setAutoDefault(false);
    row->addWidget(m_file);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Select Model to Import"), this));
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("List1331"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Model Name"), QStringLiteral("Notes"), QStringLiteral("File Name")});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 200);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_list);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    // No file has been read yet; UpdateOk sets the button later from the rules.
    m_ok->setEnabled(false);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CDlgImportHarloModelWnd::Browse);
    connect(m_list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_bFilling || item->column() != 0)
            return;
        m_rules.SetChecked(item->row(), item->checkState() == Qt::Checked);
        UpdateOk();
    });
}

void CDlgImportHarloModelWnd::Browse()
{
    const QString path = CHarloFilePrompt::Open(this, QStringLiteral("Open"), QStringLiteral("Harlo Files (*.hlo);;All Files (*)"),
                                                m_rules.GetProjectFile());
    // A cancelled prompt gives an empty path and leaves the file and ticks already there as they
    // are.
    if (!path.isEmpty())
        Open(path);
}

void CDlgImportHarloModelWnd::Open(const QString& path)
{
    m_file->setText(path);
    // Override cursors stack, so this needs the matching restore after the read.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rules.Open(path);
    QApplication::restoreOverrideCursor();
    // setItem emits itemChanged for column 0 too; the flag keeps these unticked cells from
    // reaching SetChecked while the table is being built.
    m_bFilling = true;
    const auto& rows = m_rules.Rows();
    m_list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* name = new QTableWidgetItem(rows[size_t(r)].name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Unchecked);
        name->setData(Qt::UserRole, r);
        m_list->setItem(r, 0, name);
        m_list->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].notes));
        m_list->setItem(r, 2, new QTableWidgetItem(rows[size_t(r)].fileName));
    }
    m_bFilling = false;
    // The new rows start unticked and the flag held back the handler, so the button is brought
    // into line here.
    UpdateOk();
}

void CDlgImportHarloModelWnd::UpdateOk()
{
    m_ok->setEnabled(m_rules.IsOkEnabled());
}

void CDlgImportHarloModelWnd::accept()
{
    // If TakeChosen returns false the dialog stays open for another choice.
    if (m_rules.TakeChosen(m_chosen))
        QDialog::accept();
}
