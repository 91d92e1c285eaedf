/*
 * Shows the symmetric-copy option as one check box, filled at construction; the options change
 * only when Apply writes it back as 1 or 0.
 */
#include "ui/CPPageModel.h"

#include "model/CHSEAOptions.h"

#include <QCheckBox>
#include <QVBoxLayout>

CPPageModel::CPPageModel(CHSEAOptions& options, QWidget* parent) : QWidget(parent), m_options(options)
{
    m_check = new QCheckBox(tr("Symmetric copy"), this);
    m_check->setObjectName(QStringLiteral("1007"));
    m_check->setChecked(options.m_symmetricCopy != 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_check);
    layout->addStretch();
}

void CPPageModel::Apply() { m_options.SetSymmetricCopy(m_check->isChecked() ? 1 : 0); }
