/*
 * Offers subsystem names in a combo, with an optional choice of wave. Candidates and options can
 * be set beforehand; the first show calls Start, which fills the controls, and from then on the
 * setters refresh them at once. OK reads the controls and remembers the name for the next chooser.
 * A modal dialog then closes, while a modeless one only emits Notify and stays open until its
 * receiver puts it away. GetSubsystemName joins the name and the wave as they were last read.
 */
#include "ui/CDlgSelectSubsystem.h"
#include "ui/CRevo3DModelFrame.h"

#include "ui/CColorComboBox.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CSubsystemChoice.h"
#include "shell/RevoShellStringIds.h"

#include "model/CHSEAProject.h"

#include "gfx/CGfxUtil.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgSelectSubsystem::CDlgSelectSubsystem(CHSEAProject* project, QWidget* parent)
    : QDialog(parent), m_project(project), m_name(CSubsystemChoice::RememberedName())
{
    // The model goes while the choice is open: nothing chosen for it can be used any more.
    m_project.SetNotice([this] { reject(); });
    setWindowTitle(tr("Select Subsystem"));
    m_combo = new CColorComboBox(this);
    m_combo->setObjectName(QStringLiteral("4328"));
    auto* group = new QGroupBox(tr("Wave"), this);
    group->setObjectName(QStringLiteral("4592"));
    m_waves = new QButtonGroup(this);
    auto* radios = new QHBoxLayout(group);
    const char* labels[] = {"Extensional", "Shear", "Model"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(tr(labels[i]), group);
        radio->setObjectName(QString::number(4593 + i));
        m_waves->addButton(radio, i);
        radios->addWidget(radio);
    }
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(group);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgSelectSubsystem::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CDlgSelectSubsystem::reject);
    connect(m_combo, &QComboBox::activated, this, &CDlgSelectSubsystem::OnSelectionChange);
}

CHSEAProject* CDlgSelectSubsystem::GetProject() const { return m_project.Get(); }

// Changes the model only: the candidates stay until SetSubsystemKind or SetSubsystemTable is
// called.
void CDlgSelectSubsystem::SetProject(CHSEAProject* project) { m_project.Reset(project); }

// The candidates are worked out now from the current model, so SetProject has to come first.
void CDlgSelectSubsystem::SetSubsystemKind(int kind)
{
    m_candidates = CSubsystemChoice::CandidatesOfKind(m_project.Get(), kind);
    // Refilled even when empty: the former model's names must not stay on offer.
    if (m_started)
        FillCombo();
}

void CDlgSelectSubsystem::SetSubsystemTable(const CZoSubsystemTable& table)
{
    m_candidates = CSubsystemChoice::WithoutWaveMarks(table);
    if (m_started)
        FillCombo();
}

void CDlgSelectSubsystem::SetTitle(const QString& title)
{
    if (!title.isEmpty())
        setWindowTitle(title);
}

// Before the first show the flag is only stored. Afterwards the radios are set anew, so a wave the
// user had picked is lost.
void CDlgSelectSubsystem::EnableWaveChoice(bool enable)
{
    m_waveEnabled = enable;
    if (m_started)
        ApplyWaveChoice();
}

void CDlgSelectSubsystem::ApplyWaveChoice()
{
    for (QAbstractButton* b : m_waves->buttons())
        b->setEnabled(m_waveEnabled);
    if (QWidget* group = findChild<QWidget*>(QStringLiteral("4592")))
        group->setEnabled(m_waveEnabled);
    SetWaveRadio(m_waveEnabled ? CSubsystemChoice::kWaveModel : CSubsystemChoice::kWaveNone);
}

int CDlgSelectSubsystem::GetWaveRadio() const { return m_waves->checkedId(); }

void CDlgSelectSubsystem::SetWaveRadio(int position)
{
    if (QAbstractButton* b = m_waves->button(position)) {
        b->setChecked(true);
        return;
    }
    // No position: no radio stays checked.
    m_waves->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so this works only while
    // exclusiveness is off.
    for (QAbstractButton* b : m_waves->buttons())
        b->setChecked(false);
    m_waves->setExclusive(true);
}

// Gives the colour 0xCECECE to the items whose names are in the table, and 0 to the others. The
// combo is empty before the first show, so there is nothing to colour until then. ReadControls
// also makes GetSubsystemName return the current selection without OK.
void CDlgSelectSubsystem::MarkItems(const CZoSubsystemTable& table)
{
    ReadControls();
    for (int i = 0; i < m_combo->count(); ++i)
        m_combo->SetItemColor(i, table.GetIndex(m_combo->itemText(i)) >= 0 ? 0xCECECE : 0);
    m_combo->update();
}

// The mark is added only with a model and the wave choice enabled. A radio clicked after the last
// ReadControls does not count yet.
QString CDlgSelectSubsystem::GetSubsystemName() const
{
    if (m_project && m_waveEnabled)
        return CSubsystemChoice::MarkName(m_project.Get(), m_name, m_waveRadio);
    return m_name;
}

// To be called before the first show, since Start sets the button captions only then. The tag is
// passed back in Notify so that the receiver can tell its choosers apart; alternateCode changes
// the code sent on OK.
void CDlgSelectSubsystem::SetModeless(bool modeless, int tag, bool alternateCode)
{
    m_modeless = modeless;
    m_tag = tag;
    m_alternate = alternateCode;
    setModal(!modeless);
}

bool CDlgSelectSubsystem::IsOkEnabled() const { return m_buttons->button(QDialogButtonBox::Ok)->isEnabled(); }

void CDlgSelectSubsystem::showEvent(QShowEvent* event)
{
    // Runs once; showing the dialog again keeps the list and the selection.
    if (!m_started)
        Start();
    QDialog::showEvent(event);
}

void CDlgSelectSubsystem::Start()
{
    m_started = true;
    if (m_modeless) {
        m_buttons->button(QDialogButtonBox::Ok)->setText(CRevoDialogMessages::Text(RevoShellStr::ChooserOkCaption));
        m_buttons->button(QDialogButtonBox::Cancel)->setText(CRevoDialogMessages::Text(RevoShellStr::ChooserCancelCaption));
    }
    ApplyWaveChoice();
    FillCombo();
}

// Selects the row found for m_name, not the one current before the refill, so a selection that
// ReadControls has not read yet is lost.
void CDlgSelectSubsystem::FillCombo()
{
    m_combo->clear();
    QStringList items;
    for (const QString& name : m_candidates.Names())
        items << name;
    for (const QString& item : items)
        m_combo->AddString(item);
    // The remembered name may carry the mark it was returned with.
    QString remembered = m_name;
    CGfxUtil::RemoveWaveSign(remembered);
    const int found = CSubsystemChoice::FindPrefix(items, remembered);
    m_combo->setCurrentIndex(found);
    // Setting the index by code does not emit activated, so OnSelectionChange does not run and OK
    // is set here.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(found >= 0);
}

// Runs on a choice by the user. The name is announced at once, before OK, so that an open 3D model
// frame can follow it; an index without text only disables OK.
void CDlgSelectSubsystem::OnSelectionChange(int index)
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(index >= 0);
    const QString text = m_combo->itemText(index);
    if (text.isEmpty())
        return;
    emit SubsystemHighlighted(text);
    CRevo3DModelFrame::SelectInOpenFrame(text);
}

void CDlgSelectSubsystem::ReadControls()
{
    // With nothing selected the former name is kept.
    if (m_combo->currentIndex() >= 0)
        m_name = m_combo->currentText();
    m_waveRadio = GetWaveRadio();
}

void CDlgSelectSubsystem::accept()
{
    // Comes before Notify because the receiver asks for the name while the signal is being
    // delivered.
    ReadControls();
    CSubsystemChoice::SetRememberedName(m_name);
    if (m_modeless) {
        emit Notify(kResource, m_alternate ? kNotifyAlternate : kNotifyOk, m_tag);
        return;
    }
    QDialog::accept();
}

// Also reached when the model goes away. A modeless chooser stays visible here; its receiver hides
// and deletes it, as CDlgSelectSrc::OnChooserNotify does.
void CDlgSelectSubsystem::reject()
{
    if (m_modeless) {
        emit Notify(kResource, kNotifyCancel, m_tag);
        return;
    }
    QDialog::reject();
}
