/*
 * Builds the window's widgets and then fills the list through the logic object, so the constructor
 * does not return until the attempt to open the project has finished. Each row stores the position
 * its name had in FillModelList's result, and accept passes that number to ExportModel.
 */
#include "ui/CDlgImportHSEAModelWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "exchange/CDlgImportHSEAModel.h"
#include "exchange/CImportTexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

CDlgImportHSEAModelWnd::CDlgImportHSEAModelWnd(CDlgImportHSEAModel& logic, QWidget* parent)
    : QDialog(parent), m_logic(logic)
{
    setObjectName(QString::number(CDlgImportHSEAModel::kResource));
    setWindowTitle(tr("Hybrid Model of the SEA Modeller"));
    auto* layout = new QVBoxLayout(this);
    auto* path = new QLineEdit(logic.m_projectPath, this);
    path->setObjectName(QStringLiteral("4566"));
    path->setReadOnly(true);
    layout->addWidget(new QLabel(tr("Project:"), this));
    layout->addWidget(path);
    layout->addWidget(new QLabel(tr("Hybrid models:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4782"));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgImportHSEAModelWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click takes the same path as OK: the slot drops the item argument, and accept reads
    // the list's current item instead.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CDlgImportHSEAModelWnd::accept);

    // A sibling that does not start or open the project leaves the list empty.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_logic.OpenProject()) {
        const QStringList names = m_logic.FillModelList();
        for (int i = 0; i < names.size(); ++i) {
            auto* item = new QListWidgetItem(names[i], m_list);
            item->setData(Qt::UserRole, i); // the collection index, whatever the order shown
        }
    }
    QApplication::restoreOverrideCursor();
}

void CDlgImportHSEAModelWnd::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    // With no row chosen, as when the list is empty, OK does nothing and the dialog stays open.
    if (!item)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool exported = m_logic.ExportModel(item->data(Qt::UserRole).toInt());
    // Override cursors stack, so each set needs one restore; doing it here keeps the wait cursor
    // off the warning box below.
    QApplication::restoreOverrideCursor();
    if (exported)
        QDialog::accept();
    else
        CZoModalDialogs::Warning(this, windowTitle(), ImportText(ImportStr::MsgCorvelComError));
}
