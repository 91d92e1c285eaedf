/*
 * Builds the Quill project group and the input-power table into a dialog's layout and carries
 * their button clicks to the rows object and path string the dialog handed over. The pane keeps
 * references to both, so they must outlive it. Adding and removing call m_beforeChange, then
 * change the rows, then call m_changed; the table itself is filled from the rows in Show. Picking
 * a Quill file uses neither callback and writes the string and its edit directly.
 */
#include "ui/CModelSourceInputsPane.h"

#include "ui/CHarloFilePrompt.h"

#include "shell/CModelSourceInputs.h"
#include "shell/HarloDlgStringIds.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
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

} // namespace

CModelSourceInputsPane::CModelSourceInputsPane(QWidget* dialog, QVBoxLayout* layout, CModelSourceInputs& inputs,
                                               QString& quillFile, std::function<void()> beforeChange,
                                               std::function<void()> changed)
    : m_dialog(dialog)
    , m_rows(inputs)
    , m_quillFile(quillFile)
    , m_beforeChange(std::move(beforeChange))
    , m_changed(std::move(changed))
{
    auto* quill = new QGroupBox(QStringLiteral("Quill Project File"), dialog);
    auto* quillRow = new QHBoxLayout(quill);
    m_quill = new QLineEdit(quill);
    m_quill->setObjectName(QStringLiteral("Edit1173"));
    m_quill->setReadOnly(true);
    auto* browseQuill = Button(QStringLiteral("..."), QStringLiteral("Button1174"), quill);
    quillRow->addWidget(m_quill);
    quillRow->addWidget(browseQuill);
    layout->addWidget(quill);

    auto* group = new QGroupBox(QStringLiteral("Input Powers"), dialog);
    auto* inputRow = new QHBoxLayout(group);
    m_inputs = new QTableWidget(0, 2, group);
    m_inputs->setObjectName(QStringLiteral("List1119"));
    m_inputs->setHorizontalHeaderLabels({HarloDlgText(HarloDlgStr::ColumnInputPower), HarloDlgText(HarloDlgStr::ColumnFolder)});
    m_inputs->setColumnWidth(0, 200);
    m_inputs->setColumnWidth(1, 265);
    // selectedRows() in RemoveInputPowers reports only rows selected across every column, so a
    // click on one cell has to select its whole row.
    m_inputs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_inputs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_inputs->verticalHeader()->hide();
    auto* buttons = new QVBoxLayout;
    m_add = Button(QStringLiteral("+"), QStringLiteral("Button1102"), group);
    m_remove = Button(QStringLiteral("-"), QStringLiteral("Button1141"), group);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    inputRow->addWidget(m_inputs);
    inputRow->addLayout(buttons);
    layout->addWidget(group);

    // The dialog is the context object, so these connections end with it. The lambdas hold a bare
    // this, so the pane must exist for as long as the buttons can be clicked.
    QObject::connect(m_add, &QPushButton::clicked, dialog, [this] { AddInputPowers(); });
    QObject::connect(m_remove, &QPushButton::clicked, dialog, [this] { RemoveInputPowers(); });
    QObject::connect(browseQuill, &QPushButton::clicked, dialog, [this] { BrowseQuill(); });
}

void CModelSourceInputsPane::Show()
{
    m_quill->setText(m_quillFile);
    const auto& rows = m_rows.InputRows();
    m_inputs->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* file = new QTableWidgetItem(rows[size_t(r)].file);
        // Sorting moves rows away from their index in InputRows, so the file cell carries that
        // index with it. With files b, a the table shows a first, but its cell still holds 1, the
        // number RemoveInputPowers hands on.
        file->setData(Qt::UserRole, r);
        m_inputs->setItem(r, 0, file);
        m_inputs->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].folder));
    }
    // Sorted once, after filling: with live sorting on, setting column 0 could move the row and
    // put the folder beside another file.
    m_inputs->sortItems(0);
}

void CModelSourceInputsPane::AddInputPowers()
{
    m_beforeChange();
    const QStringList paths = CHarloFilePrompt::OpenMany(m_dialog, HarloDlgText(HarloDlgStr::TitleInputPower),
                                                         HarloDlgText(HarloDlgStr::FilterInputPower));
    m_rows.AddInputFiles(paths);
    m_changed();
}

void CModelSourceInputsPane::RemoveInputPowers()
{
    m_beforeChange();
    std::vector<int> rows;
    for (const QModelIndex& index : m_inputs->selectionModel()->selectedRows())
        rows.push_back(m_inputs->item(index.row(), 0)->data(Qt::UserRole).toInt());
    // The dialog is refreshed only when the rows report a removal; with nothing selected they get
    // an empty list.
    if (m_rows.RemoveInputRows(rows))
        m_changed();
}

void CModelSourceInputsPane::BrowseQuill()
{
    const QString path = CHarloFilePrompt::Open(m_dialog, HarloDlgText(HarloDlgStr::TitleQuillProject),
                                                HarloDlgText(HarloDlgStr::FilterQuillProject), m_quillFile);
    // An empty path leaves both the stored project and the shown one as they were.
    if (!path.isEmpty()) {
        m_quillFile = path;
        m_quill->setText(path);
    }
}

void CModelSourceInputsPane::SetEditable(bool editable)
{
    m_add->setEnabled(editable);
    m_remove->setEnabled(editable);
}
