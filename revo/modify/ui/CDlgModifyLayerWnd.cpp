/*
 * Edits the layers of a trim through m_logic, which holds the working copies, the text of the
 * edits and the rules. Choosing a row makes the logic load that layer, and ShowFields then shows
 * the rows that fit its type. Before a type, material or button command the edits are read back
 * into the logic, because the refresh afterwards overwrites them. Two child windows, for trim
 * functions and for modulus tables, hand their results to the same logic. The functions at the end
 * keep one modeless instance in g_dialog.
 */
#include "ui/CDlgModifyLayerWnd.h"

#include "framework/CZoCommandGuard.h"

#include "ui/CDlgFuncTableWnd.h"
#include "ui/CDlgModifyTrimFuncWnd.h"

#include "trim/CZoTrim.h"
#include "framework/CZoModalLoop.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the dialog is destroyed, so a closed dialog that deleted itself
// leaves no dangling pointer and a new one can be opened.
QPointer<CDlgModifyLayerWnd> g_dialog;
}

CDlgModifyLayerWnd::CDlgModifyLayerWnd(CModelData* model, CZoTrimDatabase* database, const QString& cavity,
                                       const QString& shell, CZoTrim* trim, CZoTrim* partner, QWidget* parent)
    : CChildEditDialog(parent)
    , m_logic(std::make_unique<CDlgModifyLayer>(model, database, cavity, shell, trim, partner))
{
    setObjectName(QString::number(CDlgModifyLayer::kResource));
    setWindowTitle(tr("Trim Layers"));
    setAttribute(Qt::WA_DeleteOnClose);
    // What it edits going by any path (its model, database or trim map): no more input, then it
    // closes as a Cancel from the event loop.
    m_logic->SetGone([this] {
        // Disabling acts at once, while the posted reject runs later; no click can reach the logic
        // in between.
        setEnabled(false);
        CZoModalLoop::Post(this, [this] { reject(); });
    });

    auto* cavityEdit = new QLineEdit(cavity, this);
    cavityEdit->setObjectName(QStringLiteral("4365"));
    cavityEdit->setReadOnly(true);
    auto* shellEdit = new QLineEdit(shell, this);
    shellEdit->setObjectName(QStringLiteral("4364"));
    shellEdit->setReadOnly(true);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("4701"));
    m_grid->setHorizontalHeaderLabels({tr("No."), tr("Type"), tr("t(mm)")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 34);

    m_type = new QButtonGroup(this);
    auto* types = new QHBoxLayout;
    const int ids[] = {4702, 4703, 4704, 4710};
    const char* names[] = {"Fiber", "Foam", "Plate", "Gap"};
    // The group id is the type index used by the logic (0 Fiber, 1 Foam, 2 Plate, 3 Gap). The
    // object names do not run on evenly: Gap has the index 3 but the name 4710.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(tr(names[i]), this);
        radio->setObjectName(QString::number(ids[i]));
        m_type->addButton(radio, i);
        types->addWidget(radio);
    }
    m_material = new QComboBox(this);
    m_material->setObjectName(QStringLiteral("4779"));
    types->addWidget(m_material, 1);

    auto* form = new QFormLayout;
    // Kept so that ShowFields can hide a whole row, label included, and not just the edit.
    m_form = form;
    for (int field : CDlgModifyLayer::Fields()) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(field));
        // The user can't type here, but ShowFields and ReadEdits treat this edit like the others.
        if (field == CDlgModifyLayer::kShear)
            edit->setReadOnly(true);
        m_edits[field] = edit;
        form->addRow(CDlgModifyLayer::FieldName(field), edit);
    }
    m_layerText = new QLineEdit(this);
    m_layerText->setObjectName(QStringLiteral("4566"));
    m_layerText->setReadOnly(true);
    form->addRow(tr("Layer"), m_layerText);

    auto* tools = new QHBoxLayout;
    const std::pair<int, const char*> buttons[] = {{2002, "Add"}, {4005, "Apply"}, {2003, "Delete"},
                                                   {4535, "Up"},  {4536, "Down"},  {57643, "Undo"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(tr(text), this);
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        // id = id stores a copy for the click, which comes long after the loop has ended.
        connect(button, &QPushButton::clicked, this, [this, id = id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
        tools->addWidget(button);
    }
    // These three have handlers of their own and do not go through OnCommand, so they are
    // connected one by one below, once their object names are set.
    const std::pair<int, const char*> more[] = {{2584, "Functions..."}, {1017, "E(f)..."}, {1018, "Loss factor(f)..."}};
    for (const auto& [id, text] : more) {
        auto* button = new QPushButton(tr(text), this);
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        tools->addWidget(button);
    }
    // The modulus tables show for a layer whose modulus depends on frequency (ShowLayer).
    GetButton(1017)->hide();
    GetButton(1018)->hide();
    connect(GetButton(2584), &QPushButton::clicked, this, &CDlgModifyLayerWnd::OpenTrimFunc);
    connect(GetButton(1017), &QPushButton::clicked, this, [this] { OpenModulusTable(true); });
    connect(GetButton(1018), &QPushButton::clicked, this, [this] { OpenModulusTable(false); });
    m_functionTrim = new QCheckBox(tr("Defined by functions"), this);
    m_functionTrim->setObjectName(QStringLiteral("1020"));
    m_tDist = new QCheckBox(tr("Thickness distribution"), this);
    m_tDist->setObjectName(QStringLiteral("1007"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_functionTrim);
    checks->addWidget(m_tDist);
    checks->addStretch();

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgModifyLayerWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgModifyLayerWnd::reject);

    auto* names2 = new QHBoxLayout;
    names2->addWidget(new QLabel(tr("Cavity"), this));
    names2->addWidget(cavityEdit);
    names2->addWidget(new QLabel(tr("Shell"), this));
    names2->addWidget(shellEdit);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names2);
    layout->addLayout(types);
    layout->addLayout(middle, 1);
    layout->addLayout(tools);
    layout->addLayout(checks);
    layout->addWidget(box);
    resize(620, 480);

    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { ShowLayer(row); });
    connect(m_type, &QButtonGroup::idClicked, this, &CDlgModifyLayerWnd::OnType);
    // activated fires for a choice by the user and not for clear, addItems or setCurrentIndex, so
    // refilling the box does not call OnMaterial.
    connect(m_material, qOverload<int>(&QComboBox::activated), this, &CDlgModifyLayerWnd::OnMaterial);
    connect(m_functionTrim, &QCheckBox::toggled, this, [this](bool on) {
        m_logic->SetFunctionTrim(on);
        UpdateButtons();
    });
    connect(m_tDist, &QCheckBox::toggled, this, [this](bool on) { m_logic->m_tDist = on; });

    // Showing the initial state must not count as a change by the user: unblocked, setChecked
    // would call SetFunctionTrim through the toggled handler.
    m_functionTrim->blockSignals(true);
    m_functionTrim->setChecked(m_logic->m_functionTrim);
    m_functionTrim->blockSignals(false);
    FillGrid();
    // A trim without layers has no row to choose, so the fields are filled from the logic's
    // starting state alone.
    if (m_logic->GetCopy().GetLayerCount() > 0)
        ShowLayer(0);
    else
        ShowFields();
    UpdateButtons();
}

CDlgModifyLayerWnd::~CDlgModifyLayerWnd() = default;

QLineEdit* CDlgModifyLayerWnd::GetEdit(int id) const
{
    // Edits that are not property fields, such as cavity (4365), shell (4364) and layer text
    // (4566), are found by object name; an unknown id gives null.
    auto it = m_edits.find(id);
    return it != m_edits.end() ? it->second : findChild<QLineEdit*>(QString::number(id));
}

QPushButton* CDlgModifyLayerWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

QCheckBox* CDlgModifyLayerWnd::GetCheckBox(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

int CDlgModifyLayerWnd::GetCurrentLayer() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_grid->rowCount() ? row : -1;
}

void CDlgModifyLayerWnd::SetCurrentLayer(int index)
{
    m_grid->setCurrentCell(index, 0);
    m_grid->selectRow(index);
    ShowLayer(index);
}

void CDlgModifyLayerWnd::FillGrid()
{
    // Remembered because changing the row count can move the current cell. It is restored below if
    // that row still exists: with row 2 current and 2 rows left, 2 < 2 fails and the caller has to
    // choose a row.
    const int current = GetCurrentLayer();
    const auto rows = m_logic->GetGridRows();
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const auto& r = rows[size_t(i)];
        const QString texts[] = {r.number, r.type, r.thickness};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == 1 && r.locked) {
                item->setForeground(Qt::red);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            m_grid->setItem(i, c, item);
        }
    }
    if (current >= 0 && current < int(rows.size()))
        m_grid->setCurrentCell(current, 0);
    m_tDist->setEnabled(m_logic->IsTDistEnabled());
    // Blocked so that a refresh from the logic does not run the handler that writes the box back
    // to it.
    m_tDist->blockSignals(true);
    m_tDist->setChecked(m_logic->m_tDist);
    m_tDist->blockSignals(false);
}

void CDlgModifyLayerWnd::ShowLayer(int index)
{
    // The logic loads the layer before anything is drawn, as ShowFields and GetMaterials read its
    // state. A refused index leaves the screen unchanged.
    if (!m_logic->ShowLayer(index))
        return;
    GetButton(1017)->setVisible(m_logic->HasModulusTable(index, true));
    GetButton(1018)->setVisible(m_logic->HasModulusTable(index, false));
    m_grid->setCurrentCell(index, 0);
    ShowFields();
    m_material->clear();
    m_material->addItems(m_logic->GetMaterials());
    // No material is preselected; the layer's own values stand in the edits, and picking a
    // material is an action that may replace them.
    m_material->setCurrentIndex(-1);
}

void CDlgModifyLayerWnd::ShowFields()
{
    const int type = m_logic->m_typeIndex;
    if (QAbstractButton* radio = m_type->button(type))
        radio->setChecked(true);
    else if (m_type->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // switched off for a moment. This happens when the layer's type has no radio button and
        // the previous layer's type is still marked.
        m_type->setExclusive(false);
        m_type->checkedButton()->setChecked(false);
        m_type->setExclusive(true);
    }
    for (auto& [field, edit] : m_edits) {
        edit->setText(m_logic->m_text[field]);
        // Thickness is shown for every layer. The other fields show for an unlocked layer if its
        // type and the method use them, and a locked layer hides them. For kShear on a locked
        // layer both parts of the test are false and the row disappears.
        const bool visible = !m_logic->IsShownLayerLocked() || field == CDlgModifyLayer::kThickness
            ? CDlgModifyLayer::IsFieldVisible(field, type, m_logic->GetMethod())
            : false;
        m_form->setRowVisible(edit, visible || field == CDlgModifyLayer::kThickness);
    }
    m_layerText->setText(m_logic->m_layerText);
}

void CDlgModifyLayerWnd::ReadEdits()
{
    // Hidden rows are read too; they hold the text ShowFields put there, so nothing is lost for
    // fields that do not show.
    for (auto& [field, edit] : m_edits)
        m_logic->m_text[field] = edit->text();
}

void CDlgModifyLayerWnd::OnType(int index)
{
    // Reading first keeps what was typed, since ShowFields replaces the text of every edit. The
    // material list is refilled because the logic now stands on another type.
    ReadEdits();
    m_logic->ChooseType(index);
    ShowFields();
    m_material->clear();
    m_material->addItems(m_logic->GetMaterials());
    m_material->setCurrentIndex(-1);
}

void CDlgModifyLayerWnd::OnMaterial(int index)
{
    ReadEdits();
    // The material is passed by its text, not its position. If the logic refuses it, the edits
    // keep what the user typed.
    if (m_logic->ChooseMaterial(m_material->itemText(index)))
        ShowFields();
}

void CDlgModifyLayerWnd::OnCommand(int id)
{
    ReadEdits();
    // Follows the layer through the command so that the right row is chosen afterwards. Deleting
    // row 2 of 3 gives min(2, 1) = 1, and deleting the last remaining layer gives min(0, -1) = -1,
    // which selects nothing.
    int current = GetCurrentLayer();
    bool changed = false;
    switch (id) {
    case 2002:
        changed = m_logic->Add();
        current = m_logic->GetCopy().GetLayerCount() - 1;
        break;
    case 4005: changed = m_logic->Apply(current); break;
    case 2003:
        changed = m_logic->Delete(current);
        current = std::min(current, m_logic->GetCopy().GetLayerCount() - 1);
        break;
    case 4535:
        // The index moves just when the layer did: row 2 becomes 1 after a successful move and
        // stays 2 after a refused one.
        changed = m_logic->MoveUp(current);
        current -= changed ? 1 : 0;
        break;
    case 4536:
        changed = m_logic->MoveDown(current);
        current += changed ? 1 : 0;
        break;
    case 57643:
        m_logic->Undo();
        changed = true;
        break;
    default: break;
    }
    if (changed) {
        FillGrid();
        // The range is checked again since Undo may leave fewer layers than the remembered index
        // needs.
        if (current >= 0 && current < m_logic->GetCopy().GetLayerCount())
            SetCurrentLayer(current);
    }
    UpdateButtons();
}

void CDlgModifyLayerWnd::UpdateButtons()
{
    // A trim defined by functions has its layer commands disabled, but Undo (57643) stays
    // available.
    const bool layered = !m_logic->m_functionTrim;
    for (int id : {2002, 4005, 2003, 4535, 4536, 57643})
        GetButton(id)->setEnabled(layered || id == 57643);
    m_ok->setEnabled(m_logic->IsOkEnabled());
}

void CDlgModifyLayerWnd::OpenTrimFunc()
{
    // One at a time: an open one goes first.
    if (m_trimFunc)
        m_trimFunc->reject();
    // The child gets pointers to the copies inside m_logic, not to the trims given to the
    // constructor. This dialog is its parent, so it does not outlive them.
    m_trimFunc = new CDlgModifyTrimFuncWnd(&m_logic->GetCopy(), m_logic->GetPartnerCopy(), this);
    connect(m_trimFunc, &CDlgModifyTrimFuncWnd::closedWith, this, [this](bool ok) {
        if (ok) {
            // The logic is told first, because UpdateButtons then asks it whether OK is allowed.
            m_logic->OnTrimFuncOk();
            UpdateButtons();
        }
    });
    m_trimFunc->show();
}

void CDlgModifyLayerWnd::OpenModulusTable(bool young)
{
    // The index is taken once, so the table goes back to the layer it was made from even if the
    // current row changes while it is open.
    const int index = GetCurrentLayer();
    CFuncTableEdit table;
    // The order matters: the logic fills the table, then m_runTable shows it, if one is set. A
    // false result from either step leaves the layer untouched.
    if (!m_logic->MakeModulusTable(index, young, table) || !m_runTable || !m_runTable(table))
        return;
    m_logic->ApplyModulusTable(index, young, table);
    UpdateButtons();
}

void CDlgModifyLayerWnd::accept()
{
    ReadEdits();
    // A false result keeps the dialog open with its input; otherwise closing is left to
    // AcceptChecked.
    if (!m_logic->OnOK())
        return;
    AcceptChecked();
}

CDlgModifyLayerWnd* OpenModifyLayerDialog(CModelData* model, CZoTrimDatabase* database, const QString& cavity,
                                          const QString& shell, CZoTrim* trim, CZoTrim* partner, QWidget* parent)
{
    // Returns null if a dialog is already open, and leaves that one as it is; callers have to
    // allow for null.
    if (g_dialog)
        return nullptr;
    g_dialog = new CDlgModifyLayerWnd(model, database, cavity, shell, trim, partner, parent);
    g_dialog->show();
    return g_dialog;
}

CDlgModifyLayerWnd* GetModifyLayerDialog()
{
    return g_dialog;
}

void CloseModifyLayerDialog()
{
    if (CDlgModifyLayerWnd* dlg = g_dialog) {
        // Cleared before reject, so code that runs during the closing already sees no open dialog.
        g_dialog = nullptr;
        dlg->reject();
    }
}
