/*
 * Asks where a new model comes from and, for one of the sources, how measured loss factors are
 * taken. The radio ids double as the answer: the checked id of a button group is what the getters
 * return, so no separate state has to be kept in step. Clicks and SetChoice both end in
 * UpdateControls, which derives the state of OK and of the loss factor box from the current
 * choice. SetTrimTemplate must be called before the dialog runs if the trim options are to be
 * editable; EditTrimOptions then works directly on the caller's database.
 */
#include "ui/CDlgNewModelWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "exchange/CModelImporter.h"
#include "trim/CZoTrimDatabase.h"
#include "ui/CDlgTrimCalcOptionWnd.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

// The controls are built first and UpdateControls runs last, because it uses m_ok, m_experimental
// and both button groups. No source is preselected, so the dialog opens with OK disabled.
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
    // Each radio is added under its enumerator, not its row number, so the table can be reordered
    // without changing what GetChoice returns. The resource id only becomes the object name.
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
    // Here the id is the table index: 0 stands for every plate, 1 for the exception. The order of
    // options[] is therefore part of what GetExperimentalOption returns.
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(tr(options[i].text), m_experimental);
        radio->setObjectName(QString::fromLatin1(options[i].id));
        m_experimentalOptions->addButton(radio, i);
        expLayout->addWidget(radio);
    }
    layout->addWidget(m_experimental);
    m_trimOptions = new QPushButton(tr("Trim Calculation Options..."), this);
    m_trimOptions->setObjectName(QStringLiteral("1029"));
    // Nothing to edit until the import hands over its template database.
    m_trimOptions->setEnabled(false);
    connect(m_trimOptions, &QPushButton::clicked, this, &CDlgNewModelWnd::EditTrimOptions);
    // The button is only hidden for a further model, not left out, so SetTrimTemplate can enable
    // it without testing which kind of dialog this is.
    m_trimOptions->setVisible(newDocument);
    layout->addWidget(m_trimOptions);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // idClicked comes from user clicks but not from setChecked, which is why SetChoice calls
    // UpdateControls itself.
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int) { UpdateControls(); });
    UpdateControls();
}

// Tests the source first because the option stays checked when its box is disabled: pick the SEA
// modeller, take option 1, then switch to model files, and checkedId() is still 1 while this
// returns -1.
int CDlgNewModelWnd::GetExperimentalOption() const
{
    return GetChoice() == CModelImporter::kCorvelProject ? m_experimentalOptions->checkedId() : -1;
}

int CDlgNewModelWnd::GetChoice() const
{
    return m_choices->checkedId();
}

// An id without a button, or one whose button is disabled, leaves the previous choice as it was.
// For a further model, asking for kCorvelProject therefore changes nothing.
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
    // The default is set only while nothing is checked, so leaving the SEA modeller and coming
    // back keeps the option the user had picked.
    if (corvel && m_experimentalOptions->checkedId() < 0)
        m_experimentalOptions->button(0)->setChecked(true);
}

// The database is borrowed and must outlive the dialog. Passing null disables the button again,
// and either function may be empty: EditTrimOptions tests each before calling it.
void CDlgNewModelWnd::SetTrimTemplate(CZoTrimDatabase* templateDb, std::function<int()> getHybridMode,
                                      std::function<void(int)> setHybridMode)
{
    m_template = templateDb;
    m_getHybridMode = std::move(getHybridMode);
    m_setHybridMode = std::move(setHybridMode);
    m_trimOptions->setEnabled(m_template != nullptr);
}

bool CDlgNewModelWnd::EditTrimOptions()
{
    if (!m_template)
        return false;
    CDlgTrimCalcOptionWnd dlg(this);
    // A reference to the dialog's own data: the fields are filled before Init and Exec, and after
    // OK the same reference holds the edited values.
    CDlgTrimCalcOption& o = dlg.Logic();
    o.m_maxFieldAngle = int(m_template->GetMaxFieldAngle());
    o.m_fieldAngleRes = m_template->GetFieldAngleRes();
    o.m_calcMethod = m_template->GetTrimCalcMethod();
    o.m_ilUnpeak = m_template->DoILUnpeak();
    o.m_modifiedStiffness = m_template->IsModifiedStiffnessEnabled();
    o.m_initCavityIDlf = m_template->GetInitCavityIDlf();
    o.m_factor = m_template->GetCalcFactor();
    o.m_hybridRebuildChoice = m_getHybridMode ? m_getHybridMode() : 1;
    // A model not made yet has no plates to reset.
    o.m_plateDefaults = true;
    dlg.Init();
    // Nothing has been written to the template up to here, so Cancel needs no undo. After OK the
    // values go in at once, without waiting for the OK of the new-model dialog itself.
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return false;
    m_template->SetMaxFieldAngle(o.m_maxFieldAngle);
    m_template->SetFieldAngleRes(o.m_fieldAngleRes);
    m_template->SetTrimCalcMethod(o.m_calcMethod);
    m_template->DoILUnpeak(o.m_ilUnpeak);
    m_template->DoTDist(o.m_ilUnpeak);
    m_template->EnableModifiedStiffness(o.m_modifiedStiffness);
    m_template->SetInitCavityIDlf(o.m_initCavityIDlf);
    m_template->SetCalcFactor(o.m_factor);
    if (m_setHybridMode)
        m_setHybridMode(o.m_hybridRebuildChoice);
    return true;
}
