#include "ui/CDlgNewModelWnd.h"

#include "exchange/CModelImporter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kNotYet = QStringLiteral("This program cannot read this source yet.");

} // namespace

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
        bool available;
    } choices[] = {
        {CModelImporter::kBexProject, "4305", "A Bex project", true},
        {CModelImporter::kCorvelProject, "4306", "A project of the SEA modelling program", false},
        {CModelImporter::kModelFiles, "4309", "Model files (.ntf, .xml)", true},
        {CModelImporter::kBexVaOne, "1010", "A Bex project with a VA One model", false},
    };
    for (const auto& c : choices) {
        auto* radio = new QRadioButton(tr(c.text), this);
        radio->setObjectName(QString::fromLatin1(c.id));
        radio->setEnabled(c.available);
        if (!c.available)
            radio->setToolTip(kNotYet);
        m_choices->addButton(radio, c.choice);
        layout->addWidget(radio);
    }
    // The SEA modeller's experimental-data options (4783, 1011, 4310) belong to its source.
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
}
