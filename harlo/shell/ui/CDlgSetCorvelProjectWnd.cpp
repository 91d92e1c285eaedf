#include "ui/CDlgSetCorvelProjectWnd.h"

#include "ui/CHarloFilePrompt.h"

#include "shell/HarloDlgStringIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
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
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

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
    m_project->setReadOnly(true);
    auto* browse = Button(QStringLiteral("..."), QStringLiteral("Button1140"), corvel);
    auto* select = Button(QStringLiteral("Select HSEA Model"), QStringLiteral("Button1032"), corvel);
    m_model = new QLabel(corvel);
    m_model->setObjectName(QStringLiteral("Label1301"));
    m_exterior = new QCheckBox(QStringLiteral("With exterior env."), corvel);
    m_exterior->setObjectName(QStringLiteral("Check1351"));
    m_exterior->setEnabled(false);
    m_target = new QComboBox(corvel);
    m_target->setObjectName(QStringLiteral("Combo1143"));
    m_target->setEditable(true);
    m_target->setInsertPolicy(QComboBox::InsertAlphabetically);
    grid->addWidget(m_project, 0, 0, 1, 2);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(select, 1, 0);
    grid->addWidget(m_model, 1, 1);
    grid->addWidget(m_exterior, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Main Target Cavity\n(Interior Cabin)"), corvel), 2, 0);
    grid->addWidget(m_target, 2, 1, 1, 2);
    layout->addWidget(corvel);

    auto* quill = new QGroupBox(QStringLiteral("Quill Project File"), this);
    auto* quillRow = new QHBoxLayout(quill);
    m_quill = new QLineEdit(quill);
    m_quill->setObjectName(QStringLiteral("Edit1173"));
    m_quill->setReadOnly(true);
    auto* browseQuill = Button(QStringLiteral("..."), QStringLiteral("Button1174"), quill);
    quillRow->addWidget(m_quill);
    quillRow->addWidget(browseQuill);
    layout->addWidget(quill);

    auto* inputs = new QGroupBox(QStringLiteral("Input Powers"), this);
    auto* inputRow = new QHBoxLayout(inputs);
    m_inputs = new QTableWidget(0, 2, inputs);
    m_inputs->setObjectName(QStringLiteral("List1119"));
    m_inputs->setHorizontalHeaderLabels({HarloDlgText(HarloDlgStr::ColumnInputPower), HarloDlgText(HarloDlgStr::ColumnFolder)});
    m_inputs->setColumnWidth(0, 200);
    m_inputs->setColumnWidth(1, 265);
    m_inputs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_inputs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_inputs->verticalHeader()->hide();
    auto* buttons = new QVBoxLayout;
    auto* add = Button(QStringLiteral("+"), QStringLiteral("Button1102"), inputs);
    auto* remove = Button(QStringLiteral("-"), QStringLiteral("Button1141"), inputs);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    inputRow->addWidget(m_inputs);
    inputRow->addLayout(buttons);
    layout->addWidget(inputs);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CDlgSetCorvelProjectWnd::Browse);
    connect(select, &QPushButton::clicked, this, &CDlgSetCorvelProjectWnd::SelectHseaModel);
    connect(add, &QPushButton::clicked, this, &CDlgSetCorvelProjectWnd::AddInputPowers);
    connect(remove, &QPushButton::clicked, this, &CDlgSetCorvelProjectWnd::RemoveInputPowers);
    connect(browseQuill, &QPushButton::clicked, this, &CDlgSetCorvelProjectWnd::BrowseQuill);

    // Read-only: only the post-processor project can change.
    const bool editable = m_rules.IsEditable();
    for (QWidget* w : {static_cast<QWidget*>(browse), static_cast<QWidget*>(add), static_cast<QWidget*>(remove),
                       static_cast<QWidget*>(select), static_cast<QWidget*>(m_target)})
        w->setEnabled(editable);
    ShowData();
}

void CDlgSetCorvelProjectWnd::ShowData()
{
    m_project->setText(m_rules.m_corvelFile);
    m_model->setText(m_rules.m_hseaModel);
    m_exterior->setChecked(m_rules.m_exteriorEnv != 0);
    m_target->clear();
    QStringList choices = m_rules.TargetChoices();
    choices.sort();
    m_target->addItems(choices);
    m_target->setEditText(m_rules.m_mainTarget);
    m_quill->setText(m_rules.m_quillFile);
    const auto rows = m_rules.InputRows();
    m_inputs->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* file = new QTableWidgetItem(rows[size_t(r)].file);
        file->setData(Qt::UserRole, r);
        m_inputs->setItem(r, 0, file);
        m_inputs->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].folder));
    }
    m_inputs->sortItems(0);
}

void CDlgSetCorvelProjectWnd::Browse()
{
    m_rules.m_mainTarget = m_target->currentText();
    const QString path = CHarloFilePrompt::Open(this, HarloDlgText(HarloDlgStr::TitleCorvelProject),
                                                HarloDlgText(HarloDlgStr::FilterCorvelProject), m_rules.m_corvelFile);
    if (path.isEmpty())
        return;
    bool opened = false;
    {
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
    CDlgSelHseaModelWnd dialog(models, listed, m_rules.m_corvelFile, this);
    if (dialog.exec() == QDialog::Accepted)
        m_rules.SelectHseaModel(models, dialog.GetSelectedIndex());
    ShowData();
}

void CDlgSetCorvelProjectWnd::AddInputPowers()
{
    m_rules.m_mainTarget = m_target->currentText();
    const QStringList paths = CHarloFilePrompt::OpenMany(this, HarloDlgText(HarloDlgStr::TitleInputPower),
                                                         HarloDlgText(HarloDlgStr::FilterInputPower));
    m_rules.AddInputFiles(paths);
    ShowData();
}

void CDlgSetCorvelProjectWnd::RemoveInputPowers()
{
    m_rules.m_mainTarget = m_target->currentText();
    std::vector<int> rows;
    for (const QModelIndex& index : m_inputs->selectionModel()->selectedRows())
        rows.push_back(m_inputs->item(index.row(), 0)->data(Qt::UserRole).toInt());
    if (m_rules.RemoveInputRows(rows))
        ShowData();
}

void CDlgSetCorvelProjectWnd::BrowseQuill()
{
    const QString path = CHarloFilePrompt::Open(this, HarloDlgText(HarloDlgStr::TitleQuillProject),
                                                HarloDlgText(HarloDlgStr::FilterQuillProject), m_rules.m_quillFile);
    if (!path.isEmpty()) {
        m_rules.m_quillFile = path;
        m_quill->setText(path);
    }
}

void CDlgSetCorvelProjectWnd::accept()
{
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
        item->setData(Qt::UserRole, i);
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setEnabled(listed);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void CDlgSelHseaModelWnd::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_index = item->data(Qt::UserRole).toInt();
    QDialog::accept();
}
