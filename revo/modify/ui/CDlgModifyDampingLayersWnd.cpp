/*
 * Lets the user edit the entries of a damping layer list while m_logic keeps the data and decides
 * what is allowed. Text travels through m_logic->m_text: ReadEdits copies the edits into it before
 * a command, a mode change or OK, and WriteEdits copies it back to the screen. A command that
 * changes something refills the grid and shows an entry again, and UpdateControls then sets the
 * buttons from the logic's state. GetButton finds buttons by object name, so the constructor has
 * to name them before UpdateControls first runs.
 */
#include "ui/CDlgModifyDampingLayersWnd.h"

#include "framework/CZoCommandGuard.h"
#include "modify/ui/CDlgOutput.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

CDlgModifyDampingLayersWnd::CDlgModifyDampingLayersWnd(CZoTrimDatabase* database, const QString& shell, CZoTrim* trim,
                                                       CZoTrim* otherFace, CZoTrim* partner, CZoTrim* partnerOtherFace,
                                                       QWidget* parent)
    : QDialog(parent)
    , m_logic(std::make_unique<CDlgModifyDampingLayers>(database, shell, trim, otherFace, partner, partnerOtherFace))
{
    setObjectName(QString::number(CDlgModifyDampingLayers::kResource));
    setWindowTitle(tr("Damping Layers"));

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

    auto* form = new QFormLayout;
    form->addRow(tr("Shell"), shellEdit);
    for (int field : {CDlgModifyDampingLayers::kThickness, CDlgModifyDampingLayers::kDensity,
                      CDlgModifyDampingLayers::kYoung, CDlgModifyDampingLayers::kShear,
                      CDlgModifyDampingLayers::kLossFactor}) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(field));
        m_edits[field] = edit;
        form->addRow(CDlgModifyDampingLayers::FieldName(field), edit);
    }
    m_layerText = new QLineEdit(this);
    m_layerText->setObjectName(QStringLiteral("4567"));
    m_layerText->setReadOnly(true);
    form->addRow(tr("Layer"), m_layerText);
    m_percentOn = new QCheckBox(tr("Damping (%)"), this);
    m_percentOn->setObjectName(QStringLiteral("1007"));
    auto* percent = new QLineEdit(this);
    percent->setObjectName(QString::number(CDlgModifyDampingLayers::kPercent));
    m_edits[CDlgModifyDampingLayers::kPercent] = percent;
    form->addRow(m_percentOn, percent);
    m_mode = new QButtonGroup(this);
    auto* modes = new QHBoxLayout;
    // The group ids 0 and 1 are the values held in m_logic->m_mode, while the labels count from 1.
    // For i = 1 the radio button reads "Mode 2", has the id 1 and the object name 4306.
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(tr("Mode %1").arg(i + 1), this);
        radio->setObjectName(QString::number(4305 + i));
        m_mode->addButton(radio, i);
        modes->addWidget(radio);
    }
    form->addRow(tr("Damping mode"), modes);

    auto* tools = new QHBoxLayout;
    const std::pair<int, const char*> buttons[] = {{2002, "Add"}, {4005, "Apply"}, {2003, "Delete"}, {57643, "Undo"},
                                                   {1017, "E(f)..."}, {1018, "Loss factor(f)..."}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(tr(text), this);
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        // The id is copied into the lambda with id = id, since the loop variable is gone by the
        // time the button is clicked.
        connect(button, &QPushButton::clicked, this, [this, id = id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
        tools->addWidget(button);
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgModifyDampingLayersWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(tools);
    layout->addWidget(box);
    resize(560, 360);

    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { ShowEntry(row); });
    // toggled also fires when code calls setChecked, which is why WriteEdits blocks the signals of
    // this box. EnableOk runs before UpdateControls, which reads IsOkEnabled.
    connect(m_percentOn, &QCheckBox::toggled, this, [this](bool on) {
        m_logic->m_percentOn = on;
        m_logic->EnableOk();
        UpdateControls();
    });
    // textEdited fires for typing but not for setText, so WriteEdits can fill this edit without
    // coming through here.
    connect(percent, &QLineEdit::textEdited, this, [this] {
        m_logic->EnableOk();
        UpdateControls();
    });
    // The typed text is read before the mode changes, because WriteEdits then overwrites every
    // edit with the logic's text.
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) {
        ReadEdits();
        m_logic->SetMode(id);
        WriteEdits();
        UpdateControls();
    });

    FillGrid();
    // Starts on entry 1, the first one for which Apply and Delete are enabled, or on entry 0 if
    // there is no other. ShowEntry does nothing when the logic refuses the index, so the two calls
    // after it fill the controls in that case too.
    ShowEntry(m_logic->GetEntryCount() > 1 ? 1 : 0);
    WriteEdits();
    UpdateControls();
}

CDlgModifyDampingLayersWnd::~CDlgModifyDampingLayersWnd() = default;

QLineEdit* CDlgModifyDampingLayersWnd::GetEdit(int id) const
{
    // Knows just the edits in m_edits; the read-only shell and layer edits give null here.
    auto it = m_edits.find(id);
    return it != m_edits.end() ? it->second : nullptr;
}

QPushButton* CDlgModifyDampingLayersWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

int CDlgModifyDampingLayersWnd::GetCurrentEntry() const
{
    return m_grid->currentRow();
}

void CDlgModifyDampingLayersWnd::SetCurrentEntry(int index)
{
    ShowEntry(index);
}

void CDlgModifyDampingLayersWnd::FillGrid()
{
    const auto rows = m_logic->GetGridRows();
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const auto& r = rows[size_t(i)];
        const QString texts[] = {r.number, r.type, r.thickness};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == 1 && r.locked)
                item->setForeground(Qt::red);
            // The table owns the item and deletes the one that was in this cell before.
            m_grid->setItem(i, c, item);
        }
    }
}

void CDlgModifyDampingLayersWnd::ShowEntry(int index)
{
    // The logic has to load the entry first, since WriteEdits shows what it holds. If it refuses
    // the index, the grid, edits and buttons stay as they are.
    if (!m_logic->ShowEntry(index))
        return;
    m_grid->setCurrentCell(index, 0);
    WriteEdits();
    UpdateControls();
}

void CDlgModifyDampingLayersWnd::ReadEdits()
{
    for (auto& [field, edit] : m_edits)
        m_logic->m_text[field] = edit->text();
    m_logic->m_percentOn = m_percentOn->isChecked();
}

void CDlgModifyDampingLayersWnd::WriteEdits()
{
    // For a locked entry the edits are hidden except thickness and percentage. Hidden edits still
    // get their text, so a later ReadEdits hands the same values back.
    for (auto& [field, edit] : m_edits) {
        edit->setText(m_logic->m_text[field]);
        if (field != CDlgModifyDampingLayers::kThickness && field != CDlgModifyDampingLayers::kPercent)
            edit->setVisible(!m_logic->IsShownLocked());
    }
    m_layerText->setText(m_logic->m_layerText);
    m_percentOn->blockSignals(true);
    m_percentOn->setChecked(m_logic->m_percentOn);
    m_percentOn->blockSignals(false);
    // A mode without a radio button gives null here and leaves the choice as it was.
    if (QAbstractButton* radio = m_mode->button(m_logic->m_mode))
        radio->setChecked(true);
}

void CDlgModifyDampingLayersWnd::OnCommand(int id)
{
    ReadEdits();
    // Taken before the command runs, because refilling the grid can change its current row.
    const int current = GetCurrentEntry();
    bool changed = false;
    switch (id) {
    case 2002: changed = m_logic->Add(); break;
    case 4005: changed = m_logic->Apply(current); break;
    case 2003: changed = m_logic->Delete(current); break;
    case 57643:
        m_logic->Undo();
        changed = true;
        break;
    case 1017:
    case 1018:
        // The spectrum goes to the program's text window, which stays open beside the dialog.
        if (const QString text = m_logic->FrequencyListing(current, id == 1017); !text.isEmpty()) {
            OpenOutputDialog(this);
            CDlgOutput::ClearText();
            CDlgOutput::SetText(text);
        }
        break;
    default: break;
    }
    // Add shows the last entry; other changes stay on the same index, kept within the list. With
    // entries 0 to 3 and entry 3 deleted, last is 2 and min(max(3, 0), 2) shows entry 2. With no
    // current row, -1 becomes 0.
    if (changed) {
        FillGrid();
        const int last = m_logic->GetEntryCount() - 1;
        ShowEntry(id == 2002 ? last : std::min(std::max(current, 0), last));
    }
    UpdateControls();
}

void CDlgModifyDampingLayersWnd::UpdateControls()
{
    const int current = GetCurrentEntry();
    GetButton(2002)->setEnabled(m_logic->CanAdd());
    // Entry 0 can be shown but not deleted or applied, and no current row (-1) disables both
    // buttons as well.
    GetButton(2003)->setEnabled(current >= 1);
    GetButton(4005)->setEnabled(current >= 1);
    GetButton(1017)->setVisible(m_logic->HasFrequencyListing(current, true));
    GetButton(1018)->setVisible(m_logic->HasFrequencyListing(current, false));
    // The percentage belongs to mode 0: its check box is enabled in that mode alone, and its edit
    // needs the box checked too.
    m_percentOn->setEnabled(m_logic->m_mode == 0);
    m_edits[CDlgModifyDampingLayers::kPercent]->setEnabled(m_logic->m_mode == 0 && m_logic->m_percentOn);
    m_ok->setEnabled(m_logic->IsOkEnabled());
}

void CDlgModifyDampingLayersWnd::keyPressEvent(QKeyEvent* event)
{
    // Escape is swallowed here, as QDialog would take it as a Cancel and drop the edits. The
    // Cancel button still works.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgModifyDampingLayersWnd::accept()
{
    // OnOK works on the logic's text, so the edits are read first. If it returns false the dialog
    // stays open with the input in place.
    ReadEdits();
    if (!m_logic->OnOK())
        return;
    QDialog::accept();
}
