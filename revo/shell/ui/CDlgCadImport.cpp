/*
 * Asks for the length unit, scale and grouping of a CAD import; the widgets themselves hold the
 * answers, and the getters read them on demand.
 */
#include "ui/CDlgCadImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

CDlgCadImport::CDlgCadImport(const QString& fileName, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Import Nastran File"));
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(fileName, this));
    m_units = new QComboBox(this);
    // Each unit's code travels as item data, so GetUnits returns the code and not the row. The
    // first row added becomes current, which makes millimetre, code 2, the default.
    const std::pair<const char*, int> units[] = {
        {"Millimetre", 2}, {"Metre", 6}, {"Centimetre", 10}, {"Inch", 1},
        {"Foot", 4},       {"Mile", 5},  {"Kilometre", 7},   {"Mil", 8}, {"Micron", 9}, {"Microinch", 11},
    };
    for (const auto& [name, code] : units)
        m_units->addItem(tr(name), code);
    form->addRow(tr("Length unit:"), m_units);
    m_scale = new QDoubleSpinBox(this);
    // The spin box rounds its range to its decimals: with the default two, the lower bound of 1e-6
    // would become 0 and allow a zero scale.
    m_scale->setDecimals(6);
    m_scale->setRange(1e-6, 1e6);
    m_scale->setValue(1.0);
    form->addRow(tr("Model scale:"), m_scale);
    m_byPID = new QCheckBox(tr("A group for each property"), this);
    m_byPID->setChecked(true);
    form->addRow(m_byPID);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int CDlgCadImport::GetUnits() const
{
    return m_units->currentData().toInt();
}

void CDlgCadImport::SetUnits(int units)
{
    // A code not in the list, such as 3, gives -1 and leaves the present choice alone.
    const int i = m_units->findData(units);
    if (i >= 0)
        m_units->setCurrentIndex(i);
}

float CDlgCadImport::GetScale() const
{
    return float(m_scale->value());
}

bool CDlgCadImport::GetGroupByPID() const
{
    return m_byPID->isChecked();
}
