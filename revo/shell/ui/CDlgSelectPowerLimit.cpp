/*
 * Offers 0 % to 100 % in a combo whose row number times 5 is the limit, so the rows must stay
 * evenly spaced and start at 0.
 */
#include "ui/CDlgSelectPowerLimit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CDlgSelectPowerLimit::CDlgSelectPowerLimit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Power Limit"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("4779"));
    for (int i = 0; i <= 20; ++i)
        m_combo->addItem(QString::asprintf("%d %%", i * 5));
    // Row 16 is 16 * 5 = 80 %, the same as the initial m_limit.
    m_combo->setCurrentIndex(16);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectPowerLimit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectPowerLimit::reject);
}

void CDlgSelectPowerLimit::accept()
{
    m_limit = m_combo->currentIndex() * 5.0;
    QDialog::accept();
}
