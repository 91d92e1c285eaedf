/*
 * Puts the trim calculation options on screen and moves them between the Qt controls and the
 * m_logic object. The caller sets the values through Logic() and then calls Init(), which copies
 * them into the controls; until then the controls hold only their construction defaults. On OK,
 * accept() copies the radio and check box states back, and m_logic judges the three typed texts.
 * Controls carry numeric ids as object names, and the Get functions find the edits and check boxes
 * by them.
 */
#include "ui/CDlgTrimCalcOptionWnd.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Makes one exclusive set of radio buttons and appends them to the row. The group is needed
// because the radios share the dialog as parent, and Qt would otherwise let only one of them be
// checked across all three sets. Group ids count from 0 and match the stored option value, while
// object names count from firstId: with 4309 the second button has id 1 and name 4310.
QButtonGroup* Radios(QWidget* parent, int firstId, const QStringList& texts, QHBoxLayout* row)
{
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i], parent);
        radio->setObjectName(QString::number(firstId + i));
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    return group;
}

} // namespace

CDlgTrimCalcOptionWnd::CDlgTrimCalcOptionWnd(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(CDlgTrimCalcOption::kResource));
    setWindowTitle(tr("Trim Calculation Options"));
    m_angle = new QLineEdit(this);
    m_angle->setObjectName(QStringLiteral("4566"));
    m_resolution = new QLineEdit(this);
    m_resolution->setObjectName(QStringLiteral("4567"));
    m_idlf = new QLineEdit(this);
    m_idlf->setObjectName(QStringLiteral("4568"));
    auto* methods = new QHBoxLayout;
    m_method = Radios(this, 4305, {tr("Method 0"), tr("Method 1")}, methods);
    auto* factors = new QHBoxLayout;
    m_factor = Radios(this, 4309, {tr("1.0"), tr("0.8")}, factors);
    auto* rebuilds = new QHBoxLayout;
    m_rebuild = Radios(this, 1011, {tr("Rebuild 0"), tr("Rebuild 1")}, rebuilds);
    m_unpeak = new QCheckBox(tr("IL unpeak"), this);
    m_unpeak->setObjectName(QStringLiteral("1007"));
    m_stiffness = new QCheckBox(tr("Modified stiffness"), this);
    m_stiffness->setObjectName(QStringLiteral("1012"));
    m_plateDefaults = new QCheckBox(tr("Default plate loss factor and mass"), this);
    m_plateDefaults->setObjectName(QStringLiteral("1014"));

    auto* form = new QFormLayout;
    form->addRow(tr("Max field angle (deg)"), m_angle);
    form->addRow(tr("Field angle resolution"), m_resolution);
    form->addRow(tr("Calculation method"), methods);
    form->addRow(QString(), m_unpeak);
    form->addRow(QString(), m_stiffness);
    form->addRow(tr("Initial cavity IDLF"), m_idlf);
    form->addRow(tr("Factor"), factors);
    form->addRow(tr("Hybrid rebuild"), rebuilds);
    form->addRow(QString(), m_plateDefaults);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgTrimCalcOptionWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    // idClicked fires for user clicks only, not for setChecked(), so Init() sets the enabled state
    // of this box itself.
    connect(m_method, &QButtonGroup::idClicked, this, [this](int id) { m_unpeak->setEnabled(id != 0); });
}

CDlgTrimCalcOptionWnd::~CDlgTrimCalcOptionWnd() = default;

void CDlgTrimCalcOptionWnd::Init()
{
    m_logic.OnInit();
    m_angle->setText(QString::number(m_logic.m_maxFieldAngle));
    m_resolution->setText(QString::number(m_logic.m_fieldAngleRes));
    m_idlf->setText(m_logic.m_initCavityIDlfText);
    // button() returns null for a stored value that has no radio. The group then stays unchecked,
    // checkedId() gives -1, and accept() has to cope with that.
    if (QAbstractButton* b = m_method->button(m_logic.m_calcMethod))
        b->setChecked(true);
    if (QAbstractButton* b = m_factor->button(m_logic.m_factorChoice))
        b->setChecked(true);
    if (QAbstractButton* b = m_rebuild->button(m_logic.m_hybridRebuildChoice))
        b->setChecked(true);
    m_unpeak->setChecked(m_logic.m_ilUnpeak);
    m_unpeak->setEnabled(m_logic.IsILUnpeakEnabled());
    m_stiffness->setChecked(m_logic.m_modifiedStiffness);
    m_plateDefaults->setChecked(m_logic.m_plateDefaults);
    m_plateDefaults->setEnabled(m_logic.IsPlateDefaultsEnabled());
}

QLineEdit* CDlgTrimCalcOptionWnd::GetEdit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

// The type in findChild matters: the second rebuild radio and the stiffness check box are both
// named 1012, and only the check box matches here.
QCheckBox* CDlgTrimCalcOptionWnd::GetCheckBox(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

// Takes the id of the first radio of a set; another id, even that of a second radio such as 4306,
// gives null.
QButtonGroup* CDlgTrimCalcOptionWnd::GetGroup(int firstId) const
{
    return firstId == 4305 ? m_method : firstId == 4309 ? m_factor : firstId == 1011 ? m_rebuild : nullptr;
}

// Stores the choices first, since OnOK() receives only the three texts as arguments. When it
// returns false, QDialog::accept() is skipped and the dialog stays open with the user's input
// still in place.
void CDlgTrimCalcOptionWnd::accept()
{
    // With no radio checked the stored method is kept, so a value that the dialog cannot show
    // survives an OK.
    m_logic.m_calcMethod = m_method->checkedId() >= 0 ? m_method->checkedId() : m_logic.m_calcMethod;
    // Unlike the method and the rebuild choice, an unchecked factor group is stored as 0, the 1.0
    // entry, because max(0, -1) is 0.
    m_logic.m_factorChoice = std::max(0, m_factor->checkedId());
    m_logic.m_hybridRebuildChoice = m_rebuild->checkedId() >= 0 ? m_rebuild->checkedId() : m_logic.m_hybridRebuildChoice;
    m_logic.m_ilUnpeak = m_unpeak->isChecked();
    m_logic.m_modifiedStiffness = m_stiffness->isChecked();
    m_logic.m_plateDefaults = m_plateDefaults->isChecked();
    if (!m_logic.OnOK(m_angle->text(), m_resolution->text(), m_idlf->text()))
        return;
    QDialog::accept();
}
