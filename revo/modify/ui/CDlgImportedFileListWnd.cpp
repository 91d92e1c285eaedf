/*
 * Fills a read-only table once from the rows that CImportedFileList gathers for the project. OK
 * and Cancel differ only in the dialog result, since nothing is edited. The project pointer is
 * used during construction and not kept.
 */
#include "ui/CDlgImportedFileListWnd.h"

#include "modify/CImportedFileList.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgImportedFileListWnd::CDlgImportedFileListWnd(const CMElement* project, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(CImportedFileList::kResource));
    setWindowTitle(tr("Imported Files"));
    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(QStringLiteral("1022"));
    m_list->setHorizontalHeaderLabels({tr("Data"), tr("Imported File Version")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->setColumnWidth(0, 140);
    m_list->setColumnWidth(1, 500);
    // A row's image number indexes this array directly: 0 gives the file icon and 1 the folder
    // icon. A new image number needs an entry here, or the lookup below reads past the end.
    const QIcon images[] = {style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_DirIcon)};
    const auto rows = CImportedFileList::Rows(project);
    m_list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* name = new QTableWidgetItem(rows[size_t(r)].data);
        // A negative image number means the row has no icon; its name is still shown.
        if (rows[size_t(r)].image >= 0)
            name->setIcon(images[rows[size_t(r)].image]);
        m_list->setItem(r, 0, name);
        m_list->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].version));
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(box);
    resize(680, 300);
}
