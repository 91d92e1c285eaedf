/*
 * Takes up to three file paths from the user and copies them to the logic object, whose mode picks
 * the title, the second row's label and the file filters. The constructor fills the fields from
 * the logic, and accept writes them back before OnOK decides whether the dialog closes. Editing
 * the project field runs UpdateOk, so an empty project path is the one input stopped before OnOK.
 */
#include "ui/CDlgImportProjectFileWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "exchange/CDlgImportProjectFile.h"
#include "exchange/RevoExchangeStringIds.h"

#include "framework/ui/CMultiFileDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

CDlgImportProjectFileWnd::CDlgImportProjectFileWnd(CDlgImportProjectFile& logic, QWidget* parent)
    : QDialog(parent), m_logic(logic)
{
    setObjectName(QString::number(CDlgImportProjectFile::kResource));
    const int mode = logic.GetMode();
    setWindowTitle(mode == CDlgImportProjectFile::kCorvelProject ? tr("SEA Modeller Project")
                   : mode == CDlgImportProjectFile::kBexVaOne     ? tr("Bex Project with a VA One Model")
                                                                  : tr("Bex Project"));
    auto* grid = new QGridLayout;
    // Object names are the ids in decimal; GetEdit and the findChild call below find the widgets
    // by them.
    auto addRow = [&](int row, const QString& label, const char* editId, int buttonId, int filterId) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editId));
        auto* browse = new QToolButton(this);
        browse->setObjectName(QString::number(buttonId));
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        browse->setIconSize(QSize(16, 16));
        // Captures edit and filterId by value, because addRow's locals are gone by the time of a
        // click.
        connect(browse, &QToolButton::clicked, this, [this, edit, filterId] { Browse(edit, filterId); });
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        return edit;
    };
    const bool vaOne = mode == CDlgImportProjectFile::kBexVaOne;
    m_project = addRow(0, tr("Project file:"), "4566", 1029,
                       mode == CDlgImportProjectFile::kCorvelProject ? RevoExchangeStr::FilterCorvelProject
                                                                     : RevoExchangeStr::FilterBexProject);
    m_second = addRow(1, vaOne ? tr("VA One model:") : tr("Post-processor project:"), "4567", 1019,
                      vaOne ? RevoExchangeStr::FilterXmlFile : RevoExchangeStr::FilterQuillProject);
    m_data = addRow(2, tr("CLF magnification (XML):"), "4568", 1041, RevoExchangeStr::FilterXmlFile);
    // The third row is built in both cases and only hidden here, so m_data stays valid and accept
    // still writes its path back.
    if (vaOne) {
        // The CLF magnifications are not read with a VA One model.
        for (QWidget* w : {static_cast<QWidget*>(m_data), static_cast<QWidget*>(findChild<QToolButton*>(QStringLiteral("1041")))})
            w->setVisible(false);
        // The label has no object name, so it is reached through its grid cell.
        if (QLayoutItem* label = grid->itemAtPosition(2, 0); label && label->widget())
            label->widget()->setVisible(false);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgImportProjectFileWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after m_ok is set, since the setText below can call UpdateOk at once.
    connect(m_project, &QLineEdit::textChanged, this, &CDlgImportProjectFileWnd::UpdateOk);
    m_project->setText(logic.m_projectPath);
    m_second->setText(logic.m_secondPath);
    m_data->setText(logic.m_dataPath);
    // Setting an empty text on an empty field emits no textChanged, so OK would otherwise start
    // enabled.
    UpdateOk();
}

QLineEdit* CDlgImportProjectFileWnd::GetEdit(int id) const
{
    // Gives null when no line edit has that id, for example 1029, which names a browse button.
    return findChild<QLineEdit*>(QString::number(id));
}

void CDlgImportProjectFileWnd::Browse(QLineEdit* edit, int filterId)
{
    const QString path = CZoModalDialogs::OpenFileName(
        this, windowTitle(), edit->text(),
        CMultiFileDialog::ConvertFilter(RevoExchangeText(filterId)).join(QStringLiteral(";;")));
    // An empty path leaves the field as it was.
    if (!path.isEmpty())
        edit->setText(path);
}

void CDlgImportProjectFileWnd::UpdateOk()
{
    // Trims as accept does, so a path of blanks counts as empty.
    m_ok->setEnabled(!m_project->text().trimmed().isEmpty());
}

void CDlgImportProjectFileWnd::accept()
{
    // OnOK takes no arguments, so the paths must be stored first; if it returns false, the dialog
    // stays open and the logic keeps the new values.
    m_logic.m_projectPath = m_project->text().trimmed();
    m_logic.m_secondPath = m_second->text().trimmed();
    m_logic.m_dataPath = m_data->text().trimmed();
    if (m_logic.OnOK())
        QDialog::accept();
}
