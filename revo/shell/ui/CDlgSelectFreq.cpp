/*
 * Lists the bands of a table as texts in Hz and returns the index of the one picked. The combo
 * gets one row per band in table order, so a row number is also the band index. The table is read
 * only in the constructor.
 */
#include "ui/CDlgSelectFreq.h"

#include "framework/ui/CWindowTitleFit.h"
#include "gfx/COctaveManager.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CDlgSelectFreq::CDlgSelectFreq(const COctaveManager& bands, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Select Frequency"));
    CWindowTitleFit::Keep(*this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("4779"));
    for (int i = 0; i < bands.GetFreqCount(); ++i)
        m_combo->addItem(QStringLiteral("%1 Hz").arg(bands.GetFreqAsString(i)));
    // No band is preselected: the user has to pick one, and OnSelectionChange then enables OK.
    m_combo->setCurrentIndex(-1);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgSelectFreq::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CDlgSelectFreq::reject);
    connect(m_combo, &QComboBox::activated, this, &CDlgSelectFreq::OnSelectionChange);
}

bool CDlgSelectFreq::IsOkEnabled() const { return m_buttons->button(QDialogButtonBox::Ok)->isEnabled(); }

void CDlgSelectFreq::OnSelectionChange(int index)
{
    // Keeps the combo in step when the method is called directly rather than by the activated
    // signal.
    if (index != m_combo->currentIndex())
        m_combo->setCurrentIndex(index);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(index >= 0);
}

void CDlgSelectFreq::accept()
{
    // Without a selection the dialog stays open and m_index keeps its value.
    if (m_combo->currentIndex() < 0)
        return;
    m_index = m_combo->currentIndex();
    QDialog::accept();
}
