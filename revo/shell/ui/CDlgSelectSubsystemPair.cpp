/*
 * Lets the user pick two subsystems one after the other, each with its own wave choice. Until the
 * first show the candidate and wave setters only store what they are given; Start then fills the
 * controls, and from then on those setters refresh them at once. A choice in the first combo
 * builds the second list, and a choice in the second enables OK. accept writes the chosen names,
 * marked where the wave choice applies, into the two names that the getters return. A modeless
 * dialog reports OK and Cancel through Notify and stays open, so its owner reads the names and
 * decides when it goes.
 */
#include "ui/CDlgSelectSubsystemPair.h"

#include "ui/CRevoDialogMessages.h"

#include "shell/CSubsystemChoice.h"
#include "shell/RevoShellStringIds.h"

#include "model/CHSEAProject.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgSelectSubsystemPair::CDlgSelectSubsystemPair(CHSEAProject* project, QWidget* parent)
    : QDialog(parent), m_project(project)
{
    // What the choice is about goes while it is open: nothing chosen for it can be used.
    m_project.SetNotice([this] { reject(); });
    m_data.SetNotice([this] { reject(); });
    setWindowTitle(tr("Select Subsystems"));
    auto* grid = new QGridLayout;
    const int comboIds[2] = {4365, 4366};
    const int groupIds[2] = {4592, 4602};
    const int radioIds[2][3] = {{4593, 4594, 4595}, {4598, 4599, 4600}};
    const char* labels[] = {"Extensional", "Shear", "Model"};
    for (int w = 0; w < 2; ++w) {
        m_combos[w] = new QComboBox(this);
        m_combos[w]->setObjectName(QString::number(comboIds[w]));
        auto* group = new QGroupBox(tr("Wave"), this);
        group->setObjectName(QString::number(groupIds[w]));
        auto* radios = new QHBoxLayout(group);
        m_waves[w] = new QButtonGroup(this);
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton(tr(labels[i]), group);
            radio->setObjectName(QString::number(radioIds[w][i]));
            // The ids 0 to 2 are the positions that GetWaveRadio returns and SetWaveRadio takes,
            // so the order of the labels matters.
            m_waves[w]->addButton(radio, i);
            radios->addWidget(radio);
        }
        grid->addWidget(m_combos[w], 0, w);
        grid->addWidget(group, 1, w);
    }
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgSelectSubsystemPair::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CDlgSelectSubsystemPair::reject);
    // The activated signal comes only from a choice by the user. Filling the combos or setting an
    // index from code therefore does not run these handlers.
    connect(m_combos[0], &QComboBox::activated, this, &CDlgSelectSubsystemPair::OnFirstChanged);
    connect(m_combos[1], &QComboBox::activated, this, &CDlgSelectSubsystemPair::OnSecondChanged);
}

// The candidates and the combos keep the former model's names until SetSubsystemKind or
// SetSubsystemTable is called.
void CDlgSelectSubsystemPair::SetProject(CHSEAProject* project) { m_project.Reset(project); }

CHSEAProject* CDlgSelectSubsystemPair::GetProject() const { return m_project.Get(); }

void CDlgSelectSubsystemPair::SetSubsystemKind(int kind)
{
    m_candidates = CSubsystemChoice::CandidatesOfKind(m_project.Get(), kind);
    // A reused dialog offers the new model's names, never the former one's.
    if (m_started)
        FillCombos();
}

void CDlgSelectSubsystemPair::SetSubsystemTable(const CZoSubsystemTable& table)
{
    m_candidates = CSubsystemChoice::WithoutWaveMarks(table);
    if (m_started)
        FillCombos();
}

void CDlgSelectSubsystemPair::SetTitle(const QString& title)
{
    if (!title.isEmpty())
        setWindowTitle(title);
}

void CDlgSelectSubsystemPair::EnableWaveChoice(bool enable)
{
    m_waveEnabled = enable;
    if (m_started)
        ApplyWaveChoice();
}

void CDlgSelectSubsystemPair::SetSubsystemNames(const QString& first, const QString& second)
{
    m_names[0] = first;
    m_names[1] = second;
    // Only two non-empty names make a preset; with one of them empty FillCombos offers the
    // candidates as usual. The combos are not refilled here, so the names have to be set before
    // the first show or before the next call that refills them.
    m_preset = !first.isEmpty() && !second.isEmpty();
}

void CDlgSelectSubsystemPair::SetModeless(bool modeless, int tag, bool alternateCode)
{
    m_modeless = modeless;
    // The tag is handed back unchanged in Notify, and the alternate code makes OK report 4801
    // instead of 1.
    m_tag = tag;
    m_alternate = alternateCode;
    setModal(!modeless);
}

// The lowest bit picks the group, so every value of which gives 0 or 1. The result is -1 when no
// radio is checked.
int CDlgSelectSubsystemPair::GetWaveRadio(int which) const { return m_waves[which & 1]->checkedId(); }

void CDlgSelectSubsystemPair::SetWaveRadio(int which, int position)
{
    QButtonGroup* group = m_waves[which & 1];
    if (QAbstractButton* b = group->button(position)) {
        b->setChecked(true);
        return;
    }
    // A position without a button, such as -1, clears the group. An exclusive group refuses to
    // uncheck its checked button, so exclusivity is lifted for the loop.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void CDlgSelectSubsystemPair::ApplyWaveChoice()
{
    for (int w = 0; w < 2; ++w) {
        for (QAbstractButton* b : m_waves[w]->buttons())
            b->setEnabled(m_waveEnabled);
        // Each call puts both groups back to the default position, so a radio the user picked
        // earlier is lost when a reused dialog gets EnableWaveChoice again.
        SetWaveRadio(w, m_waveEnabled ? CSubsystemChoice::kWaveModel : CSubsystemChoice::kWaveNone);
    }
}

bool CDlgSelectSubsystemPair::IsOkEnabled() const { return m_buttons->button(QDialogButtonBox::Ok)->isEnabled(); }

void CDlgSelectSubsystemPair::showEvent(QShowEvent* event)
{
    // Only the first show fills the controls; hiding and showing the dialog again keeps what the
    // user chose.
    if (!m_started)
        Start();
    QDialog::showEvent(event);
}

void CDlgSelectSubsystemPair::Start()
{
    m_started = true;
    if (m_modeless) {
        m_buttons->button(QDialogButtonBox::Ok)->setText(CRevoDialogMessages::Text(RevoShellStr::ChooserOkCaption));
        m_buttons->button(QDialogButtonBox::Cancel)->setText(CRevoDialogMessages::Text(RevoShellStr::ChooserCancelCaption));
    }
    ApplyWaveChoice();
    FillCombos();
}

void CDlgSelectSubsystemPair::FillCombos()
{
    m_combos[0]->clear();
    m_combos[1]->clear();
    // Names chosen on an earlier OK are no preset: a reused dialog offers the whole list again.
    if (m_preset) {
        for (int w = 0; w < 2; ++w) {
            m_combos[w]->addItem(m_names[w]);
            m_combos[w]->setCurrentIndex(0);
        }
        // With a preset there is nothing left to choose, so this path skips the locking of the
        // second combo and of OK below.
        return;
    }
    for (const QString& name : m_candidates.Names())
        m_combos[0]->addItem(name);
    // A combo selects its first item by itself when it is filled. Clearing the index forces a
    // deliberate choice, and the second combo and OK stay locked until that choice is made.
    m_combos[0]->setCurrentIndex(-1);
    m_combos[1]->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void CDlgSelectSubsystemPair::OnFirstChanged(int index)
{
    // The handler is public and may be called directly with an index, so the combo is brought in
    // line with it first.
    if (index != m_combos[0]->currentIndex())
        m_combos[0]->setCurrentIndex(index);
    // An index outside the list gives an empty text, and nothing changes then.
    const QString first = m_combos[0]->itemText(index);
    if (first.isEmpty())
        return;
    m_names[0] = first;
    m_combos[1]->clear();
    // The second list depends on the first name and on the two options as they stand now, so
    // changing an option later shows only after the next first choice.
    m_combos[1]->addItems(
        CSubsystemChoice::SecondCandidates(m_project.Get(), m_data.Get(), m_candidates, first, m_connectedOnly, m_allowSame));
    m_combos[1]->setCurrentIndex(-1);
    m_combos[1]->setEnabled(true);
}

void CDlgSelectSubsystemPair::OnSecondChanged(int index)
{
    if (index != m_combos[1]->currentIndex())
        m_combos[1]->setCurrentIndex(index);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void CDlgSelectSubsystemPair::accept()
{
    for (int w = 0; w < 2; ++w) {
        // The plain name is read from the combo again on every OK. A modeless dialog can be
        // accepted several times, and the mark then goes on the plain name instead of on one
        // marked before.
        if (m_combos[w]->currentIndex() >= 0)
            m_names[w] = m_combos[w]->currentText();
        if (m_project && m_waveEnabled)
            m_names[w] = CSubsystemChoice::MarkName(m_project.Get(), m_names[w], GetWaveRadio(w));
    }
    if (m_modeless) {
        // The names are complete before the signal goes out, because the receiver reads them
        // through the getters while handling it.
        emit Notify(kResource, m_alternate ? 4801 : 1, m_tag);
        return;
    }
    QDialog::accept();
}

void CDlgSelectSubsystemPair::reject()
{
    // Escape and the window's close button arrive here too, as do the guards' notices, so a
    // modeless owner hears of each of them as a Cancel.
    if (m_modeless) {
        emit Notify(kResource, 2, m_tag);
        return;
    }
    QDialog::reject();
}
