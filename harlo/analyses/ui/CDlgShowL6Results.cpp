/*
 * Keeps a single results bar that turns the chosen part into a name-list row and opens or updates
 * result windows for it. SetModel feeds the two slots of the builder; once both have a system,
 * UpdatePartList fills the combo from the builder's output parts. Buttons go through OnCommand,
 * which hands the selected row to the application's window openers or to a modal dialog. A new
 * choice in the combo closes some windows and moves the open graphs to the new row. Closing hides
 * the bar at once and leaves its deletion to the event loop.
 */
#include "analyses/ui/CDlgShowL6Results.h"

#include "framework/CZoCommandGuard.h"

#include "framework/ui/CZoModalDialogs.h"

#include "analyses/CL6FlatSampleSource.h"
#include "analyses/CL6GraphDoc.h"
#include "analyses/ui/CDlgPartsDispOrder.h"
#include "analyses/ui/CDlgWizL6FlatSample.h"
#include "analyses/ui/CL6ReportOutput.h"
#include "analyses/ui/CL6ResultDoc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/IHarloUserInteraction.h"
#include "shell/CHarloApp.h"
#include "framework/CZoModalLoop.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// A QPointer, so it also becomes null when the parent window destroys the bar without
// CloseL6ResultsDialog being called.
QPointer<CDlgShowL6Results> g_bar;

} // namespace

CDlgShowL6Results* ShowL6ResultsDialog(QWidget* parent)
{
    // An open bar is returned as it is; the parent passed in is then ignored.
    if (g_bar)
        return g_bar;
    g_bar = new CDlgShowL6Results(parent);
    g_bar->show();
    g_bar->raise();
    return g_bar;
}

CDlgShowL6Results* GetL6ResultsDialog()
{
    return g_bar;
}

bool CloseL6ResultsDialog()
{
    if (!g_bar)
        return false;
    CDlgShowL6Results* bar = g_bar;
    // Cleared before the deferred deletion, so that a new bar can be opened while the old one
    // still waits to be destroyed.
    g_bar = nullptr;
    // The bar may be closing from one of its own buttons.
    bar->hide();
    bar->deleteLater();
    return true;
}

CDlgShowL6Results::CDlgShowL6Results(QWidget* parent) : QWidget(parent)
{
    // A bar in its sheet's window: as a floating tool window it covered the graphs it opens.
    setObjectName(QStringLiteral("Dialog5369"));
    setWindowTitle(QStringLiteral("L6 Results"));
    auto* layout = new QGridLayout(this);
    // Creates a button and files it in m_buttons under its command id, where Button and
    // UpdateButtons find it. The click runs inside the command guard with the same id.
    const auto add = [this](int id, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("Button%1").arg(id));
        m_buttons[id] = button;
        connect(button, &QPushButton::clicked, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
        return button;
    };
    QPushButton* close = add(Close, QStringLiteral("X"));
    close->setFixedWidth(28);
    close->setDefault(true);
    layout->addWidget(close, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Material Parts"), this), 0, 1);
    m_parts = new QComboBox(this);
    m_parts->setObjectName(QStringLiteral("Combo1163"));
    m_parts->setMinimumWidth(220);
    layout->addWidget(m_parts, 0, 2, 1, 3);
    layout->addWidget(add(DisplayOrder, QStringLiteral("Display Order")), 0, 5);
    // The order here is the order of the columns in the second row of the layout.
    const std::pair<int, const char*> buttons[] = {
        {ThicknessMap, "Distribution Map\nof Thickness"}, {ThicknessGraph, "Distribution Graph\nof Thickness"},
        {IlAlphaGraph, "IL/Alpha\nGraph"}, {PartsInfo, "Layer/Material\nSpecification"},
        {FlatSample, "Flat Sample"}, {OutputReport, "Output to\nReport File"}};
    int column = 0;
    for (const auto& [id, text] : buttons)
        layout->addWidget(add(id, QString::fromLatin1(text)), 1, column++);
    // The activated signal comes from a user's choice only. Refilling the list in UpdatePartList
    // changes the index in code and so does not close or refresh windows.
    connect(m_parts, &QComboBox::activated, this, [this] { OnSelectPart(); });
    UpdateButtons();
    // A SYSTEM or model of the bar deleted: the bar closes from the event loop (the notice comes
    // while it is being destroyed).
    m_builder.SetGoneNotice([this] {
        CZoModalLoop::Post(this, [this] {
            // Both conditions are tested when the posted call runs, not when it is posted: by then
            // the data may have been set anew, or this bar may already be closed and another one
            // open.
            if (m_builder.HasLostData() && g_bar == this)
                CloseL6ResultsDialog();
        });
    });
}

CDlgShowL6Results::~CDlgShowL6Results()
{
    // A bar closed earlier may be destroyed after its successor was opened, and must not clear the
    // successor's pointer.
    if (g_bar == this)
        g_bar = nullptr;
}

// Gives null for an id without a button, such as Parts, which belongs to the combo.
QPushButton* CDlgShowL6Results::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// The single test for availability: UpdateButtons turns the text into the enabled state and
// tooltip, and OnCommand refuses to run while it is not empty. Commands that need no particular
// window kind fall to the default and get an empty text.
QString CDlgShowL6Results::DisabledReason(int id) const
{
    const CHarloApp* app = CHarloApp::Current();
    switch (id) {
    case ThicknessMap:
        return app && app->HasWindowKind(CHarloApp::kTdistMap) ? QString()
                                                               : QStringLiteral("Not available yet: the thickness map.");
    case ThicknessGraph:
    case IlAlphaGraph:
    case PartsInfo: {
        const int kind = id == ThicknessGraph ? CHarloApp::kL6ThicknessGraph
                         : id == IlAlphaGraph ? CHarloApp::kL6IlAlphaGraph
                                              : CHarloApp::kL6PartsInfo;
        return app && app->HasWindowKind(kind) ? QString() : QStringLiteral("Not available yet: the window.");
    }
    default:
        return {};
    }
}

void CDlgShowL6Results::UpdateButtons()
{
    for (auto& [id, button] : m_buttons) {
        const QString reason = DisabledReason(id);
        button->setEnabled(reason.isEmpty());
        button->setToolTip(reason);
    }
}

void CDlgShowL6Results::SetModel(int slot, int modelIndex, CHarloSystem* system)
{
    m_builder.SetModel(slot, modelIndex, system);
    if (CHarloModelData* model = m_builder.GetModel(slot)) {
        CZoArray<int>& orders = model->GetEtlPartFlags();
        const int count = model->GetEtlPartsList(0).GetSize();
        // Orders belong to parts by index alone, so a different count means they can no longer be
        // matched. With 12 orders and 14 parts, all 14 start again at 0; with equal counts the
        // orders are kept.
        if (orders.GetSize() != count) {
            orders.SetSize(count);
            for (int i = 0; i < count; ++i)
                orders[i] = 0;
        }
    }
    UpdatePartList();
}

void CDlgShowL6Results::UpdatePartList()
{
    UpdateButtons();
    // While only one slot is set the combo is left as it is, so the first of two SetModel calls
    // does not fill it yet.
    if (!m_builder.GetSystem(0) || !m_builder.GetSystem(1))
        return;
    const int n = m_builder.MakeOutputParts();
    m_parts->clear();
    const std::vector<TAG_OUTPUTPART>& parts = m_builder.GetOutputParts();
    // The label shows the row counted from 1, the item data the position in the output parts. A
    // part at position 0 with row 4 reads "05) " and its name, and carries 0.
    for (int i = 0; i < n; ++i)
        m_parts->addItem(QString::asprintf("%02d) ", parts[size_t(i)].row + 1) + parts[size_t(i)].name, i);
    if (n > 0)
        m_parts->setCurrentIndex(0);
}

int CDlgShowL6Results::GetCurSelItemData() const
{
    return m_parts->currentIndex() < 0 ? -1 : m_parts->currentData().toInt();
}

// Translates combo entry to output part to name-list row; the windows need the row, which differs
// from the list position once parts are sorted or left out. The bounds test covers an entry whose
// position the builder's current parts no longer reach.
int CDlgShowL6Results::GetSelectedPart() const
{
    const int i = GetCurSelItemData();
    const auto& parts = m_builder.GetOutputParts();
    return i >= 0 && i < int(parts.size()) ? parts[size_t(i)].row : -1;
}

CHarloResultDoc* CDlgShowL6Results::ShowThicknessMap()
{
    const int row = GetSelectedPart();
    CHarloApp* app = CHarloApp::Current();
    if (row < 0 || !app)
        return nullptr;
    // The map takes its arguments as a flat list of doubles: each model index followed by a 0.0,
    // then the row.
    return app->OpenTdistMap({double(m_builder.GetModelIndex(0)), 0.0, double(m_builder.GetModelIndex(1)), 0.0,
                              double(row)});
}

CHarloResultDoc* CDlgShowL6Results::ShowThicknessGraph()
{
    const int row = GetSelectedPart();
    CHarloApp* app = CHarloApp::Current();
    if (row < 0 || !app)
        return nullptr;
    return app->OpenL6ThicknessGraph(m_builder.GetSystem(0), m_builder.GetModelIndex(0), m_builder.GetSystem(1),
                                     m_builder.GetModelIndex(1), row);
}

CHarloResultDoc* CDlgShowL6Results::ShowIlAlphaGraph()
{
    const int row = GetSelectedPart();
    CHarloApp* app = CHarloApp::Current();
    if (row < 0 || !app)
        return nullptr;
    return app->OpenL6IlAlphaGraph(m_builder.GetSystem(0), m_builder.GetModelIndex(0), m_builder.GetSystem(1),
                                   m_builder.GetModelIndex(1), row);
}

CHarloResultDoc* CDlgShowL6Results::ShowPartsInfo()
{
    const int row = GetSelectedPart();
    CHarloApp* app = CHarloApp::Current();
    if (row < 0 || !app)
        return nullptr;
    // The layer table comes from the flat samples; a part without one shows no layers.
    for (int slot = 0; slot < 2; ++slot)
        m_builder.MakeFlatSample(slot, row);
    return app->OpenL6PartsInfo(m_builder.GetSystem(0), m_builder.GetModelIndex(0), m_builder.GetSystem(1),
                                m_builder.GetModelIndex(1), row);
}

// The source refers to this bar's builder, and both source and dialog live on the stack. That
// works because Exec returns only after the dialog has ended.
void CDlgShowL6Results::ShowFlatSample()
{
    const int row = GetSelectedPart();
    if (row < 0)
        return;
    CL6FlatSampleSource source(m_builder);
    CDlgWizL6FlatSample bar(source, row, this);
    // Hangs from the button's bottom-right corner by its own top-right corner.
    bar.adjustSize();
    if (QPushButton* button = Button(FlatSample)) {
        const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
        // With the button's corner at x = 900 and a dialog 500 wide, the dialog starts at x = 400
        // and its right edge meets the button's.
        bar.move(corner.x() - bar.width(), corner.y());
    }
    CZoModalDialogs::Exec(bar);
}

void CDlgShowL6Results::OnCommand(int id)
{
    // OnCommand is public and can be called without a click, so a disabled button alone would not
    // hold the command back.
    if (!DisabledReason(id).isEmpty())
        return;
    switch (id) {
    case Close:
        // The bar is only hidden and marked for deletion here, so returning through this method
        // and the click handler is still valid.
        CloseL6ResultsDialog();
        break;
    case DisplayOrder:
        EditDisplayOrder();
        break;
    case ThicknessMap:
        ShowThicknessMap();
        break;
    case ThicknessGraph:
        ShowThicknessGraph();
        break;
    case IlAlphaGraph:
        ShowIlAlphaGraph();
        break;
    case PartsInfo:
        ShowPartsInfo();
        break;
    case FlatSample:
        ShowFlatSample();
        break;
    case OutputReport:
        if (GetSelectedPart() >= 0)
            CL6ReportOutput(*this).OutputReport();
        break;
    default:
        break;
    }
}

// Works on model 1 of the project, whichever models the two slots hold. The dialog writes into
// that model's order array itself, so on success only the list has to be rebuilt, which selects
// its first part again.
void CDlgShowL6Results::EditDisplayOrder(const std::function<bool(QDialog&)>& run)
{
    CHarloProject* project = m_builder.GetProject();
    CHarloModelData* model = project ? project->GetModel(1) : nullptr;
    if (!model)
        return;
    CDlgPartsDispOrder dialog(model->GetEtlPartsList(0), model->GetEtlPartFlags(), this);
    const bool ok = run ? run(dialog) : CZoModalDialogs::Exec(dialog) == QDialog::Accepted;
    if (ok)
        UpdatePartList();
}

void CDlgShowL6Results::RefreshGraph(int templateId)
{
    CHarloApp* app = CHarloApp::Current();
    // A window that is not open, or a document of another type, ends as null here, and the refresh
    // is skipped.
    auto* doc = app ? dynamic_cast<CL6ResultDoc*>(app->GetTemplateDocument(templateId)) : nullptr;
    const int row = GetSelectedPart();
    if (!doc || row < 0)
        return;
    // Brings the list to three entries, filling missing ones with 0.0, so that index 2 exists for
    // the row.
    doc->RouteData().values.resize(3, 0.0);
    doc->RouteData().values[2] = row;
    doc->GetGraph().SetRow(row);
    // Comes last, because the views redraw from the row set on the graph above.
    doc->UpdateAllViews(nullptr, 0x2400);
}

void CDlgShowL6Results::OnSelectPart()
{
    if (CHarloApp* app = CHarloApp::Current()) {
        for (int id : {int(CHarloApp::kTdistMap), int(CHarloApp::kL6PartsInfo), int(CHarloApp::kFlatSample)})
            app->CloseTemplateDocuments(id);
    }
    RefreshGraph(CHarloApp::kL6IlAlphaGraph);
    RefreshGraph(CHarloApp::kL6ThicknessGraph);
}

// The bar is a plain QWidget and lacks the Escape handling of QDialog, so it closes itself here.
void CDlgShowL6Results::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CloseL6ResultsDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}
