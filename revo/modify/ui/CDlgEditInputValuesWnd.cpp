/*
 * Edits a private copy of one function's band values in a two-column table. A typed text travels
 * from itemChanged to OnItemChanged and into m_values, which accepts or refuses it, and the kept
 * value is then written back to the cell. The function itself is only read while the dialog is
 * open. Edit runs the dialog modally and commits m_values to the function after an accepted,
 * changed session.
 */
#include "ui/CDlgEditInputValuesWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "element/CZoFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgEditInputValuesWnd::CDlgEditInputValuesWnd(const CZoFunc& function, QWidget* parent)
    : QDialog(parent), m_values(function), m_table(new QTableWidget(this)), m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("EditInputValues"));
    const auto* power = dynamic_cast<const CZoPowerFunc*>(&function);
    // A power function is titled by its subsystem; another kind, or one whose subsystem is empty,
    // falls back to the function's own name.
    const QString subsystem = power ? power->GetSubsystem() : QString();
    setWindowTitle(tr("Edit Values - %1").arg(subsystem.isEmpty() ? function.GetName() : subsystem));
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({tr("Freq. [Hz]"), ValueHeading(function.GetID())});
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_filling = true;
    m_table->setRowCount(m_values.GetCount());
    for (int i = 0; i < m_values.GetCount(); ++i) {
        auto* freq = new QTableWidgetItem(CGfxUtil::GetManipulatedFrequencyString(m_values.GetFreq(i)));
        // Only the value column may be typed in: OnItemChanged ignores column 0, so an edited
        // frequency would show in the table without reaching m_values.
        freq->setFlags(freq->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(i, 0, freq);
        m_table->setItem(i, 1, new QTableWidgetItem(CInputPowerValues::ValueText(m_values.GetValue(i))));
    }
    m_filling = false;
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the rows are filled, so the initial setItem calls do not arrive here as
    // typed values.
    connect(m_table, &QTableWidget::itemChanged, this, &CDlgEditInputValuesWnd::OnItemChanged);
    m_table->installEventFilter(this);
    resize(360, 480);
}

bool CDlgEditInputValuesWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The cell's editor commits on Return and lets the key travel on to the dialog, which would
    // press OK before the typed value was even stored: the table keeps Return.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString CDlgEditInputValuesWnd::ValueHeading(int typeId)
{
    switch (typeId) {
    case ElementType::InputPowerFunc:
        return tr("Power [W]");
    case ElementType::EnergyFunc:
        return tr("Energy [J]");
    case ElementType::InputFuncKind2:
        return tr("Pressure [Pa]");
    case ElementType::InputFuncKind3:
        return tr("Velocity [m/s]");
    default:
        return tr("Value");
    }
}

void CDlgEditInputValuesWnd::OnItemChanged(QTableWidgetItem* item)
{
    // Row i of the table is band i of m_values, so the item's row serves directly as the band
    // index.
    if (m_filling || item->column() != 1)
        return;
    const int row = item->row();
    if (m_values.SetValueText(row, item->text()))
        m_error->clear();
    else
        m_error->setText(m_values.GetError());
    // The cell shows what is kept: the new value, or the old one back after a refused text.
    m_filling = true;
    // setText emits itemChanged again when the text differs. Without the flag the nested call
    // would read the formatted text back as a typed value, and after a refusal it could clear the
    // reason just shown.
    item->setText(CInputPowerValues::ValueText(m_values.GetValue(row)));
    m_filling = false;
}

bool CDlgEditInputValuesWnd::Edit(CZoFunc& function, QWidget* parent)
{
    CDlgEditInputValuesWnd dialog(function, parent);
    // False covers both Cancel and an OK with nothing changed, so a caller that announces new
    // values on true stays quiet in both cases.
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted || !dialog.Values().IsChanged())
        return false;
    return dialog.Values().Commit(function);
}
