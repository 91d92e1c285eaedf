/*
 * Holds the two option pages in tabs and lets the user leave the data-view page, or press OK, only
 * while its values are valid. Closing the sheet writes nothing by itself; Apply hands over what
 * the last check read, so it belongs after an accepted sheet.
 */
#include "ui/CPSheetOptions.h"

#include "ui/CPPageDataView.h"
#include "ui/CPPageModel.h"

#include <QDialogButtonBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

CPSheetOptions::CPSheetOptions(const QString& caption, CHSEAOptions& options, int firstPage, QWidget* parent)
    : QDialog(parent), m_options(options)
{
    setWindowTitle(caption);
    m_tabs = new QTabWidget(this);
    m_dataView = new CPPageDataView(options, m_tabs);
    m_model = new CPPageModel(options, m_tabs);
    m_tabs->addTab(m_dataView, tr("Data View"));
    m_tabs->addTab(m_model, tr("Model"));
    // A page number out of range opens page 0. The tab is set before currentChanged is connected,
    // so no check runs yet.
    m_page = firstPage >= 0 && firstPage < m_tabs->count() ? firstPage : 0;
    m_tabs->setCurrentIndex(m_page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPSheetOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPSheetOptions::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPSheetOptions::OnPageChanged);
}

void CPSheetOptions::OnPageChanged(int index)
{
    // Leaving the data-view page checks its values, as OK does.
    if (m_page == 0 && index != 0 && !m_dataView->ReadControls()) {
        // The tab has already changed when the signal comes, so it is set back; blocking keeps
        // that from calling this slot again.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(0);
        return;
    }
    m_page = index;
}

void CPSheetOptions::Apply()
{
    m_dataView->Apply();
    m_model->Apply();
}

void CPSheetOptions::accept()
{
    if (!m_dataView->ReadControls()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(0);
        m_page = 0;
        return;
    }
    QDialog::accept();
}
