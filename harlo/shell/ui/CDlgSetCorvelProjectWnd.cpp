/*
 * Edits the settings held by a CDlgSetCorvelProject: the project file, its HSEA model, the target
 * cavity and, in a pane of its own, the input sources. The widgets are a view of the rules: each
 * action first saves the typed target, lets the rules work under a wait cursor, and then shows
 * their data again through ShowData. Opening a project leads straight on to the choice of a model,
 * made in a second small dialog that returns an index into the list it was given.
 */
#include "ui/CDlgSetCorvelProjectWnd.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CHarloFilePrompt.h"
#include "ui/CModelSourceInputsPane.h"

#include "shell/HarloDlgStringIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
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

/// The wait cursor for as long as the sibling or the model program works.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt stacks override cursors, so each one set needs one restore. The destructor gives it on
    // every way out of the block.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The rules are kept by reference and must outlive the dialog, which writes to them before OK as
// well: Cancel does not take back what was changed.
CDlgSetCorvelProjectWnd::CDlgSetCorvelProjectWnd(CDlgSetCorvelProject& rules, QWidget* parent)
    : QDialog(parent), m_rules(rules)
{
    setObjectName(QStringLiteral("Dlg24171"));
    setWindowTitle(QStringLiteral("Corvel Project File Settings"));
    auto* layout = new QVBoxLayout(this);

    auto* corvel = new QGroupBox(QStringLiteral("Corvel Project File"), this);
    auto* grid = new QGridLayout(corvel);
    m_project = new QLineEdit(corvel);
    m_project->setObjectName(QStringLiteral("Edit1139"));
    // The path changes only through Browse, so that the rules open each file shown here.
    m_project->setReadOnly(true);
    auto* browse = Button(QStringLiteral("..."), QStringLiteral("Button1140"), corvel);
    auto* select = Button(QStringLiteral("Select HSEA Model"), QStringLiteral("Button1032"), corvel);
    m_model = new QLabel(corvel);
    m_model->setObjectName(QStringLiteral("Label1301"));
    m_exterior = new QCheckBox(QStringLiteral("With exterior env."), corvel);
    m_exterior->setObjectName(QStringLiteral("Check1351"));
    // The box only displays what the rules hold; the user cannot switch it.
    m_exterior->setEnabled(false);
    m_target = new QComboBox(corvel);
    m_target->setObjectName(QStringLiteral("Combo1143"));
    m_target->setEditable(true);
    // A text entered with Return joins the choices at its sorted place, in keeping with the sorted
    // list from ShowData.
    m_target->setInsertPolicy(QComboBox::InsertAlphabetically);
    grid->addWidget(m_project, 0, 0, 1, 2);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(select, 1, 0);
    grid->addWidget(m_model, 1, 1);
    grid->addWidget(m_exterior, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Main Target Cavity\n(Interior Cabin)"), corvel), 2, 0);
    grid->addWidget(m_target, 2, 1, 1, 2);
    layout->addWidget(corvel);

    // The pane gets two callbacks: one saves the typed target in the rules, the other shows all
    // data again. The second reaches m_pane through ShowData, so it can run only after this
    // assignment is done.
    m_pane = std::make_unique<CModelSourceInputsPane>(
        this, layout, m_rules, m_rules.m_quillFile, [this] { m_rules.m_mainTarget = m_target->currentText(); },
        [this] { ShowData(); });

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CDlgSetCorvelProjectWnd::Browse);
    connect(select, &QPushButton::clicked, this, &CDlgSetCorvelProjectWnd::SelectHseaModel);

    // Read-only: only the post-processor project can change.
    const bool editable = m_rules.IsEditable();
    // The casts give the list a single element type; the three classes differ, and the loop could
    // not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(browse), static_cast<QWidget*>(select), static_cast<QWidget*>(m_target)})
        w->setEnabled(editable);
    m_pane->SetEditable(editable);
    ShowData();
}

// Defined here, where CModelSourceInputsPane is a complete type, as the owning pointer needs to
// delete the pane.
CDlgSetCorvelProjectWnd::~CDlgSetCorvelProjectWnd() = default;

// Clearing the combo box drops a target typed but not yet saved, so the callers copy it into the
// rules first.
void CDlgSetCorvelProjectWnd::ShowData()
{
    m_project->setText(m_rules.m_corvelFile);
    m_model->setText(m_rules.m_hseaModel);
    m_exterior->setChecked(m_rules.m_exteriorEnv != 0);
    m_target->clear();
    QStringList choices = m_rules.TargetChoices();
    choices.sort();
    m_target->addItems(choices);
    // The text is set last, because clear and addItems change it: the first item added to an empty
    // box becomes the current one. The target need not be among the choices.
    m_target->setEditText(m_rules.m_mainTarget);
    m_pane->Show();
}

void CDlgSetCorvelProjectWnd::Browse()
{
    // Saved before the prompt, since ShowData would otherwise put the old target back.
    m_rules.m_mainTarget = m_target->currentText();
    const QString path = CHarloFilePrompt::Open(this, HarloDlgText(HarloDlgStr::TitleCorvelProject),
                                                HarloDlgText(HarloDlgStr::FilterCorvelProject), m_rules.m_corvelFile);
    if (path.isEmpty())
        return;
    bool opened = false;
    {
        // The inner block ends the wait cursor before the data is shown and the model dialog
        // opens.
        WaitCursor wait;
        opened = m_rules.OnBrowse(path);
    }
    ShowData();
    // The hybrid model is chosen at once from the project just opened.
    if (opened)
        SelectHseaModel();
}

void CDlgSetCorvelProjectWnd::SelectHseaModel()
{
    m_rules.m_mainTarget = m_target->currentText();
    std::vector<CDlgSetCorvelProject::HseaModel> models;
    bool listed = false;
    {
        WaitCursor wait;
        listed = m_rules.ListHseaModels(models);
    }
    if (!listed && m_rules.m_corvelFile.isEmpty())
        return; // no project chosen yet: the rules have said so
    // If a project is set but its models could not be listed, the dialog still opens, with OK
    // disabled.
    CDlgSelHseaModelWnd dialog(models, listed, m_rules.m_corvelFile, this);
    // The index counts in this same vector, so models must stay unchanged between the dialog and
    // this call.
    if (CZoModalDialogs::Exec(dialog) == QDialog::Accepted)
        m_rules.SelectHseaModel(models, dialog.GetSelectedIndex());
    ShowData();
}

// This and the next two methods only pass the call on, so the owner of the dialog need not know
// the pane.
void CDlgSetCorvelProjectWnd::AddInputPowers()
{
    m_pane->AddInputPowers();
}

void CDlgSetCorvelProjectWnd::RemoveInputPowers()
{
    m_pane->RemoveInputPowers();
}

void CDlgSetCorvelProjectWnd::BrowseQuill()
{
    m_pane->BrowseQuill();
}

void CDlgSetCorvelProjectWnd::accept()
{
    // The combo box has no signal connected to the rules, so the target typed last must be fetched
    // before Ok checks and stores.
    m_rules.m_mainTarget = m_target->currentText();
    bool ok = false;
    {
        WaitCursor wait;
        ok = m_rules.Ok();
    }
    if (ok)
        QDialog::accept();
    else
        ShowData();
}

CDlgSelHseaModelWnd::CDlgSelHseaModelWnd(const std::vector<CDlgSetCorvelProject::HseaModel>& models, bool listed,
                                         const QString& file, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg24172"));
    setWindowTitle(QStringLiteral("Select HSEA Model"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QFileInfo(file).fileName(), this);
    label->setObjectName(QStringLiteral("Label1301"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1331"));
    for (int i = 0; i < int(models.size()); ++i) {
        auto* item = new QListWidgetItem(models[size_t(i)].name, m_list);
        // Each item carries its index in models, so the result does not depend on its place in the
        // list.
        item->setData(Qt::UserRole, i);
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setEnabled(listed);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // accept is virtual, so this connection reaches the override below and a double click stores
    // the index as OK does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void CDlgSelHseaModelWnd::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    // With no current item the dialog stays open, so an accepted dialog has an index set from a
    // real entry.
    if (!item)
        return;
    m_index = item->data(Qt::UserRole).toInt();
    QDialog::accept();
}
