/*
 * Asks for the band type and the first and last band of a model, with m_choice holding the answer.
 * Each change of a band combo is sent to m_choice and the controls are then set back from it, so
 * they show the pair it really holds. Ask wraps this in a modal call and hands out the result on
 * OK.
 */
#include "ui/CDlgConfigFreq.h"

#include "framework/ui/CZoModalDialogs.h"

#include "gfx/COctaveManager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CDlgConfigFreq::CDlgConfigFreq(QWidget* parent) : CDlgConfigFreq(CConfigFreqChoice::ReadSetting(), parent)
{
}

CDlgConfigFreq::CDlgConfigFreq(const QString& setting, QWidget* parent)
    : QDialog(parent), m_domain(new QButtonGroup(this)), m_first(new QComboBox(this)), m_last(new QComboBox(this))
{
    // Must precede Build, which takes the labels and the first selection from m_choice.
    m_choice.Init(setting);
    Build();
}

void CDlgConfigFreq::Build()
{
    setObjectName(QString::number(kResource));
    setWindowTitle(tr("Frequency Bands of the New Model"));
    auto* third = new QRadioButton(tr("1/3 octave bands"), this);
    auto* octave = new QRadioButton(tr("Octave bands"), this);
    third->setObjectName(QStringLiteral("4305"));
    // The button ids are the COctaveManager domain types, so a clicked or checked id can be passed
    // to SetDomainType without conversion.
    m_domain->addButton(third, COctaveManager::kThirdOctave);
    m_domain->addButton(octave, COctaveManager::kOctave);
    auto* domains = new QHBoxLayout;
    domains->addWidget(third);
    domains->addWidget(octave);
    domains->addStretch();
    m_first->setObjectName(QStringLiteral("4779"));
    m_last->setObjectName(QStringLiteral("4780"));
    m_first->addItems(m_choice.GetLabels());
    // Both combos have the same labels, so an index means the same band in either of them.
    m_last->addItems(m_choice.GetLabels());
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
    connect(m_domain, &QButtonGroup::idClicked, this, [this](int id) { m_choice.SetDomainType(id); });
    connect(m_first, &QComboBox::currentIndexChanged, this, &CDlgConfigFreq::OnBandChosen);
    connect(m_last, &QComboBox::currentIndexChanged, this, &CDlgConfigFreq::OnBandChosen);
    // Runs after the combos are filled, replacing the first item that addItems selected with the
    // bands from the setting.
    WriteControls();
}

void CDlgConfigFreq::WriteControls()
{
    // Without the blockers, setting m_first would run OnBandChosen while m_last still has its old
    // index. Going from 0 and 5 to 8 and 12, m_choice would be given 8 and 5, a pair nobody chose.
    const QSignalBlocker a(m_first), b(m_last);
    if (QAbstractButton* button = m_domain->button(m_choice.GetDomainType()))
        button->setChecked(true);
    m_first->setCurrentIndex(m_choice.GetStartIndex());
    m_last->setCurrentIndex(m_choice.GetEndIndex());
}

// Sends both indexes together, since m_choice judges them as a pair, and writes back whatever it
// settled on.
void CDlgConfigFreq::OnBandChosen()
{
    m_choice.Choose(m_first->currentIndex(), m_last->currentIndex());
    WriteControls();
}

// Reads the controls once more, so a radio button checked by code, which emits no idClicked, is
// taken into account too.
void CDlgConfigFreq::accept()
{
    m_choice.SetDomainType(m_domain->checkedId());
    m_choice.Choose(m_first->currentIndex(), m_last->currentIndex());
    QDialog::accept();
}

bool CDlgConfigFreq::Ask(QWidget* parent, int& domainType, double& startFreq, double& endFreq)
{
    CDlgConfigFreq dialog(parent);
    // On Cancel the three output arguments keep the values the caller gave them.
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    domainType = dialog.GetDomainType();
    startFreq = dialog.GetStartFreq();
    endFreq = dialog.GetEndFreq();
    return true;
}
