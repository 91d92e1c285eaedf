/*
 * Edits the flat sample of one part result: the first tab lists the layers from which new cases
 * are made, and each further tab shows one case with its note and its own Quill session. The data
 * is reached through m_spec, while m_rows keeps the order of the layers on screen. Buttons go
 * through OnCommand, which changes the data, marks the project modified and rebuilds the tabs
 * where the cases have changed. Since the flat sample can move or die with its holder, m_holder
 * and m_system watch for that and CheckFlatSample then finds it again or closes the window.
 */
#include "analyses/ui/CFlatSampleWindow.h"

#include "framework/CZoCommandGuard.h"

#include "analyses/CFlatSampleCalc.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloDoc.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CQuillWrapper.h"
#include "shell/CHarloApp.h"
#include "shell/CHarloResultDoc.h"

#include "framework/CZoModalLoop.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>

namespace {

const QColor kHeaderColor(204, 255, 204);
const QString kTicked = QStringLiteral("X");
// A tick is kept as the text of its cell, and IsTicked compares that text, so ticks must be
// written with these two strings.
const QString kUnticked = QStringLiteral(" ");

// The flags are set outright because a new item is editable by default. The grid takes ownership
// when the item is set.
QTableWidgetItem* Cell(const QString& text, const QColor& background, Qt::Alignment align, bool editable = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setBackground(background);
    item->setTextAlignment(align | Qt::AlignVCenter);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

QTableWidget* MakeGrid(const std::vector<std::pair<const char*, int>>& columns, QWidget* parent)
{
    auto* grid = new QTableWidget(0, int(columns.size()), parent);
    QStringList heads;
    for (size_t c = 0; c < columns.size(); ++c) {
        heads << QString::fromLatin1(columns[c].first);
        grid->setColumnWidth(int(c), columns[c].second);
    }
    grid->setHorizontalHeaderLabels(heads);
    grid->horizontalHeader()->setFixedHeight(30);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    return grid;
}

// The name is made from the command id, and the two bars share one id, so a search for a button by
// name has to start from its bar.
QPushButton* BarButton(QWidget* bar, QHBoxLayout* row, int id, const QString& text)
{
    auto* button = new QPushButton(text, bar);
    button->setObjectName(QStringLiteral("Button%1").arg(id));
    row->addWidget(button);
    return button;
}

} // namespace

// Tab n of m_tabs belongs to m_caseTabs[n - 1], as tab 0 is the layer list. caseIndex is the
// position in the data's case list and goes stale when a case is deleted, until the tabs are
// rebuilt.
struct CFlatSampleWindow::CaseTab {
    QTableWidget* grid = nullptr;
    int caseIndex = -1;
    std::unique_ptr<CQuillWrapper> quill; ///< this tab's own post-processor, when opened
};

CFlatSampleWindow::CFlatSampleWindow(CHarloResultDoc* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc),
      m_spec(doc ? dynamic_cast<CMirelData*>(doc->GetBoundElement()) : nullptr)
{
    setObjectName(QStringLiteral("FlatSampleView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString model = m_spec.GetData() ? m_spec.GetData()->GetModelName() : QString();
    // Each bar is added to the layout as it is made, so both stand above the tabs; only one of
    // them is shown at a time.
    const auto makeBar = [&](int dialog) {
        auto* bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("Bar%1").arg(dialog));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(4, 4, 4, 4);
        auto* close = BarButton(bar, row, kClose, QStringLiteral("X"));
        close->setFixedWidth(28);
        connect(close, &QPushButton::clicked, this, [this] { CZoCommandGuard::Run([&] { OnCommand(kClose); }); });
        row->addWidget(new QLabel(QStringLiteral("Model:"), bar));
        auto* label = new QLabel(model, bar);
        label->setObjectName(QStringLiteral("Static1301"));
        label->setMinimumWidth(120);
        row->addWidget(label);
        layout->addWidget(bar);
        return std::make_pair(bar, row);
    };
    auto [layerBar, layerRow] = makeBar(5367);
    m_layerBar = layerBar;
    connect(BarButton(layerBar, layerRow, kAddNewCase, QStringLiteral("Add New Case")), &QPushButton::clicked, this,
            [this] { CZoCommandGuard::Run([&] { OnCommand(kAddNewCase); }); });
    layerRow->addWidget(new QLabel(QStringLiteral("Move Layer:"), layerBar));
    auto* up = BarButton(layerBar, layerRow, kMoveUp, QString());
    up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    up->setIconSize(QSize(16, 16));
    connect(up, &QPushButton::clicked, this, [this] { CZoCommandGuard::Run([&] { OnCommand(kMoveUp); }); });
    auto* down = BarButton(layerBar, layerRow, kMoveDown, QString());
    down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    down->setIconSize(QSize(16, 16));
    connect(down, &QPushButton::clicked, this, [this] { CZoCommandGuard::Run([&] { OnCommand(kMoveDown); }); });
    connect(BarButton(layerBar, layerRow, kAddLayer, QStringLiteral("Add Layer")), &QPushButton::clicked, this,
            [this] { CZoCommandGuard::Run([&] { OnCommand(kAddLayer); }); });
    layerRow->addStretch(1);

    auto [caseBar, caseRow] = makeBar(5366);
    m_caseBar = caseBar;
    // The two bars number their first command alike.
    connect(BarButton(caseBar, caseRow, kAddNewCase, QStringLiteral("Open Quill File")), &QPushButton::clicked,
            this, [this] { CZoCommandGuard::Run([&] { OnCommand(kOpenQuillFile); }); });
    connect(BarButton(caseBar, caseRow, kDeleteCase, QStringLiteral("Delete This Case")), &QPushButton::clicked, this,
            [this] { CZoCommandGuard::Run([&] { OnCommand(kDeleteCase); }); });
    caseRow->addWidget(new QLabel(QStringLiteral("Note"), caseBar));
    m_note = new QLineEdit(caseBar);
    m_note->setObjectName(QStringLiteral("Edit1311"));
    caseRow->addWidget(m_note, 1);
    // Fires on Enter and when the edit loses the focus. Leaving by a tab change is covered by
    // OnTabChanged, which stores the note for the tab left.
    connect(m_note, &QLineEdit::editingFinished, this, [this] { StoreNote(m_tabs->currentIndex()); });
    m_caseBar->hide();

    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    layout->addWidget(m_tabs, 1);
    // This grid has a tick column that the case grids lack: the thickness is column 4 here and
    // column 3 there.
    m_layerGrid = MakeGrid({{"ID", 40}, {"", 40}, {"Material Name", 200}, {"Type", 60}, {"Thickness [mm]", 80}}, this);
    m_tabs->addTab(m_layerGrid, QStringLiteral("Case"));
    // A click on the material, type or thickness selects those three cells of the row.
    connect(m_layerGrid, &QTableWidget::cellPressed, this, [this](int r, int c) {
        // Presses on the ID or tick column keep the grid's ordinary selection.
        if (c < 2)
            return;
        m_layerGrid->clearSelection();
        m_layerGrid->setRangeSelected(QTableWidgetSelectionRange(r, 2, r, 4), true);
    });
    // A thickness that is not above 0 is no thickness.
    connect(m_layerGrid, &QTableWidget::itemChanged, this, [](QTableWidgetItem* item) {
        if (item->column() != 4 || item->text().isEmpty())
            return;
        bool number = false;
        const double v = item->text().trimmed().toDouble(&number);
        if (!number || v <= 0.0)
            item->setText(QString());
    });
    connect(m_layerGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c == 1)
            SetTick(r, !IsTicked(r));
    });

    // m_rows[r] is the layer index shown in grid row r. Moving rows reorders this list, so a row
    // number must be translated through it before it is used on the data.
    m_rows = m_spec.InitialRows();
    FillLayerGrid();
    RebuildCaseTabs();
    connect(m_tabs, &QTabWidget::currentChanged, this, &CFlatSampleWindow::OnTabChanged);
    // The notices come while the element is being destroyed, maybe on a worker: the check waits
    // for the event loop.
    const auto gone = [this] {
        CZoModalLoop::Post(this, [this] { CheckFlatSample(); });
    };
    CMElement* holder = doc ? dynamic_cast<CMirelData*>(doc->GetBoundElement()) : nullptr;
    m_holder.Reset(holder);
    m_holder.SetNotice(gone);
    // The nearest system above the holder is remembered as the place to search later, because the
    // holder's own parents can't be followed once it is destroyed.
    for (CMElement* e = holder; e; e = e->GetParent())
        if (dynamic_cast<CHarloSystem*>(e)) {
            m_system.Reset(e);
            break;
        }
    m_system.SetNotice(gone);
    if (m_doc)
        m_doc->AddView(this);
}

// Returns at once while the holder lives, so a second queued check does no harm. Otherwise it
// looks for another part result in the system with the same flat sample and follows it; if there
// is none, it empties the window and closes it.
void CFlatSampleWindow::CheckFlatSample()
{
    const CFlatSampleData* data = m_spec.GetData();
    if (!data || m_holder)
        return;
    // Searches depth first and compares the data pointer without reading through it, since the
    // flat sample may already be destroyed.
    std::function<CMirelData*(CMElement*)> find = [&](CMElement* e) -> CMirelData* {
        for (CMElement* child : e->GetChildren()) {
            if (auto* mirel = dynamic_cast<CMirelData*>(child); mirel && mirel->GetFlatSample() == data)
                return mirel;
            if (CMirelData* below = find(child))
                return below;
        }
        return nullptr;
    };
    if (CMElement* system = m_system.Get())
        if (CMirelData* moved = find(system)) {
            m_holder.Reset(moved);
            return;
        }
    // The spec is emptied first, so that the refills below, and whatever runs until the window is
    // really closed, find no data instead of a dangling pointer.
    m_spec = CFlatSampleSpec(nullptr);
    m_rows.clear();
    FillLayerGrid();
    RebuildCaseTabs();
    OnCommand(kClose);
}

// The Quill sessions are ended here explicitly, so that each gets its Quit before its wrapper is
// destroyed.
CFlatSampleWindow::~CFlatSampleWindow()
{
    for (auto& tab : m_caseTabs)
        EndQuill(*tab);
    Detach();
}

void CFlatSampleWindow::Detach()
{
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = nullptr;
}

void CFlatSampleWindow::OnUpdate(IHarloView*, int hint)
{
    if (hint != kHintRefresh)
        return;
    // A refresh may come before the check the holder's notice queued (Define SYSTEM refreshes
    // every window at once): the flat sample went with its holder or was moved, and is not read
    // until the check has found which.
    if (m_spec.GetData() && !m_holder)
        return;
    // A refresh unticks all layers and shows the thicknesses of the data again, in place of typed
    // ones. The case tabs are only refilled; none is added or removed.
    FillLayerGrid();
    for (auto& tab : m_caseTabs)
        FillCaseGrid(*tab);
}

// Counts as the tab bar does: 0 is the layer list and gives null, 1 is the first case.
QTableWidget* CFlatSampleWindow::GetCaseGrid(int tab) const
{
    return tab >= 1 && size_t(tab) <= m_caseTabs.size() ? m_caseTabs[size_t(tab - 1)]->grid : nullptr;
}

int CFlatSampleWindow::GetCaseIndex(int tab) const
{
    return tab >= 1 && size_t(tab) <= m_caseTabs.size() ? m_caseTabs[size_t(tab - 1)]->caseIndex : -1;
}

CFlatSampleWindow::CaseTab* CFlatSampleWindow::Current()
{
    const int tab = m_tabs->currentIndex();
    return tab >= 1 && size_t(tab) <= m_caseTabs.size() ? m_caseTabs[size_t(tab - 1)].get() : nullptr;
}

// The change signal this raises is ignored by the thickness check, which looks only at column 4.
void CFlatSampleWindow::SetTick(int r, bool ticked)
{
    if (QTableWidgetItem* item = m_layerGrid->item(r, 1))
        item->setText(ticked ? kTicked : kUnticked);
}

bool CFlatSampleWindow::IsTicked(int r) const
{
    const QTableWidgetItem* item = m_layerGrid->item(r, 1);
    return item && item->text() == kTicked;
}

// Rewrites the row from the data but keeps its tick. r must be a valid index into m_rows, and the
// grid must already have that row.
void CFlatSampleWindow::FillLayerRow(int r)
{
    const CFlatSampleData* data = m_spec.GetData();
    const int layer = m_rows[size_t(r)];
    const QStringList texts = m_spec.RowTexts(layer, data ? data->GetLayerThickness(layer) : 0.0);
    const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
    // The tick is copied out first, because setItem deletes the item it replaces.
    const QString tick = m_layerGrid->item(r, 1) ? m_layerGrid->item(r, 1)->text() : kUnticked;
    // Without the block, each new cell would run the thickness check.
    const QSignalBlocker block(m_layerGrid);
    // RowTexts gives ID, material, type and thickness; the tick column in between shifts the last
    // three by one.
    m_layerGrid->setItem(r, 0, Cell(texts[0], kHeaderColor, Qt::AlignHCenter));
    m_layerGrid->setItem(r, 1, Cell(tick, tip, Qt::AlignHCenter));
    m_layerGrid->setItem(r, 2, Cell(texts[1], tip, Qt::AlignLeft));
    m_layerGrid->setItem(r, 3, Cell(texts[2], tip, Qt::AlignLeft));
    m_layerGrid->setItem(r, 4, Cell(texts[3], Qt::white, Qt::AlignRight, true));
}

void CFlatSampleWindow::FillLayerGrid()
{
    m_layerGrid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        FillLayerRow(r);
        SetTick(r, false);
    }
}

// A tab whose case index no longer exists, or a window without data, gets zero rows. The layers
// and thicknesses of a case are parallel lists, read with the same row number.
void CFlatSampleWindow::FillCaseGrid(CaseTab& tab)
{
    const CFlatSampleData* data = m_spec.GetData();
    const CFlatSampleData::CCase* c =
        data && tab.caseIndex >= 0 && tab.caseIndex < data->GetCaseCount() ? data->GetCase(tab.caseIndex) : nullptr;
    const int n = c ? int(c->layers.size()) : 0;
    tab.grid->setRowCount(n);
    const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
    for (int r = 0; r < n; ++r) {
        const QStringList texts = m_spec.RowTexts(c->layers[size_t(r)], c->thicknesses[size_t(r)]);
        tab.grid->setItem(r, 0, Cell(texts[0], kHeaderColor, Qt::AlignHCenter));
        tab.grid->setItem(r, 1, Cell(texts[1], tip, Qt::AlignLeft));
        tab.grid->setItem(r, 2, Cell(texts[2], tip, Qt::AlignLeft));
        tab.grid->setItem(r, 3, Cell(texts[3], tip, Qt::AlignRight));
    }
}

// Throws away all case tabs and makes them again from the data, ending on the layer list. CaseTab
// pointers taken before the call are invalid after it.
void CFlatSampleWindow::RebuildCaseTabs()
{
    // With the signals blocked OnTabChanged does not run, which keeps it from working on tabs half
    // removed. That is why the last tab and the two bars are set by hand at the end.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 1)
        m_tabs->removeTab(m_tabs->count() - 1);
    for (auto& tab : m_caseTabs) {
        // removeTab takes the page out without deleting it, so the grid has to be disposed of
        // separately, after its Quill session has ended.
        EndQuill(*tab);
        CZoModalLoop::Dispose(tab->grid);
    }
    m_caseTabs.clear();
    const CFlatSampleData* data = m_spec.GetData();
    for (int i = 0; data && i < data->GetCaseCount(); ++i) {
        auto tab = std::make_unique<CaseTab>();
        tab->caseIndex = i;
        tab->grid = MakeGrid({{"ID", 40}, {"Material Name", 200}, {"Type", 60}, {"Thickness [mm]", 80}}, this);
        FillCaseGrid(*tab);
        m_tabs->addTab(tab->grid, data->GetCase(i)->name);
        m_caseTabs.push_back(std::move(tab));
    }
    m_tabs->setCurrentIndex(0);
    m_lastTab = 0;
    m_layerBar->show();
    m_caseBar->hide();
}

// The tab left must be dealt with before m_lastTab changes. Going from tab 2 to tab 0, the note
// goes to the case of m_caseTabs[1] and that tab's Quill session ends; then the layer bar replaces
// the case bar.
void CFlatSampleWindow::OnTabChanged(int index)
{
    // The edit still holds the note of the tab left behind.
    StoreNote(m_lastTab);
    // The post-processor of the tab left behind goes.
    if (m_lastTab >= 1 && size_t(m_lastTab) <= m_caseTabs.size() && m_lastTab != index)
        EndQuill(*m_caseTabs[size_t(m_lastTab - 1)]);
    m_lastTab = index;
    CaseTab* tab = Current();
    m_layerBar->setVisible(!tab);
    m_caseBar->setVisible(tab != nullptr);
    const CFlatSampleData* data = m_spec.GetData();
    const QSignalBlocker block(m_note);
    m_note->setText(tab && data ? data->GetCase(tab->caseIndex)->note : QString());
}

// Takes a tab number, not a case index. Tab 0, missing data and a case index past the end are
// ignored, and the project is marked modified only when the text really differs.
void CFlatSampleWindow::StoreNote(int index)
{
    CaseTab* tab = index >= 1 && size_t(index) <= m_caseTabs.size() ? m_caseTabs[size_t(index - 1)].get() : nullptr;
    CFlatSampleData* data = m_spec.GetData();
    if (!tab || !data || tab->caseIndex >= data->GetCaseCount())
        return;
    CFlatSampleData::CCase* c = data->GetCase(tab->caseIndex);
    if (c->note != m_note->text()) {
        c->note = m_note->text();
        MarkModified();
    }
}

void CFlatSampleWindow::MarkModified()
{
    if (CHarloApp* app = CHarloApp::Current())
        if (CHarloDoc* doc = app->GetHarloDoc())
            doc->SetModifiedFlag();
}

// The wrapper is dropped even if Quit throws, so afterwards the tab has no session in any case.
void CFlatSampleWindow::EndQuill(CaseTab& tab)
{
    if (!tab.quill)
        return;
    try {
        tab.quill->Quit();
    } catch (const std::exception&) {
        // It has ended already.
    }
    tab.quill.reset();
}

void CFlatSampleWindow::OpenQuillFile(CaseTab& tab)
{
    // Opening again replaces the tab's session, so a tab never holds two.
    EndQuill(tab);
    CFlatSampleData* data = m_spec.GetData();
    if (!data)
        return;
    QString path;
    try {
        // A file path refused with a user exception ends the command with no further message from
        // here.
        path = data->GetCaseFilePath(data->GetCase(tab.caseIndex)->name);
    } catch (const CHarloUserException&) {
        return;
    }
    // A file that exists is opened as it stands; it is made only when absent, and the command ends
    // if that fails.
    if (!QFile::exists(path) && !CFlatSampleCalc(data).MakeCaseFile(tab.caseIndex))
        return;
    auto quill = std::make_unique<CQuillWrapper>();
    bool opened = false;
    try {
        // The project is opened only once the connection stands. An exception from any of the
        // three calls, showing the window included, counts as not opened.
        opened = quill->Connect() && quill->OpenProjectFile(path);
        if (opened)
            quill->SetVisible(true);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) {
        HarloUser().ShowMessage(QStringLiteral("Quill project file could not be opened.\n[%1]").arg(path));
        tab.quill = std::move(quill); // a connection that was made ends with the tab's next use
        return;
    }
    tab.quill = std::move(quill);
}

// The data pointer is fetched anew for each command, and commands that need it do nothing when it
// is null. Closing needs none, so CheckFlatSample can use it after emptying the spec.
void CFlatSampleWindow::OnCommand(int id)
{
    CFlatSampleData* data = m_spec.GetData();
    switch (id) {
    case kClose:
        // Closes the frame around the view, if there is one, as closing only the view would leave
        // the empty frame behind.
        if (QWidget* frame = parentWidget())
            frame->close();
        else
            close();
        return;
    case kAddNewCase: {
        if (!data)
            return;
        std::vector<bool> ticks;
        QStringList thicknesses;
        // Ticks and thicknesses are gathered in grid order, so entry r of both belongs to
        // m_rows[r].
        for (int r = 0; r < m_layerGrid->rowCount(); ++r) {
            ticks.push_back(IsTicked(r));
            thicknesses << (m_layerGrid->item(r, 4) ? m_layerGrid->item(r, 4)->text() : QString());
        }
        int made = -1;
        try {
            made = m_spec.AddCase(m_rows, ticks, thicknesses);
        } catch (const CHarloUserException&) {
            made = -1;
        }
        // Written back before the result is tested, so the ticks stand in the grid whether or not
        // a case was made.
        for (int r = 0; r < int(ticks.size()); ++r)
            SetTick(r, ticks[size_t(r)]);
        if (made < 0)
            return;
        // Marked before the file is made, because the case is in the data already.
        MarkModified();
        // The case stays even without its file; its tab comes with the next rebuild then.
        if (CFlatSampleCalc(data).MakeCaseFile(made))
            RebuildCaseTabs();
        return;
    }
    case kMoveUp:
    case kMoveDown: {
        const QList<QTableWidgetItem*> selected = m_layerGrid->selectedItems();
        if (selected.isEmpty())
            return;
        // Starts above every row number, so the minimum is the topmost selected row: with rows 4
        // and 2 selected, row 2 moves.
        int r = m_layerGrid->rowCount();
        for (const QTableWidgetItem* item : selected)
            r = std::min(r, item->row());
        // A refused move changes nothing, and leaving here keeps the neighbour's number from being
        // used.
        if (!CFlatSampleSpec::MoveRow(m_rows, r, id == kMoveUp))
            return;
        const int other = id == kMoveUp ? r - 1 : r + 1;
        FillLayerRow(r);
        FillLayerRow(other);
        // The selection follows the moved layer, so repeated clicks carry the same layer on.
        m_layerGrid->clearSelection();
        m_layerGrid->setRangeSelected(QTableWidgetSelectionRange(other, 2, other, 4), true);
        return;
    }
    case kAddLayer: {
        const QList<QTableWidgetItem*> selected = m_layerGrid->selectedItems();
        if (!data || selected.isEmpty())
            return;
        int r = m_layerGrid->rowCount();
        for (const QTableWidgetItem* item : selected)
            r = std::min(r, item->row());
        // The copy is a new layer of the flat sample itself, whose index goes to the end of the
        // list, not beside its source.
        m_rows.push_back(data->DuplicateLayer(m_rows[size_t(r)]));
        m_layerGrid->setRowCount(int(m_rows.size()));
        // FillLayerRow keeps the ticks already set, unlike FillLayerGrid; the new row has no tick
        // cell yet and starts unticked.
        for (int row = 0; row < int(m_rows.size()); ++row)
            FillLayerRow(row);
        MarkModified();
        return;
    }
    case kDeleteCase: {
        CaseTab* tab = Current();
        if (!tab || !data)
            return;
        const QString name = data->GetCase(tab->caseIndex)->name;
        if (HarloUser().AskYesNo(QStringLiteral("Are you sure you would like to delete it?\n[%1]").arg(name))
            != IHarloUserInteraction::Answer::Yes)
            return;
        // The session ends before the deletion, so Quill no longer has the case's project open. It
        // stays ended even if the deletion is then refused.
        EndQuill(*tab);
        try {
            data->DeleteCase(tab->caseIndex);
        } catch (const CHarloUserException&) {
            return;
        }
        // Every tab finds its case by position, so the remaining tabs are made anew to match the
        // list. The tab pointer is dead from here on.
        RebuildCaseTabs();
        MarkModified();
        return;
    }
    case kOpenQuillFile:
        if (CaseTab* tab = Current())
            OpenQuillFile(*tab);
        return;
    default:
        return;
    }
}
