/*
 * Shows the shells of a model in a table and edits the chosen one through m_logic. Choosing a row
 * loads the shell's text into the edits, and Apply reads them back and refills the whole table.
 * The two spectrum buttons open a table window of the host program; when this window becomes
 * active again, the logic is asked to note edits made there. UpdateControls derives the enabled
 * state of edits and buttons from the chosen row, and g_dialog holds the one modeless instance.
 */
#include "ui/CDlgModifyShellWnd.h"

#include "framework/CZoModalLoop.h"

#include "ui/IModifyDialogHost.h"
#include "ui/ModifyWindowFunctions.h"

#include "element/CZoFunc.h"
#include "trim/CZoTrimDatabase.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Turns null when the dialog deletes itself on closing, which lets the next open call go ahead.
QPointer<CDlgModifyShellWnd> g_dialog;

// This order is the order of the rows on the form; m_edits, being a map, runs through the same
// fields sorted by id.
constexpr int kFields[] = {CDlgModifyShell::kThickness, CDlgModifyShell::kDensity,    CDlgModifyShell::kYoung,
                           CDlgModifyShell::kPoisson,   CDlgModifyShell::kLossFactor, CDlgModifyShell::kLossFactorMass};

} // namespace

CDlgModifyShellWnd::CDlgModifyShellWnd(int modelIndex, QWidget* parent)
    : QDialog(parent)
    , m_logic(std::make_unique<CDlgModifyShell>(modelIndex))
{
    setObjectName(QString::number(CDlgModifyShell::kResource));
    setWindowTitle(tr("Modify Shells"));
    CloseWhenEditedDataGo(this, m_logic->Session());
    // The dialog frees itself when closed, so it has to be created with new, as
    // OpenModifyShellDialog does.
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = new QTableWidget(0, 6, this);
    m_list->setObjectName(QStringLiteral("4782"));
    m_list->setHorizontalHeaderLabels(
        {tr("Shell"), tr("Thickness (mm)"), tr("Plate Mass (kg)"), tr("Total Mass (kg)"), tr("Area (m^2)"), tr("Perimeter (m)")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->setColumnWidth(0, 140);
    for (int c = 1; c < 6; ++c)
        m_list->setColumnWidth(c, 112);

    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("4364"));
    m_name->setReadOnly(true);
    form->addRow(tr("Shell"), m_name);
    for (int field : kFields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(field));
        m_edits[field] = edit;
        form->addRow(CDlgModifyShell::FieldName(field), edit);
    }
    auto* tools = new QHBoxLayout;
    const std::pair<int, const char*> buttons[] = {{4005, "Apply"}, {1017, "Tensile Modulus..."}, {1018, "Loss Factor..."}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(tr(text), this);
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        tools->addWidget(button);
    }
    tools->addStretch();
    connect(GetButton(4005), &QPushButton::clicked, this, &CDlgModifyShellWnd::OnApply);
    // The flag chooses the spectrum: false for the tensile modulus, true for the loss factor.
    connect(GetButton(1017), &QPushButton::clicked, this, [this] { OnSpectrum(false); });
    connect(GetButton(1018), &QPushButton::clicked, this, [this] { OnSpectrum(true); });

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setAutoDefault(false);
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgModifyShellWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 3);
    middle->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(tools);
    layout->addWidget(box);
    resize(1080, 420);

    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { ShowRow(row); });
    // The constructor chooses no row itself. As long as the logic reports an empty shell name,
    // UpdateControls keeps the edits, Apply and both spectrum buttons disabled.
    FillList();
    UpdateControls();
}

CDlgModifyShellWnd::~CDlgModifyShellWnd() = default;

QLineEdit* CDlgModifyShellWnd::GetEdit(int id) const
{
    auto it = m_edits.find(id);
    return it != m_edits.end() ? it->second : nullptr;
}

QPushButton* CDlgModifyShellWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

bool CDlgModifyShellWnd::SelectShell(const QString& shell)
{
    // Compares with the name in column 0, case included, and stops at the first match. False means
    // that no row has this name and the choice is unchanged.
    for (int r = 0; r < m_list->rowCount(); ++r)
        if (m_list->item(r, 0)->text() == shell) {
            ShowRow(r);
            return true;
        }
    return false;
}

void CDlgModifyShellWnd::FillList()
{
    const int count = int(m_logic->GetRows().size());
    m_list->setRowCount(count);
    for (int r = 0; r < count; ++r)
        FillRow(r);
}

void CDlgModifyShellWnd::FillRow(int row)
{
    const auto r = m_logic->GetRow(row);
    const QString texts[] = {r.name, r.thickness, r.plateMass, r.totalMass, r.area, r.perimeter};
    for (int c = 0; c < 6; ++c) {
        // A locked shell shows "Locked" instead of its thickness and has its whole row in red; its
        // masses, area and perimeter still show.
        auto* item = new QTableWidgetItem(c == 1 && r.locked ? tr("Locked") : texts[c]);
        item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (r.locked)
            item->setForeground(Qt::red);
        m_list->setItem(row, c, item);
    }
}

void CDlgModifyShellWnd::ShowRow(int row)
{
    // The logic must accept the row before the table marks it, so that the marked row and the
    // shell in the edits stay the same one.
    if (!m_logic->SelectRow(row))
        return;
    m_list->selectRow(row);
    WriteEdits();
    UpdateControls();
}

void CDlgModifyShellWnd::WriteEdits()
{
    for (auto& [field, edit] : m_edits)
        edit->setText(m_logic->m_text[field]);
    m_name->setText(m_logic->GetSelectedShell());
}

void CDlgModifyShellWnd::ReadEdits()
{
    for (auto& [field, edit] : m_edits)
        m_logic->m_text[field] = edit->text();
}

void CDlgModifyShellWnd::OnApply()
{
    // Apply works on the logic's text, so the edits are read first. If it is refused, the function
    // returns before WriteEdits and the typed text stays for correction.
    ReadEdits();
    if (!m_logic->Apply())
        return;
    // The symmetric shell may have changed too.
    FillList();
    // Marks the logic's row again after the refill and then shows the text as the logic now holds
    // it.
    m_list->selectRow(m_logic->GetSelectedRow());
    WriteEdits();
    UpdateControls();
}

void CDlgModifyShellWnd::OnSpectrum(bool lossFactor)
{
    // Without a spectrum nothing opens.
    if (CZoFunc* spectrum = m_logic->GetSpectrum(lossFactor))
        ModifyDialogHost().OpenTableWindow(spectrum);
}

void CDlgModifyShellWnd::Refresh()
{
    // Noted before UpdateControls, which asks the logic whether OK is allowed.
    m_logic->NoteSpectrumEdits();
    UpdateControls();
}

void CDlgModifyShellWnd::UpdateControls()
{
    const QString shell = m_logic->GetSelectedShell();
    const bool chosen = !shell.isEmpty();
    const auto row = m_logic->GetRow(m_logic->GetSelectedRow());
    // An empty name means no shell is chosen, and then the lock state of the row does not matter.
    // A locked shell can be looked at, but not edited or applied.
    const bool editable = chosen && !row.locked;
    GetButton(4005)->setEnabled(editable);
    for (auto& [field, edit] : m_edits)
        edit->setEnabled(editable);
    // Stays null for a shell that can't be edited, so both spectrum buttons go off; otherwise each
    // needs its own function in the trim set.
    CZoTrimMapSet* set = editable ? m_logic->Session().GetWorkingDatabase()->GetTrimSet(shell) : nullptr;
    GetButton(1017)->setEnabled(set && set->GetEFunc());
    GetButton(1018)->setEnabled(set && set->GetLossFactorFunc());
    m_ok->setEnabled(m_logic->IsOkEnabled());
}

// The activation event comes on losing focus as well as on gaining it, and isActiveWindow keeps
// just the second case.
void CDlgModifyShellWnd::changeEvent(QEvent* event)
{
    // Back from a spectrum's table: its edits count as changes of the shell.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Refresh();
    QDialog::changeEvent(event);
}

void CDlgModifyShellWnd::keyPressEvent(QKeyEvent* event)
{
    // Stops Escape from reaching QDialog, which would close the dialog as a Cancel.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgModifyShellWnd::accept()
{
    // Spectrum edits are noted once more before OnOK, so that it sees the latest state. The edits
    // are not read here: typed text gets to the logic through Apply.
    m_logic->NoteSpectrumEdits();
    if (!m_logic->OnOK())
        return;
    QDialog::accept();
}

CDlgModifyShellWnd* OpenModifyShellDialog(int modelIndex, QWidget* parent)
{
    // An open dialog is left alone and the caller gets null instead of a second one.
    if (g_dialog)
        return nullptr;
    g_dialog = new CDlgModifyShellWnd(modelIndex, parent);
    g_dialog->show();
    return g_dialog;
}

CDlgModifyShellWnd* GetModifyShellDialog()
{
    return g_dialog;
}

void CloseModifyShellDialog()
{
    if (CDlgModifyShellWnd* dlg = g_dialog) {
        // Reset before the dialog is disposed of, so GetModifyShellDialog no longer hands it out
        // from here on.
        g_dialog = nullptr;
        CZoModalLoop::Dispose(dlg);
    }
}
