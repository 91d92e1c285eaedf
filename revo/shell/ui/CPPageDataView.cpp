/*
 * Fills a form from the options object and brings its values back in two steps. ReadControls
 * checks the cell width and copies the controls into members; Apply writes those members to the
 * options without looking at the controls. Apply therefore has to follow a ReadControls that
 * returned true, or it writes the values of an earlier reading. The save button runs both steps
 * and then has the options store themselves.
 */
#include "ui/CPPageDataView.h"

#include "ui/CRevoDialogMessages.h"

#include "model/CHSEAOptions.h"
#include "model/RevoStringIds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

CPPageDataView::CPPageDataView(CHSEAOptions& options, QWidget* parent) : QWidget(parent), m_options(options)
{
    m_decimals = new QComboBox(this);
    m_decimals->setObjectName(QStringLiteral("4078"));
    // Each item's index equals its number of decimals, so currentIndex serves as the option value
    // without conversion.
    for (int i = 0; i <= 9; ++i)
        m_decimals->addItem(QString::number(i));
    m_width = new QLineEdit(this);
    m_width->setObjectName(QStringLiteral("4110"));
    m_filters = new QButtonGroup(this);
    auto* filterRow = new QHBoxLayout;
    const char* filters[] = {"Flat", "A-weighted"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(tr(filters[i]), this);
        radio->setObjectName(QString::number(4795 + i));
        // The id is the option value: 0 for the first filter, 1 for the second.
        m_filters->addButton(radio, i);
        filterRow->addWidget(radio);
    }
    m_useTarget = new QCheckBox(tr("Use default target"), this);
    m_useTarget->setObjectName(QStringLiteral("1007"));
    m_targets = new QLineEdit(this);
    m_targets->setObjectName(QStringLiteral("4566"));
    m_save = new QPushButton(tr("Save as Default"), this);
    m_save->setObjectName(QStringLiteral("4405"));

    auto* form = new QFormLayout(this);
    form->addRow(tr("Decimal places"), m_decimals);
    form->addRow(tr("Cell width"), m_width);
    form->addRow(tr("Weighting filter"), filterRow);
    form->addRow(m_useTarget);
    form->addRow(tr("Default targets"), m_targets);
    form->addRow(m_save);

    // Start: the page shows the options.
    m_decimalPlaces = options.m_decimalPlaces;
    // A negative stored width would wrap to a huge unsigned number. With max, -3 is shown as 0,
    // which ReadControls refuses until the user enters a width in range.
    m_cellWidth = unsigned(std::max(0, options.m_tableCellWidth));
    m_filter = options.m_weightingFilter;
    m_useDefaultTarget = options.m_useDefaultTarget != 0;
    m_targetText = options.GetDefaultTargetsText();
    m_decimals->setCurrentIndex(m_decimalPlaces);
    m_width->setText(QString::number(m_cellWidth));
    // A stored filter other than 0 or 1 has no button, so none is checked and checkedId later
    // gives -1.
    if (QAbstractButton* b = m_filters->button(m_filter))
        b->setChecked(true);
    m_useTarget->setChecked(m_useDefaultTarget);
    m_targets->setText(m_targetText);

    connect(m_save, &QPushButton::clicked, this, &CPPageDataView::OnSaveDefaults);
    // Both signals come only from the user's own edits, so values set by code do not enable the
    // button.
    connect(m_decimals, &QComboBox::activated, this, [this] { m_save->setEnabled(true); });
    connect(m_width, &QLineEdit::textEdited, this, [this] { m_save->setEnabled(true); });
}

bool CPPageDataView::ReadControls()
{
    bool ok = false;
    const uint width = m_width->text().trimmed().toUInt(&ok);
    // toUInt clears ok for empty text, "-5" and "2.5"; the bounds then refuse 0 and 51.
    if (!ok || width < unsigned(kMinCellWidth) || width > unsigned(kMaxCellWidth)) {
        CRevoDialogMessages::ShowText(this, tr("Please enter an integer between %1 and %2.").arg(kMinCellWidth).arg(kMaxCellWidth));
        m_width->setFocus();
        m_width->selectAll();
        return false;
    }
    // The members change only past the check, so a refused width leaves the whole previous reading
    // in place.
    m_cellWidth = width;
    m_decimalPlaces = m_decimals->currentIndex();
    m_filter = m_filters->checkedId();
    m_useDefaultTarget = m_useTarget->isChecked();
    m_targetText = m_targets->text();
    return true;
}

void CPPageDataView::Apply()
{
    m_options.m_decimalPlaces = m_decimalPlaces;
    m_options.m_tableCellWidth = int(m_cellWidth);
    m_options.m_weightingFilter = m_filter;
    m_options.m_useDefaultTarget = m_useDefaultTarget ? 1 : 0;
    m_options.SetDefaultTargets(m_targetText);
}

void CPPageDataView::OnSaveDefaults()
{
    if (!ReadControls())
        return;
    Apply();
    if (m_options.SaveViewOptions()) {
        m_save->setEnabled(false);
        return;
    }
    CRevoDialogMessages::Show(this, RevoStr::MsgOptionsNotSaved);
}
