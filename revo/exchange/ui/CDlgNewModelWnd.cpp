#include "ui/CDlgNewModelWnd.h"

#include "exchange/CModelImporter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgNewModelWnd::CDlgNewModelWnd(bool newDocument, QWidget* parent)
    : QDialog(parent), m_newDocument(newDocument)
{
    setObjectName(QString::number(kResource));
    setWindowTitle(newDocument ? tr("New Model") : tr("Add Model"));
    m_choices = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Make the model from:"), this));
    const struct {
        int choice;
        const char* id;
        const char* text;
    } choices[] = {
        {CModelImporter::kBexProject, "4305", "A Bex project"},
        {CModelImporter::kCorvelProject, "4306", "A project of the SEA modelling program"},
        {CModelImporter::kModelFiles, "4309", "Model files (.ntf, .xml)"},
        {CModelImporter::kBexVaOne, "1010", "A Bex project with a VA One model"},
    };
    for (const auto& c : choices) {
        auto* radio = new QRadioButton(tr(c.text), this);
        radio->setObjectName(QString::fromLatin1(c.id));
        m_choices->addButton(radio, c.choice);
        layout->addWidget(radio);
    }
    // A further model's hybrid data are built from the base model's: the SEA modeller's hybrid
    // model can only make the base model.
    if (!newDocument) {
        m_choices->button(CModelImporter::kCorvelProject)->setEnabled(false);
        m_choices->button(CModelImporter::kCorvelProject)->setToolTip(tr("Only the base model of a new document can come from the SEA modelling program."));
    }
    // The SEA modeller's measured data: how its plate loss factors are taken.
    m_experimental = new QGroupBox(tr("Measured plate loss factors"), this);
    m_experimental->setObjectName(QStringLiteral("4783"));
    auto* expLayout = new QVBoxLayout(m_experimental);
    m_experimentalOptions = new QButtonGroup(this);
    const struct {
        const char* id;
        const char* text;
    } options[] = {{"1011", "For every plate"}, {"4310", "Except plates with a frequency-dependent Young's modulus"}};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(tr(options[i].text), m_experimental);
        radio->setObjectName(QString::fromLatin1(options[i].id));
        m_experimentalOptions->addButton(radio, i);
        expLayout->addWidget(radio);
    }
    layout->addWidget(m_experimental);
    m_trimOptions = new QPushButton(tr("Trim Calculation Options..."), this);
    m_trimOptions->setObjectName(QStringLiteral("1029"));
    // The trim calculation options dialog is not part of the program yet: the new model takes
    // the default options (or the base model's).
    m_trimOptions->setEnabled(false);
    m_trimOptions->setToolTip(tr("The trim calculation options dialog is not available yet."));
    m_trimOptions->setVisible(newDocument);
    layout->addWidget(m_trimOptions);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int) { UpdateControls(); });
    UpdateControls();
}

int CDlgNewModelWnd::GetExperimentalOption() const
{
    return GetChoice() == CModelImporter::kCorvelProject ? m_experimentalOptions->checkedId() : -1;
}

int CDlgNewModelWnd::GetChoice() const
{
    return m_choices->checkedId();
}

void CDlgNewModelWnd::SetChoice(int choice)
{
    if (QAbstractButton* b = m_choices->button(choice); b && b->isEnabled())
        b->setChecked(true);
    UpdateControls();
}

void CDlgNewModelWnd::UpdateControls()
{
    m_ok->setEnabled(GetChoice() >= 0);
    const bool corvel = GetChoice() == CModelImporter::kCorvelProject;
    m_experimental->setEnabled(corvel);
    if (corvel && m_experimentalOptions->checkedId() < 0)
        m_experimentalOptions->button(0)->setChecked(true);
}
