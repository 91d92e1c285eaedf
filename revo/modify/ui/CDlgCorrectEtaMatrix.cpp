/*
 * Shows the results of a loss factor matrix check, with the bands in one list and the corrected
 * subsystems of the selected band in the other. It just reads from the check object and reports
 * the user's answer as the dialog result.
 */
#include "ui/CDlgCorrectEtaMatrix.h"

#include "model/CEtaMatrixCorrection.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The check is kept by reference and read again at each band change, so it must outlive the
// dialog.
CDlgCorrectEtaMatrix::CDlgCorrectEtaMatrix(const CEtaMatrixCorrection& check, bool allowCancel, QWidget* parent)
    : QDialog(parent), m_check(check)
{
    setWindowTitle(tr("Loss Factor Matrix Check"));
    m_bands = new QListWidget(this);
    m_bands->setObjectName(QStringLiteral("4203"));
    // Bands are added in index order, so the row number is the band index that ShowBand receives.
    for (int b = 0; b < check.GetBandCount(); ++b)
        m_bands->addItem(check.GetBandText(b));
    m_records = new QTreeWidget(this);
    m_records->setObjectName(QStringLiteral("4210"));
    m_records->setRootIsDecorated(false);
    m_records->setHeaderLabels({tr("Subsystem"), tr("TDLF/CLFs")});
    m_records->header()->resizeSection(0, 150);
    m_records->header()->resizeSection(1, 80);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setEnabled(allowCancel);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_bands, 1);
    lists->addWidget(m_records, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_bands, &QListWidget::currentRowChanged, this, &CDlgCorrectEtaMatrix::ShowBand);
    // Selecting a row after the connect makes ShowBand fill the right-hand list at once. With no
    // bands it stays empty.
    if (m_bands->count() > 0)
        m_bands->setCurrentRow(0);
}

// Replaces the records with those of one band. The tree owns its items, so clear deletes the old
// ones.
void CDlgCorrectEtaMatrix::ShowBand(int band)
{
    m_records->clear();
    // The ratio is shown with three decimals in at least six characters, so 1.23456 becomes 1.235
    // with one leading space.
    for (const CEtaMatrixCorrection::ErrSubsystem& e : m_check.GetErrors(band))
        new QTreeWidgetItem(m_records, {e.name, QString::asprintf("%6.3f", e.ratio)});
}
