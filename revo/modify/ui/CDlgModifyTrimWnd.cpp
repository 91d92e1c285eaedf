/*
 * Lets the user pick a cavity and a shell and edit the trims on that face in a working copy, which
 * OK hands to the logic to commit. User actions change m_logic first, and Refresh then rebuilds
 * the lists, edits and button states from it. m_filling marks the times when code, not the user,
 * changes the widgets, so that their handlers stay quiet. m_layerOpen locks the controls while the
 * modeless layer dialog works on a trim of this face. Changes that concern the application table
 * also refill it when it is open.
 */
#include "ui/CDlgModifyTrimWnd.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgModifyDampingLayersWnd.h"
#include "ui/CDlgModifyLayerWnd.h"
#include "ui/CDlgTrimGapListWnd.h"
#include "ui/CDlgModifyTrimAppliWnd.h"
#include "ui/CDlgTrimCalcOptionWnd.h"
#include "ui/CEditListCtrl.h"
#include "ui/IModifyDialogHost.h"
#include "ui/ModifyWindowFunctions.h"

#include "modify/CDlgModifyDampingLayers.h"
#include "modify/CDlgModifyLayer.h"
#include "modify/CDlgTrimCalcOption.h"

#include "gfx/CNumberText.h"
#include "trim/CZoTrimDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

/// Every column takes the width its texts and its heading need, never less than its least width
/// (the header measures headings in bold, as it draws them once a row is selected), and the list
/// the width its columns need: no number and no heading is cut.
void FitColumns(QTableWidget* table, const std::vector<int>& least)
{
    // Room for the vertical scroll bar is counted whether or not it is showing. With a frame of 1,
    // a bar of 17 and columns of 150, 18 and 70, the least width is 2 + 17 + 238 = 257.
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table->columnCount(); ++c) {
        table->resizeColumnToContents(c);
        // The column was just fitted to its contents, so columnWidth is the needed width here:
        // with a least width of 52, a need of 40 gives 52 and a need of 80 stays 80. Columns
        // beyond the end of the list have no least width.
        table->setColumnWidth(c, std::max(c < int(least.size()) ? least[size_t(c)] : 0, table->columnWidth(c)));
        width += table->columnWidth(c);
    }
    table->setMinimumWidth(width);
}

} // namespace

namespace {

QPointer<CDlgModifyTrimWnd> g_dialog;

// The flags replace Qt's defaults, which would make every item editable. FillTrimList asks for
// editable cells in the two area columns only.
QTableWidgetItem* Cell(const QString& text, bool editable = false)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

CDlgModifyTrimWnd::CDlgModifyTrimWnd(int modelIndex, bool modal, QWidget* parent)
    : QDialog(parent)
    , m_logic(std::make_unique<CDlgModifyTrim>(modelIndex, modal))
{
    setObjectName(QString::number(CDlgModifyTrim::kResource));
    setWindowTitle(tr("Modify Trims"));
    CloseWhenEditedDataGo(this, m_logic->Session());
    // Without this attribute closing only hides a modal dialog, so whoever created it still owns
    // it and can read from it afterwards.
    if (!modal)
        setAttribute(Qt::WA_DeleteOnClose);

    m_cavity = new QComboBox(this);
    m_cavity->setObjectName(QStringLiteral("4779"));
    m_shells = new QTableWidget(0, 3, this);
    m_shells->setObjectName(QStringLiteral("4782"));
    m_shells->setHorizontalHeaderLabels({tr("Shell"), QString(), tr("Area(m^2)")});
    m_shells->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_shells->setSelectionMode(QAbstractItemView::SingleSelection);
    m_shells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_shells->setColumnWidth(0, 150);
    m_shells->setColumnWidth(1, 18);
    m_shells->setColumnWidth(2, 70);
    m_shells->verticalHeader()->hide();
    // The trims are edited where they are, a click on a cell of the selected row.
    m_trims = new revo::CEditListCtrl(this);
    m_trims->setColumnCount(5);
    m_trims->setObjectName(QStringLiteral("4700"));
    m_trims->setHorizontalHeaderLabels({tr("No."), tr("Area(%)"), tr("Area(m^2)"), tr("Tt(mm)"), tr("Td(mm)")});
    m_trims->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_trims->setSelectionMode(QAbstractItemView::SingleSelection);
    m_trims->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 5; ++c)
        m_trims->setColumnWidth(c, c == 0 ? 30 : c == 2 ? 70 : 52);
    m_trims->verticalHeader()->hide();

    m_spaceThickness = new QLineEdit(this);
    m_spaceThickness->setObjectName(QStringLiteral("4567"));
    m_spaceValue = new QLineEdit(this);
    m_spaceValue->setObjectName(QStringLiteral("4568"));
    m_exclude = new QLineEdit(this);
    m_exclude->setObjectName(QStringLiteral("4566"));
    // The filter sees Enter before the edit does; see eventFilter.
    for (QLineEdit* edit : {m_spaceThickness, m_spaceValue, m_exclude})
        edit->installEventFilter(this);

    auto* tools = new QHBoxLayout;
    tools->addWidget(AddButton(2002, tr("Add"), tr("Add a trim")));
    tools->addWidget(AddButton(2003, tr("Delete"), tr("Delete the selected trim")));
    tools->addWidget(AddButton(1013, tr("Layers..."), tr("Layers of the selected trim")));
    tools->addWidget(AddButton(1015, tr("Damping..."), tr("Damping layers of the selected trim")));
    tools->addWidget(AddButton(57643, tr("Restore"), tr("Restore the shell from the model")));
    tools->addWidget(AddButton(4798, tr("TL"), tr("Result table of the face")));
    tools->addWidget(AddButton(4797, tr("Result 2"), tr("Second result table of the face")));
    tools->addStretch();

    auto* face = new QGridLayout;
    face->addWidget(new QLabel(tr("Space thickness (mm)"), this), 0, 0);
    face->addWidget(m_spaceThickness, 0, 1);
    face->addWidget(new QLabel(tr("Space value"), this), 0, 2);
    face->addWidget(m_spaceValue, 0, 3);
    face->addWidget(new QLabel(tr("Excluded area (%)"), this), 1, 0);
    face->addWidget(m_exclude, 1, 1);

    auto* more = new QHBoxLayout;
    more->addWidget(AddButton(1019, tr("Other Face")));
    more->addWidget(AddButton(1029, tr("Calculation Options...")));
    more->addWidget(AddButton(1041, tr("Trim Application...")));
    more->addWidget(AddButton(1042, tr("Gaps..."), tr("Trim gaps of the face")));
    more->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgModifyTrimWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgModifyTrimWnd::reject);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_shells, 2);
    lists->addWidget(m_trims, 3);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Cavity"), this));
    top->addWidget(m_cavity, 1);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(tools);
    layout->addLayout(face);
    layout->addLayout(more);
    layout->addWidget(buttons);
    resize(640, 460);

    // activated is sent for a user's choice and not for setCurrentIndex, so code that moves the
    // box must also tell the logic, as SelectCavity does.
    connect(m_cavity, qOverload<int>(&QComboBox::activated), this, &CDlgModifyTrimWnd::OnCavityChosen);
    connect(m_shells, &QTableWidget::cellClicked, this, [this](int row, int) { OnShellClicked(row); });
    // itemChanged is also sent when code sets an item, so every fill of this list must run with
    // m_filling set.
    connect(m_trims, &QTableWidget::itemChanged, this, &CDlgModifyTrimWnd::OnTrimCellChanged);
    connect(m_spaceThickness, &QLineEdit::editingFinished, this, &CDlgModifyTrimWnd::ApplySpace);
    connect(m_spaceValue, &QLineEdit::editingFinished, this, &CDlgModifyTrimWnd::ApplySpace);
    connect(m_exclude, &QLineEdit::editingFinished, this, &CDlgModifyTrimWnd::ApplyExclude);

    m_filling = true;
    m_cavity->addItems(m_logic->GetCavities());
    // findText gives -1 for a cavity that is not in the list, which leaves the box without a
    // choice.
    m_cavity->setCurrentIndex(m_cavity->findText(CDlgModifyTrim::RememberedCavity()));
    m_filling = false;
    Refresh();
    // A modal dialog brings the application table up with it; a modeless one leaves that to button
    // 1041.
    if (modal)
        OnApplicationTable();
}

CDlgModifyTrimWnd::~CDlgModifyTrimWnd()
{
    // The layer dialog's last word must not reach a dialog that is going.
    if (CDlgModifyLayerWnd* layer = GetModifyLayerDialog())
        layer->disconnect(this);
    // Both windows are closed here, while m_logic and its session still exist. Left to Qt, child
    // windows would go only in the base class destructor, after the members of this class are
    // destroyed.
    CloseModifyLayerDialog();
    CloseModifyTrimAppliDialog();
}

// The id becomes the object name by which GetButton finds the button, and it also picks the
// handler. An id without a case gives a button that does nothing when clicked, so a new button
// needs a case here.
QPushButton* CDlgModifyTrimWnd::AddButton(int id, const QString& text, const QString& tip)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    // Keeps Enter elsewhere in the dialog from pressing this button.
    button->setAutoDefault(false);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    switch (id) {
    case 2002: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnAdd); break;
    case 2003: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnDelete); break;
    case 1013: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnLayers); break;
    case 1015: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnDamping); break;
    case 57643: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnRestore); break;
    case 4798: connect(button, &QPushButton::clicked, this, [this] { OnResultTable(36); }); break;
    case 4797: connect(button, &QPushButton::clicked, this, [this] { OnResultTable(47); }); break;
    case 1019: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnOtherFace); break;
    case 1042: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnGapList); break;
    case 1029: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnCalcOptions); break;
    case 1041: connect(button, &QPushButton::clicked, this, &CDlgModifyTrimWnd::OnApplicationTable); break;
    default: break;
    }
    return button;
}

QLineEdit* CDlgModifyTrimWnd::GetEdit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

// Gives null for an id that no button carries. UpdateControls uses the result unchecked, so each
// id listed there must have been added in the constructor.
QPushButton* CDlgModifyTrimWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

// Safe to call after a refused change too: the widgets then show what the logic holds. The shell
// selection comes from the logic, while the selected trim row is carried over by FillTrimList.
void CDlgModifyTrimWnd::Refresh()
{
    FillShellList();
    FillTrimList();
    UpdateControls();
}

void CDlgModifyTrimWnd::FillShellList()
{
    m_filling = true;
    const auto& rows = m_logic->GetShellRows();
    m_shells->setRowCount(int(rows.size()));
    int chosen = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        m_shells->setItem(i, 0, Cell(rows[size_t(i)].name));
        m_shells->setItem(i, 1, Cell(rows[size_t(i)].mark));
        m_shells->setItem(i, 2, Cell(CNumberText::Significant(rows[size_t(i)].area, 3)));
        // The chosen shell is found by name, so it stays selected when its row number changes.
        // When no row matches, the list is left without a selection.
        if (rows[size_t(i)].name == m_logic->GetShell())
            chosen = i;
    }
    FitColumns(m_shells, {150, 18, 70});
    m_shells->clearSelection();
    if (chosen >= 0) {
        m_shells->selectRow(chosen);
        m_shells->setCurrentCell(chosen, 0);
    }
    m_filling = false;
}

void CDlgModifyTrimWnd::FillTrimList()
{
    // Without the flag each setItem below would reach OnTrimCellChanged, which would take the
    // filled text for an edit and queue another refresh, and so on without end.
    m_filling = true;
    // Read before the row count changes, since removing rows also removes their selection.
    const int selected = GetSelectedTrimRow();
    const auto rows = m_logic->GetTrimRows();
    m_trims->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const auto& r = rows[size_t(i)];
        m_trims->setItem(i, 0, Cell(QString::number(i + 1)));
        // One decimal, with the padding cut off: 12.34 is printed as "  12.3" and shown as "12.3".
        // The cell is rounded, so an edit starts from the rounded text, not from the stored value.
        m_trims->setItem(i, 1, Cell(QString::asprintf("%6.1f", r.areaPercent).trimmed(), true));
        m_trims->setItem(i, 2, Cell(CNumberText::Significant(r.areaM2, 3), true));
        m_trims->setItem(i, 3, Cell(QString::asprintf("%6.1f", r.thicknessMm).trimmed()));
        m_trims->setItem(i, 4, Cell(QString::asprintf("%6.1f", r.dampingMm).trimmed()));
    }
    FitColumns(m_trims, {30, 52, 70, 52, 52});
    // If three trims become two, a selection on row 1 stays on row 1, now perhaps another trim,
    // while row 2 is not selected again because 2 is not below 2.
    if (selected >= 0 && selected < int(rows.size()))
        m_trims->selectRow(selected);
    double spaceMm = 0.0;
    double spaceValue = 0.0;
    double exclude = 0.0;
    m_logic->GetFaceValues(spaceMm, spaceValue, exclude);
    // Six significant digits: 12.5 stays "12.5" and 1234567 becomes "1.23457e+06".
    m_spaceThickness->setText(QString::number(spaceMm, 'g', 6));
    m_spaceValue->setText(QString::number(spaceValue, 'g', 6));
    m_exclude->setText(QString::number(exclude, 'g', 6));
    m_filling = false;
}

void CDlgModifyTrimWnd::UpdateControls()
{
    // The layer dialog holds pointers to the current trim, and its closing handler uses the trim's
    // row number. Adding, deleting, restoring or moving to another face from here is therefore
    // locked until it closes.
    const bool edit = m_logic->CanEdit() && !m_layerOpen;
    for (int id : {2002, 2003, 1013, 1015, 57643, 1042})
        GetButton(id)->setEnabled(edit);
    for (QWidget* w : std::initializer_list<QWidget*>{m_trims, m_spaceThickness, m_spaceValue, m_exclude})
        w->setEnabled(edit);
    m_cavity->setEnabled(!m_layerOpen);
    m_shells->setEnabled(!m_layerOpen);
    GetButton(1019)->setEnabled(!m_layerOpen);
    // The result tables belong to the model's database; a locked shell is not read out.
    GetButton(4798)->setEnabled(ResultElement(36) != nullptr);
    GetButton(4797)->setEnabled(ResultElement(47) != nullptr);
    m_ok->setEnabled(m_logic->IsOkEnabled() && !m_layerOpen);
}

// Does nothing when the table is not open, so callers need not check.
void CDlgModifyTrimWnd::RefreshApplicationTable()
{
    if (CDlgModifyTrimAppliWnd* table = GetModifyTrimAppliDialog())
        table->RefillTable();
}

void CDlgModifyTrimWnd::SelectCavity(const QString& cavity)
{
    // Moves the box and then the logic, for callers other than the box itself, such as the
    // application table. A cavity missing from the box clears its choice but is still handed to
    // the logic.
    m_filling = true;
    m_cavity->setCurrentIndex(m_cavity->findText(cavity));
    m_filling = false;
    m_logic->SelectCavity(cavity);
    Refresh();
}

void CDlgModifyTrimWnd::SelectShell(const QString& shell)
{
    m_logic->SelectShell(shell);
    Refresh();
}

void CDlgModifyTrimWnd::OnCavityChosen(int index)
{
    if (m_filling)
        return;
    m_logic->SelectCavity(index >= 0 ? m_cavity->itemText(index) : QString());
    Refresh();
}

void CDlgModifyTrimWnd::OnShellClicked(int row)
{
    QTableWidgetItem* item = m_shells->item(row, 0);
    // A row without an item is passed on as an empty shell name.
    SelectShell(item ? item->text() : QString());
}

int CDlgModifyTrimWnd::GetSelectedTrimRow() const
{
    // Gives -1 when no row is selected. OnDelete, OnLayers and OnDamping hand that on as it is and
    // rely on the logic to refuse it.
    const auto rows = m_trims->selectionModel() ? m_trims->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CDlgModifyTrimWnd::SelectTrimRow(int row)
{
    m_trims->selectRow(row);
}

void CDlgModifyTrimWnd::OnTrimCellChanged(QTableWidgetItem* item)
{
    if (m_filling || !item)
        return;
    // Row, column and text are copied while the item is still there; the queued call below gets
    // only the row, because the refresh deletes the item.
    const int row = item->row();
    const int column = item->column();
    const QString text = item->text();
    m_trims->selectRow(row);
    // A refused value shows the face's values again. The list is refilled after the edit has
    // finished with the item it changed.
    if (m_logic->SetAppliedArea(row, column, text))
        RefreshApplicationTable();
    // A direct refresh would delete the item inside its own change signal. The queued call runs
    // once control is back in the event loop, and Qt drops it if the dialog has been destroyed by
    // then.
    QMetaObject::invokeMethod(this, [this, row] {
        Refresh();
        SelectTrimRow(row);
    }, Qt::QueuedConnection);
}

void CDlgModifyTrimWnd::OnAdd()
{
    // The application table is refilled only when the logic reports a change; this dialog's own
    // widgets are refreshed either way. OnDelete and OnRestore work in the same way.
    if (m_logic->AddTrim())
        RefreshApplicationTable();
    Refresh();
}

void CDlgModifyTrimWnd::OnDelete()
{
    if (m_logic->DeleteTrim(GetSelectedTrimRow()))
        RefreshApplicationTable();
    Refresh();
}

void CDlgModifyTrimWnd::OnRestore()
{
    if (m_logic->RestoreShell())
        RefreshApplicationTable();
    Refresh();
}

void CDlgModifyTrimWnd::ApplySpace()
{
    if (m_filling || !m_logic->CanEdit())
        return;
    // Both texts are sent whichever of the two edits was finished. The refresh then replaces them
    // with the values the logic holds, so a refused text does not stay.
    m_logic->SetSpace(m_spaceThickness->text(), m_spaceValue->text());
    Refresh();
}

void CDlgModifyTrimWnd::ApplyExclude()
{
    if (m_filling || !m_logic->CanEdit())
        return;
    if (m_logic->SetExcludedShare(m_exclude->text()))
        RefreshApplicationTable();
    Refresh();
}

void CDlgModifyTrimWnd::OnLayers()
{
    const int row = GetSelectedTrimRow();
    const CDlgModifyTrim::TrimTargets targets = m_logic->GetTrimTargets(row);
    // No usable trim, for example when no row is selected.
    if (!targets.trim)
        return;
    // The layer dialog is closed first, so that the new one is opened for the trim selected now.
    CloseModifyLayerDialog();
    CDlgModifyLayerWnd* dlg = OpenModifyLayerDialog(m_logic->Session().GetModelData(),
                                                    m_logic->Session().GetWorkingDatabase(), m_logic->GetCavity(),
                                                    m_logic->GetShell(), targets.trim, targets.partner, this);
    if (!dlg)
        return;
    // Set only once the dialog exists, so a failed opening leaves the controls unlocked.
    m_layerOpen = true;
    // The layer dialog is modeless, so its outcome arrives here after OnLayers has returned. The
    // row is captured by value, and the lock is lifted before Refresh, which would otherwise keep
    // the controls disabled.
    connect(dlg, &CDlgModifyLayerWnd::closedWith, this, [this, row](bool ok) {
        m_layerOpen = false;
        if (ok) {
            m_logic->TrimEdited(row, false);
            RefreshApplicationTable();
        }
        Refresh();
        SelectTrimRow(row);
    });
    UpdateControls();
}

void CDlgModifyTrimWnd::OnGapList()
{
    if (!m_logic->CanEdit())
        return;
    // The gap list runs modally on the current map of the working copy. How it was closed is not
    // looked at; IsEdited alone decides whether the copy counts as changed.
    CDlgTrimGapListWnd dlg(m_logic->GetCurrentMap(), m_logic->Session().GetAnalyticalData(),
                           m_logic->Session().GetModelData(), m_logic->Session().GetWorkingDatabase(),
                           m_logic->GetShell(), m_logic->GetCavity(), this);
    CZoModalDialogs::Exec(dlg);
    // A gap's layers changed in the copy: OK may commit them.
    if (dlg.IsEdited())
        m_logic->NoteEdited();
    Refresh();
}

void CDlgModifyTrimWnd::OnLayerDialogClosed(bool ok)
{
    // Ends the open layer dialog by calling its accept or reject, and does nothing when none is
    // open. The results are taken over by the closedWith handler set in OnLayers, not here.
    if (CDlgModifyLayerWnd* dlg = GetModifyLayerDialog())
        ok ? dlg->accept() : dlg->reject();
}

void CDlgModifyTrimWnd::OnDamping()
{
    const int row = GetSelectedTrimRow();
    const CDlgModifyTrim::TrimTargets t = m_logic->GetTrimTargets(row);
    if (!t.trim)
        return;
    // Runs modally, so the four trim pointers taken from the logic are used before the user can
    // change the selection in this dialog. Unlike OnLayers, it needs no lock and can handle the
    // outcome right after Exec.
    CDlgModifyDampingLayersWnd dlg(m_logic->Session().GetWorkingDatabase(), m_logic->GetShell(), t.trim, t.otherFace,
                                   t.partner, t.partnerOtherFace, this);
    if (CZoModalDialogs::Exec(dlg) == QDialog::Accepted) {
        m_logic->TrimEdited(row, true);
        RefreshApplicationTable();
    }
    Refresh();
    SelectTrimRow(row);
}

void CDlgModifyTrimWnd::OnCalcOptions()
{
    CDlgTrimCalcOptionWnd dlg(this);
    // The options are filled in before Init is called and are read back only after OK, so Cancel
    // leaves them as they were.
    m_logic->FillCalcOptions(dlg.Logic());
    dlg.Init();
    if (CZoModalDialogs::Exec(dlg) == QDialog::Accepted)
        m_logic->ApplyCalcOptions(dlg.Logic());
    Refresh();
}

void CDlgModifyTrimWnd::OnApplicationTable()
{
    // OpenModifyTrimAppliDialog returns null while a table exists, so the old one goes first. The
    // new table starts without the blue marks that swaps left in the old one.
    CloseModifyTrimAppliDialog();
    OpenModifyTrimAppliDialog(m_logic->Session().GetWorkingDatabase(), this);
}

void CDlgModifyTrimWnd::OnOtherFace()
{
    // The logic changes the cavity itself here, so the box has to follow it. When there is no
    // other face to show, the box stays as it is.
    if (m_logic->ShowOtherFace()) {
        m_filling = true;
        m_cavity->setCurrentIndex(m_cavity->findText(m_logic->GetCavity()));
        m_filling = false;
    }
    Refresh();
}

// Walks from the model's database, not the working copy, through the shell's trim set and the face
// that belongs to the cavity to the element of the given type. A missing link anywhere on the way
// gives null, which disables the button in UpdateControls.
CMElement* CDlgModifyTrimWnd::ResultElement(int type) const
{
    if (!m_logic->CanEdit())
        return nullptr;
    CZoTrimDatabase* model = m_logic->Session().GetModelDatabase();
    CZoTrimMapSet* set = model ? model->GetTrimSet(m_logic->GetShell()) : nullptr;
    CZoTrimMap* map = set ? set->GetTrimMap(set->GetFace(m_logic->GetCavity())) : nullptr;
    return map ? map->FindOne(type, true) : nullptr;
}

void CDlgModifyTrimWnd::OnResultTable(int type)
{
    // Looked up again at the click, so no element pointer is kept between refreshes.
    if (CMElement* element = ResultElement(type))
        ModifyDialogHost().OpenTableWindow(element);
}

void CDlgModifyTrimWnd::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog: edits would be lost without a question.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CDlgModifyTrimWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a face edit applies that edit and goes no further.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true stops the
        // key before the edit and the dialog see it, so Enter cannot press a default button and
        // close the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_exclude)
                ApplyExclude();
            else
                ApplySpace();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgModifyTrimWnd::accept()
{
    // Disabling the OK button does not stop accept from being called in code, so the lock is
    // checked here as well.
    if (m_layerOpen)
        return;
    // A value still being typed counts.
    if (m_logic->CanEdit()) {
        ApplySpace();
        ApplyExclude();
    }
    // When the logic refuses, the dialog stays open with the working copy as it is.
    if (!m_logic->OnOK())
        return;
    QDialog::accept();
}

void CDlgModifyTrimWnd::reject()
{
    // The layer dialog works on trims of the working copy, so it is closed before this dialog ends
    // and, if modeless, deletes itself.
    CloseModifyLayerDialog();
    QDialog::reject();
}

CDlgModifyTrimWnd* OpenModifyTrimDialog(int modelIndex, QWidget* parent)
{
    if (g_dialog)
        return nullptr;
    // Only a dialog opened here is tracked. One constructed directly, such as a modal one, is not
    // found by GetModifyTrimDialog or closed by CloseModifyTrimDialog.
    g_dialog = new CDlgModifyTrimWnd(modelIndex, false, parent);
    g_dialog->show();
    return g_dialog;
}

CDlgModifyTrimWnd* GetModifyTrimDialog()
{
    return g_dialog;
}

void CloseModifyTrimDialog()
{
    if (CDlgModifyTrimWnd* dlg = g_dialog) {
        // Cleared first, so that the getter already returns null while the windows are closing.
        // The two dependent windows go before the dialog they were opened from, and OnOK is not
        // called, so nothing is committed from here.
        g_dialog = nullptr;
        CloseModifyLayerDialog();
        CloseModifyTrimAppliDialog();
        CZoModalLoop::Dispose(dlg);
    }
}
