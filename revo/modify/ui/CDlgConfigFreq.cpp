#include "ui/CDlgConfigFreq.h"

#include "gfx/COctaveManager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The bands a new model usually spans.
constexpr double kDefaultFirst = 100.0;
constexpr double kDefaultLast = 8000.0;

} // namespace

CDlgConfigFreq::CDlgConfigFreq(QWidget* parent)
    : QDialog(parent), m_domain(new QButtonGroup(this)), m_first(new QComboBox(this)), m_last(new QComboBox(this))
{
    setObjectName(QString::number(kResource));
    setWindowTitle(tr("Frequency Bands of the New Model"));
    auto* third = new QRadioButton(tr("1/3 octave bands"), this);
    auto* octave = new QRadioButton(tr("Octave bands"), this);
    m_domain->addButton(third, COctaveManager::kThirdOctave);
    m_domain->addButton(octave, COctaveManager::kOctave);
    third->setChecked(true);
    auto* domains = new QHBoxLayout;
    domains->addWidget(third);
    domains->addWidget(octave);
    domains->addStretch();
    auto* form = new QFormLayout;
    form->addRow(tr("Bands:"), domains);
    form->addRow(tr("First band [Hz]:"), m_first);
    form->addRow(tr("Last band [Hz]:"), m_last);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgConfigFreq::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_domain, &QButtonGroup::idClicked, this, &CDlgConfigFreq::FillBands);
    FillBands();
}

void CDlgConfigFreq::FillBands()
{
    // The choice survives a change of domain as the band nearest to it.
    const double first = m_first->count() ? GetStartFreq() : kDefaultFirst;
    const double last = m_last->count() ? GetEndFreq() : kDefaultLast;
    const COctaveManager bands(GetDomainType(), kLowest, kHighest);
    m_first->clear();
    m_last->clear();
    for (int i = 0; i < bands.GetFreqCount(); ++i) {
        m_first->addItem(bands.GetFreqAsString(i), bands.GetFreq(i));
        m_last->addItem(bands.GetFreqAsString(i), bands.GetFreq(i));
    }
    const int firstIndex = bands.GetIndex(first);
    const int lastIndex = bands.GetIndex(last);
    m_first->setCurrentIndex(firstIndex >= 0 ? firstIndex : 0);
    m_last->setCurrentIndex(lastIndex >= 0 ? lastIndex : m_last->count() - 1);
}

int CDlgConfigFreq::GetDomainType() const
{
    return m_domain->checkedId() < 0 ? COctaveManager::kThirdOctave : m_domain->checkedId();
}

double CDlgConfigFreq::GetStartFreq() const
{
    return m_first->currentData().toDouble();
}

double CDlgConfigFreq::GetEndFreq() const
{
    return m_last->currentData().toDouble();
}

void CDlgConfigFreq::accept()
{
    if (m_first->currentIndex() > m_last->currentIndex()) {
        QMessageBox::warning(this, windowTitle(), tr("The first band lies above the last band."));
        return;
    }
    QDialog::accept();
}

bool CDlgConfigFreq::Ask(QWidget* parent, int& domainType, double& startFreq, double& endFreq)
{
    CDlgConfigFreq dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    domainType = dialog.GetDomainType();
    startFreq = dialog.GetStartFreq();
    endFreq = dialog.GetEndFreq();
    return true;
}
