/*
 * Offers three kinds of source project as radio buttons and turns the checked one into a number
 * and back; the order of the texts is the numbering.
 */
#include "ui/CDlgNewProject.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgNewProject::CDlgNewProject(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewProjectDlg"));
    setWindowTitle(QStringLiteral("Create New Project"));
    auto* layout = new QVBoxLayout(this);
    const char* texts[3] = {"From a Revo project file.", "From a Corvel project file.", "From a Fennic project file."};
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(QLatin1String(texts[i]), this);
        layout->addWidget(m_kinds[i]);
    }
    // One button is checked from the start, so OK has a kind to give at once.
    m_kinds[0]->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CDlgNewProject::GetKind() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_kinds[i]->isChecked())
            return i;
    }
    // Reached only with no button checked; it then gives the first kind.
    return 0;
}

// A kind outside 0 to 2 leaves the choice as it was.
void CDlgNewProject::SetKind(int kind)
{
    if (kind >= 0 && kind < 3)
        m_kinds[kind]->setChecked(true);
}
