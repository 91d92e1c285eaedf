/*
 * Edits the project-file settings of a model through a dialog that keeps little itself: the values
 * live in the CDlgSetRevoProject passed by reference, which must outlive the dialog. ShowData
 * copies them into the controls; Browse and SelectModel store the main target's text in the rules,
 * call them, then run ShowData again. A typed path passes through TakeTypedPath before a model is
 * chosen or OK is taken, so a newly typed file is read first. The second dialog only lists model
 * projects and hands back the chosen index and name, while input powers and the post-processor
 * project are left to CModelSourceInputsPane.
 */
#include "ui/CDlgSetRevoProjectWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CHarloFilePrompt.h"
#include "ui/CModelSourceInputsPane.h"

#include "shell/HarloDlgStringIds.h"

#include "core/IHarloUserInteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* Button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

CDlgSetRevoProjectWnd::CDlgSetRevoProjectWnd(CDlgSetRevoProject& rules, QWidget* parent)
    : QDialog(parent), m_rules(rules)
{
    setObjectName(QStringLiteral("Dlg1147"));
    setWindowTitle(QStringLiteral("Revo Project File Settings"));
    auto* layout = new QVBoxLayout(this);

    auto* revo = new QGroupBox(QStringLiteral("Revo Project File"), this);
    auto* grid = new QGridLayout(revo);
    m_project = new QLineEdit(revo);
    m_project->setObjectName(QStringLiteral("Edit1109"));
    m_project->setToolTip(QStringLiteral("Type the path of the Revo project file, or choose it with \"...\""));
    auto* browse = Button(QStringLiteral("..."), QStringLiteral("Button1105"), revo);
    auto* select = Button(QStringLiteral("Select Model"), QStringLiteral("Button1032"), revo);
    m_model = new QLabel(revo);
    m_model->setObjectName(QStringLiteral("Label1301"));
    m_target = new QComboBox(revo);
    m_target->setObjectName(QStringLiteral("Combo1143"));
    m_target->setEditable(true);
    // Text the user enters goes into the list at its alphabetical place, which works because
    // ShowData sorts the choices before adding them.
    m_target->setInsertPolicy(QComboBox::InsertAlphabetically);
    grid->addWidget(m_project, 0, 0, 1, 2);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(select, 1, 0);
    grid->addWidget(m_model, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Main Target Cavity\n(Interior Cabin)"), revo), 2, 0);
    grid->addWidget(m_target, 2, 1, 1, 2);
    layout->addWidget(revo);

    // The pane gets two callbacks: one saves the target text, which until then exists only in the
    // combo box, the other redraws this dialog. It must be made before SetEditable and ShowData
    // run below, as both use m_pane.
    m_pane = std::make_unique<CModelSourceInputsPane>(
        this, layout, m_rules, m_rules.m_quillFile, [this] { m_rules.m_mainTarget = m_target->currentText(); },
        [this] { ShowData(); });

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    // QDialog::accept is virtual, so this reaches the override below, which may refuse to close.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CDlgSetRevoProjectWnd::Browse);
    connect(select, &QPushButton::clicked, this, &CDlgSetRevoProjectWnd::SelectModel);
    // Leaving the field reads a typed file's cavities at once; a missing one is said on OK.
    connect(m_project, &QLineEdit::editingFinished, this, [this] { TakeTypedPath(false); });

    // Read-only: only the post-processor project can change.
    const bool editable = m_rules.IsEditable();
    for (QWidget* w : {static_cast<QWidget*>(browse), static_cast<QWidget*>(select), static_cast<QWidget*>(m_target)})
        w->setEnabled(editable);
    m_project->setReadOnly(!editable);
    m_pane->SetEditable(editable);
    ShowData();
}

// Defined here, where CModelSourceInputsPane is complete: the header only declares it, and
// unique_ptr needs the full type to delete it.
CDlgSetRevoProjectWnd::~CDlgSetRevoProjectWnd() = default;

// Refilling the combo box discards its text, so a caller that wants to keep it must store it in
// m_mainTarget first. Adding items to the empty box selects the first one, so setEditText comes
// last to bring the target back, even one that is not among the choices.
void CDlgSetRevoProjectWnd::ShowData()
{
    m_project->setText(m_rules.m_projectFile);
    m_model->setText(m_rules.m_modelProjectName);
    m_target->clear();
    QStringList choices = m_rules.TargetChoices();
    choices.sort();
    m_target->addItems(choices);
    m_target->setEditText(m_rules.m_mainTarget);
    m_pane->Show();
}

void CDlgSetRevoProjectWnd::Browse()
{
    m_rules.m_mainTarget = m_target->currentText();
    const QString path = CHarloFilePrompt::Open(this, HarloDlgText(HarloDlgStr::TitleRevoProject),
                                                HarloDlgText(HarloDlgStr::FilterRevoProject), m_rules.m_projectFile);
    if (path.isEmpty())
        return;
    m_project->setText(path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rules.OnBrowse(path);
    QApplication::restoreOverrideCursor();
    // The field now shows the path the rules hold, whatever was set above.
    ShowData();
}

// True means the caller may go on, not that a file was read: a read-only or blank field, or a path
// the rules already hold, changes nothing. Both paths are cleaned before they are compared, so
// with "C:/work/a.prj" held, a typed " C:/work/./a.prj " counts as the same and is not read again.
bool CDlgSetRevoProjectWnd::TakeTypedPath(bool sayMissing)
{
    const QString path = QDir::cleanPath(m_project->text().trimmed());
    if (m_project->isReadOnly() || m_project->text().trimmed().isEmpty()
        || path == QDir::cleanPath(m_rules.m_projectFile))
        return true;
    // A folder fails this test too. The rules and the typed text stay as they are, so the path can
    // be corrected.
    if (!QFileInfo(path).isFile()) {
        if (sayMissing)
            HarloUser().ShowMessage(HarloDlgText(HarloDlgStr::MsgRevoProjectMissing, {QDir::toNativeSeparators(path)}));
        return false;
    }
    // A typed path is read as one chosen with "...".
    m_rules.m_mainTarget = m_target->currentText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rules.OnBrowse(path);
    QApplication::restoreOverrideCursor();
    ShowData();
    return true;
}

void CDlgSetRevoProjectWnd::SelectModel()
{
    if (!TakeTypedPath(true))
        return;
    m_rules.m_mainTarget = m_target->currentText();
    std::vector<std::pair<int, QString>> models;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool listed = m_rules.ListModelProjects(models);
    QApplication::restoreOverrideCursor();
    // With neither a list nor a project file there is nothing to show. When a file is held the
    // dialog opens even if listing failed, and an empty list leaves its OK disabled.
    if (!listed && m_rules.m_projectFile.isEmpty())
        return;
    CDlgSelRevoModelWnd dialog(models, m_rules.m_projectFile, this);
    if (CZoModalDialogs::Exec(dialog) == QDialog::Accepted)
        m_rules.SelectModelProject(dialog.GetSelectedIndex(), dialog.GetSelectedName());
    ShowData();
}

void CDlgSetRevoProjectWnd::AddInputPowers()
{
    m_pane->AddInputPowers();
}

void CDlgSetRevoProjectWnd::RemoveInputPowers()
{
    m_pane->RemoveInputPowers();
}

void CDlgSetRevoProjectWnd::BrowseQuill()
{
    m_pane->BrowseQuill();
}

// The dialog closes only when a typed path exists and the rules' Ok returns true. If Ok refuses,
// only the pane is redrawn, so the path and target stay as entered.
void CDlgSetRevoProjectWnd::accept()
{
    if (!TakeTypedPath(true))
        return;
    m_rules.m_mainTarget = m_target->currentText();
    if (m_rules.Ok())
        QDialog::accept();
    else
        m_pane->Show();
}

CDlgSelRevoModelWnd::CDlgSelRevoModelWnd(const std::vector<std::pair<int, QString>>& models, const QString& file,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg2007"));
    setWindowTitle(QStringLiteral("Select Revo Model Tab"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QFileInfo(file).fileName(), this);
    label->setObjectName(QStringLiteral("Label1301"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1331"));
    // The index travels with the item because it need not equal the row: for (3, "A") and (7,
    // "B"), choosing the second row gives 7, not 1.
    for (const auto& [index, name] : models) {
        auto* item = new QListWidgetItem(name, m_list);
        item->setData(Qt::UserRole, index);
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Without a model program to list, there is nothing to choose.
    box->button(QDialogButtonBox::Ok)->setEnabled(!models.empty());
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void CDlgSelRevoModelWnd::accept()
{
    // OK or a double click without a current item leaves the dialog open; the index stays -1 and
    // the name empty until a choice is taken.
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_index = item->data(Qt::UserRole).toInt();
    m_name = item->text();
    QDialog::accept();
}
