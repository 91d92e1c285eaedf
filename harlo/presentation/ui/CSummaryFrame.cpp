/*
 * Puts one summary document into a window: a bar of commands and value kinds, a line telling how
 * the table values are averaged, the table, and two graph panes beside it. A bar click goes
 * through OnCommand, which asks CSummaryCommands for a reason against it before anything runs.
 * Changes of value kind, difference or view options are written to the document first and then
 * told to its views with the refresh hint. UpdateControls brings the bar up to date, and a
 * follower among the document's views renews the separate graph window of a double-clicked row.
 * CloseFrame has to let go of the document before the base class closes the frame.
 */
#include "ui/CSummaryFrame.h"

#include "framework/CZoCommandGuard.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CPSheetSummaryViewOptions.h"
#include "ui/CSummaryCommands.h"
#include "ui/CSummaryGraphView.h"
#include "ui/CSummaryView.h"
#include "ui/CSystemEtlGraphView.h"
#include "ui/SummaryCommandIds.h"

#include "presentation/CEtlGraphResultDoc.h"
#include "presentation/CSummaryDoc.h"
#include "presentation/CSummaryGraphDoc.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/IHarloView.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "etl/ui/EtlWindows.h"
#include "gfx/COctaveManager.h"
#include "framework/CZoDocTemplate.h"
#include "framework/ui/CColorButton.h"
#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct BarButton {
    int id;
    const char* text;
    QColor face; ///< invalid: a plain button
    int row;
    int column;
};

// The cells (0, 4) and (0, 5) are taken by the difference check box and the close button, and row
// 2 by the radios, so a new entry needs another cell.
const BarButton kButtons[] = {
    {SummaryCmd::CalculateEtls, "Calculate ETLs", QColor(204, 153, 255), 0, 0},
    {SummaryCmd::ReplaceEtls, "Replace ETLs", QColor(180, 198, 231), 1, 0},
    {SummaryCmd::OutputToExcel, "Output to Excel", QColor(), 0, 1},
    {SummaryCmd::LevelToOutput, "Level to Output", QColor(), 1, 1},
    {SummaryCmd::ViewOptions, "View Options", QColor(), 0, 2},
    {SummaryCmd::CopyTable, "Copy Table", QColor(), 1, 2},
    {SummaryCmd::ShowResults, "Show results", QColor(248, 203, 173), 0, 3},
    {SummaryCmd::ModelInvestigation, "Model Investigation", QColor(), 1, 3},
    {SummaryCmd::CopyGraph, "Copy Graph", QColor(), 1, 4},
};

// The id only names the widget; what the document gets as value kind is the entry's position in
// its table.
struct RadioText {
    int id;
    const char* text;
};

// The order is the value kind: a click on "Insulation", the fourth entry, calls OnValueKind(3).
// Moving an entry changes what it selects.
const RadioText kAcRadios[] = {
    {1126, "SYSTEM ETL"}, {1127, "Absoption\n(Target)"}, {1129, "Absoption\n(Source)"}, {1131, "Insulation"},
    {1133, "Calc. - Exp. ER"}, {1135, "Calc. ER"}, {1137, "Exp. ER"}, {1169, "Exp. Coherence"},
};

// An id can stand at another position than in the acoustic table: 1133 is value kind 4 there and 6
// here. A value kind therefore has a meaning only together with the document's kind.
const RadioText kStRadios[] = {
    {1126, "SYSTEM ETL"}, {1372, "Dissipation\n(Source)"}, {1368, "Transmission Decay"},
    {1370, "Dissipation\n(Panel)"}, {1369, "Radiation"}, {1127, "Absorption\n(Target)"},
    {1133, "Calc. - Exp. ER"}, {1135, "Calc. ER"}, {1137, "Exp. ER"}, {1169, "Exp. Coherence"},
};

const QString kCopied = QStringLiteral("The table data were copied to clipboard.");     // 2135
const QString kGraphCopied = QStringLiteral("The graphs and their data were copied to clipboard.");
const QString kClipboardClosed = QStringLiteral("Clipboad can not be opened.");          // 2138

} // namespace

namespace {
constexpr int kRadiosPerRow = 5;
} // namespace

// Creates and places the widgets but connects none of them; the frame does that through m_buttons
// and m_radios. Kind 1 is the structural bar.
CSummaryFrame::CSummaryFrameDlgBar::CSummaryFrameDlgBar(int kind, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(kind == 1 ? QStringLiteral("Bar24181") : QStringLiteral("Bar24160"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* close = new QPushButton(QStringLiteral("X"), this);
    close->setObjectName(QStringLiteral("Button8"));
    close->setFixedWidth(28);
    grid->addWidget(close, 0, 5);
    m_buttons[SummaryCmd::Close] = close;
    for (const BarButton& b : kButtons) {
        // The structural bar leaves this cell empty and has no map entry for the id, so Button()
        // gives null for it.
        if (b.id == SummaryCmd::ModelInvestigation && kind == 1)
            continue;
        QPushButton* button;
        if (b.face.isValid()) {
            auto* colour = new CColorButton(QLatin1String(b.text), this);
            colour->SetColors(Qt::black, b.face);
            button = colour;
        } else {
            button = new QPushButton(QLatin1String(b.text), this);
        }
        button->setObjectName(QStringLiteral("Button%1").arg(b.id));
        button->setMinimumSize(110, 24);
        grid->addWidget(button, b.row, b.column);
        m_buttons[b.id] = button;
    }
    m_showDiff = new QCheckBox(QStringLiteral("Show Diff. from Ref."), this);
    m_showDiff->setObjectName(QStringLiteral("Check1121"));
    grid->addWidget(m_showDiff, 0, 4);
    // Ten value kinds (structural) do not fit one row of a summary window: they wrap after five,
    // so that no caption is cut.
    auto* radios = new QGridLayout;
    radios->addWidget(new QLabel(QStringLiteral("Table ETL Value: "), this), 0, 0);
    auto* group = new QButtonGroup(this);
    const RadioText* table = kind == 1 ? kStRadios : kAcRadios;
    const int count = kind == 1 ? int(std::size(kStRadios)) : int(std::size(kAcRadios));
    for (int i = 0; i < count; ++i) {
        // The bar's captions break over two lines; a radio shows one.
        auto* radio = new QRadioButton(QString::fromLatin1(table[i].text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                       this);
        radio->setObjectName(QStringLiteral("Radio%1").arg(table[i].id));
        group->addButton(radio, i);
        // Column 0 holds the caption, so radios start at column 1: index 7 lands in row 1, column
        // 3 (7 / 5 and 1 + 7 % 5).
        radios->addWidget(radio, i / kRadiosPerRow, 1 + i % kRadiosPerRow);
        m_radios.push_back(radio);
        // Kept in step with m_radios: the same index gives a radio and its id.
        m_radioIds.push_back(table[i].id);
    }
    radios->setColumnStretch(kRadiosPerRow + 1, 1);
    // The radios span all seven columns, and the empty last column takes the spare width so that
    // the buttons stay together on the left.
    grid->addLayout(radios, 2, 0, 1, 7);
    grid->setColumnStretch(6, 1);
}

// Null for an id this bar does not carry; the lookup adds no entry to the map.
QPushButton* CSummaryFrame::CSummaryFrameDlgBar::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Null outside the table, so a value kind the bar does not offer leaves the radios alone; callers
// test the result.
QRadioButton* CSummaryFrame::CSummaryFrameDlgBar::Radio(int valueKind) const
{
    return valueKind >= 0 && valueKind < int(m_radios.size()) ? m_radios[size_t(valueKind)] : nullptr;
}

namespace {
// Starts the subtitle of a graph opened from a summary row, and FollowRowGraph recognises such a
// graph by it; both must use the same text.
const QString kSummaryCell = QStringLiteral("Summary cell: ");
} // namespace

/// Hears the summary's refreshes for its frame; the frame looks at its row graph afterwards, once
/// every window is up to date.
class CSummaryFrame::CRowGraphFollower : public IHarloView {
public:
    explicit CRowGraphFollower(CSummaryFrame& frame) : m_frame(&frame) {}
    void OnUpdate(IHarloView*, int hint) override
    {
        if (hint != kHintRefresh)
            return;
        // The posted call can run after the frame is gone. The lambda holds its own guarded
        // pointer, which turns null with the frame, and touches neither the follower nor its
        // members.
        CZoModalLoop::Post(m_frame.data(), [frame = m_frame] {
            if (frame)
                frame->FollowRowGraph();
        });
    }

private:
    QPointer<CSummaryFrame> m_frame;
};

// The bar, the label and the table exist before the signals, the timer and the busy listener are
// hooked up, because UpdateControls uses all three. An empty `tellKind` is allowed.
CSummaryFrame::CSummaryFrame(CSummaryDoc& doc, std::function<void(int)> tellKind, QWidget* parent)
    : CHarloDocFrame(doc, QStringLiteral("CSummaryView"), nullptr, parent)
    , m_doc(doc)
    , m_tellKind(std::move(tellKind))
    , m_timer(new QTimer(this))
{
    setObjectName(doc.GetKind() == 1 ? QStringLiteral("SummaryFrameSt") : QStringLiteral("SummaryFrameAc"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new CSummaryFrameDlgBar(doc.GetKind(), body);
    m_average = new QLabel(body);
    m_average->setObjectName(QStringLiteral("AverageLabel"));
    m_average->setContentsMargins(6, 0, 6, 2);
    m_outer = new QSplitter(Qt::Horizontal, body);
    m_view = new CSummaryView(doc, m_outer);
    m_inner = new QSplitter(Qt::Vertical, m_outer);
    m_outer->addWidget(m_view);
    m_outer->addWidget(m_inner);
    layout->addWidget(m_bar);
    layout->addWidget(m_average);
    layout->addWidget(m_outer, 1);
    setWidget(body);
    resize(1200, 640);
    // The panes are sized when the splitters get their sizes: the table three fifths of the
    // width once, the row graph 60 % of the height after every resize.
    m_outer->installEventFilter(this);
    m_inner->installEventFilter(this);
    CreateGraphPanes();
    // The view counts its heading rows too, while the document's rows start at 0: a double click
    // above kFirstDataRow does nothing, and below it the offset is taken off.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() >= CSummaryView::kFirstDataRow)
            OpenRowEtlGraph(index.row() - CSummaryView::kFirstDataRow);
    });

    for (auto& [id, button] : m_bar->m_buttons) {
        // Lambdas cannot capture a structured binding before C++20, hence the plain copy.
        const int command = id;
        connect(button, &QPushButton::clicked, this, [this, command] { CZoCommandGuard::Run([&] { OnCommand(command); }); });
    }
    // The check box and the radios are connected by `clicked`, which setChecked does not emit:
    // code can correct their state without coming back into the handlers.
    connect(m_bar->m_showDiff, &QCheckBox::clicked, this, [this] { OnShowDiff(); });
    for (int i = 0; i < m_bar->RadioCount(); ++i)
        connect(m_bar->m_radios[size_t(i)], &QRadioButton::clicked, this, [this, i] { OnValueKind(i); });
    if (QRadioButton* radio = m_bar->Radio(doc.GetValueKind()))
        radio->setChecked(true);
    // The number of marked columns decides which commands are enabled.
    connect(m_view, &CSummaryView::SelectionChanged, this, &CSummaryFrame::UpdateControls);
    // Long operations elsewhere make the commands wait: the bar follows as the program idles.
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &CSummaryFrame::UpdateControls);
    m_timer->start();
    // A calculation that starts or ends disables or enables the commands at once.
    m_busyListener = CHarloCommandTarget::AddBusyListener([this] { UpdateControls(); });
    m_follower = std::make_unique<CRowGraphFollower>(*this);
    m_doc.AddView(m_follower.get());
}

// The listener calls into this frame and must not outlive it. After CloseFrame the document may be
// gone, so the follower is taken off here only when the window goes without that call.
CSummaryFrame::~CSummaryFrame()
{
    CHarloCommandTarget::RemoveBusyListener(m_busyListener);
    if (m_follower && !m_bClosingWithDocument)
        m_doc.RemoveView(m_follower.get());
}

void CSummaryFrame::InitialUpdate(bool makeVisible)
{
    m_view->OnInitialUpdate();
    UpdateControls();
    CHarloDocFrame::InitialUpdate(makeVisible);
    ActivateAndTellOnActivation([this] {
        if (m_tellKind)
            m_tellKind(m_doc.GetKind());
    });
}

// The order matters. The flag keeps the destructor away from the document; then the timer and the
// listener stop, so that no UpdateControls reads it, and the views and the follower leave it.
// OnSummaryClosed still needs the document for its kind and its address, so it comes before the
// base class.
void CSummaryFrame::CloseFrame()
{
    // The document goes now: the view stops telling it, and the replacement dialog goes too.
    m_bClosingWithDocument = true;
    m_timer->stop();
    CHarloCommandTarget::RemoveBusyListener(m_busyListener);
    m_view->Detach();
    m_graph->Detach();
    m_diff->Detach();
    m_doc.RemoveView(m_follower.get());
    CSummaryCommands::OnSummaryClosed(m_doc);
    CHarloDocFrame::CloseFrame();
}

// Runs once from the constructor and again after each change of the horizontal axis. Axis 1 gives
// the SYSTEM ETL panes, any other value the summary graph panes. The result is always true.
bool CSummaryFrame::CreateGraphPanes()
{
    // Old panes go first, so that the document never tells a view that is going.
    for (CHarloGraphView* old : {m_graph, m_diff}) {
        if (old) {
            old->Detach();
            old->hide();
            // Deletion waits for the event loop, so hide() is what takes the old pane off the
            // screen at once.
            old->deleteLater();
        }
    }
    if (m_doc.GetHorizontalAxis() == 1) {
        m_graph = new CSystemEtlGraphView(m_doc);
        m_diff = new CSystemEtlDiffView(m_doc);
    } else {
        CSummaryGraphView* graph = new CSummaryGraphView(m_doc);
        CSummaryGraphView* diff = new CSummaryDiffView(m_doc);
        // A dragged limit changed the band range: the main frame's bar and every window follow.
        for (CSummaryGraphView* view : {graph, diff}) {
            view->SetLimitsMovedHandler([this] {
                if (m_tellKind)
                    m_tellKind(m_doc.GetKind());
                if (CHarloApp* app = CHarloApp::Current())
                    app->UpdateAllDocuments();
            });
        }
        m_graph = graph;
        m_diff = diff;
    }
    m_inner->addWidget(m_graph);
    m_inner->addWidget(m_diff);
    // New panes have heard no refresh yet, so each is told once directly.
    m_graph->OnUpdate(nullptr, 0);
    m_diff->OnUpdate(nullptr, 0);
    SetGraphHeight();
    return true;
}

// The lower pane gets the remainder, so rounding loses no pixel: a height of 401 gives 240 and
// 161. Before the first layout the height can be 0, and nothing is set.
void CSummaryFrame::SetGraphHeight()
{
    const int height = m_inner->height();
    const int top = int(0.6 * height);
    // Two sizes fit only a splitter with exactly two panes; replaced panes count until they are
    // deleted.
    if (top > 0 && m_inner->count() == 2)
        m_inner->setSizes({top, height - top});
}

// A divider the user drags between table and graphs keeps its place through later resizes, while
// one dragged between the two graphs lasts until the next resize. The event is passed on to the
// base class in either case.
bool CSummaryFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_inner) {
            SetGraphHeight();
        } else if (watched == m_outer && !m_bPanesSized && m_outer->width() > 0) {
            m_bPanesSized = true;
            const int w = m_outer->width();
            m_outer->setSizes({w * 3 / 5, w - w * 3 / 5});
        }
    }
    return CZoMDIChildFrame::eventFilter(watched, event);
}

// Shows the bands of one document row in the graph window, a curve per model column, and tells
// whether a window came up. Serves the double click and, after a refresh, FollowRowGraph.
bool CSummaryFrame::OpenRowEtlGraph(int row)
{
    if (row < 0 || row >= m_doc.GetRowCount())
        return false;
    // GetRowBands is asked without a row, so the selection moves to this one first.
    if (m_view->GetSelectedDocRow() != row)
        m_view->SelectRow(row + CSummaryView::kFirstDataRow, true);
    const CZoVecFunc* bands = m_doc.GetRowBands();
    const CHarloProject* project = m_doc.GetProject();
    if (!bands || !project)
        return false;
    // One function per model column on the model's own bands, so that the window's mapping of
    // the project's bands to each model's nearest band gives the row's values back.
    std::vector<std::unique_ptr<CZoFunc>> funcs;
    // `elements` and `list` only point into `funcs`, which owns the functions until the end of
    // this method.
    std::vector<CMElement*> elements;
    QList<const CZoFunc*> list;
    QStringList names;
    const CZoArray<int>& models = m_doc.GetColumnModels();
    for (int c = 0; c < models.GetSize() && c < bands->GetSubsystemCount(); ++c) {
        const CHarloModelData* model = project->GetModel(models[c]);
        const COctaveManager* own = model ? model->GetOctaveManager() : nullptr;
        const int n = own ? own->GetFreqCount() : 0;
        auto f = std::make_unique<CZoFunc>(bands->GetSubsystem(c), n);
        f->SetID(bands->GetID());
        // Every band starts as having no data, so one that receives no value below stays a gap.
        for (int b = 0; b < n; ++b) {
            f->DataIndex(b) = own->GetFreq(b);
            f->DataValue(b) = CHarloGraphDoc::kNoData;
        }
        // If two of the row's bands have the same nearest band in the model, the later value
        // stays; an index outside the model's bands is dropped.
        for (int i = 0; i < bands->GetDataCount(); ++i) {
            const int b = model->GetNearestFreqIndex(bands->DataIndex(i));
            if (b >= 0 && b < n)
                f->DataValue(b) = bands->DataValue(i, c);
        }
        names.append(bands->GetSubsystem(c));
        // A model without the row's SYSTEM (or without bands) has no curve, not a line at 0.
        bool any = false;
        // Counts a value as present when it lies above kNoData, so that marker must stay below
        // every real value.
        for (int b = 0; b < n; ++b)
            any = any || f->DataValue(b) > CHarloGraphDoc::kNoData;
        // A null keeps the place, so that curves, names and models still match by index.
        elements.push_back(any ? f.get() : nullptr);
        list.append(any ? f.get() : nullptr);
        // Moving the owner leaves the function where it is in memory, so the pointers stored above
        // stay valid.
        funcs.push_back(std::move(f));
    }
    const QString title = QStringLiteral("%1 - %2").arg(m_doc.GetValueKindLabel().trimmed(), bands->GetName());
    const QString subtitle = kSummaryCell + CSummaryGraphDoc::AverageRangeText(m_doc);
    // The window copies the values at once: the functions made here may go; each refresh of the
    // summary brings it the row's values again (FollowRowGraph).
    CHarloApp* app = CHarloApp::Current();
    // Only a graph in the program's own window is remembered and followed; one opened by the plain
    // call below is not renewed.
    if (app && app->HasWindowKind(CHarloApp::kEtlGraph)) {
        m_rowGraphSystem = m_doc.GetRowSubsystem(row);
        return app->OpenEtlGraph(models, elements, names, title, subtitle, m_rowGraphSystem, m_doc.GetKind())
               != nullptr;
    }
    return OpenEtlGraph(this, models, list, names, title, subtitle) != nullptr;
}

// Renews the row's graph after a refresh of the summary. It stays only while the selected row
// still is the graph's SYSTEM and at least one curve has data; with another row selected, the next
// refresh closes it.
void CSummaryFrame::FollowRowGraph()
{
    CHarloApp* app = CHarloApp::Current();
    if (m_rowGraphSystem.isEmpty() || !app)
        return;
    // Closed, or another window's graph in its place: nothing of this summary's to follow.
    const auto* open = dynamic_cast<CEtlGraphResultDoc*>(app->GetTemplateDocument(CHarloApp::kEtlGraph));
    if (!open || open->GetRouteData().systemName != m_rowGraphSystem
        || !open->GetRouteData().subtitle.startsWith(kSummaryCell)) {
        // A graph that is not this summary's is only forgotten, not closed.
        m_rowGraphSystem.clear();
        return;
    }
    const int row = m_view->GetSelectedDocRow();
    bool shown = row >= 0 && m_doc.GetRowSubsystem(row) == m_rowGraphSystem && OpenRowEtlGraph(row);
    if (shown) {
        // Looked up again, because opening the row may have put another document in place of the
        // one found above.
        const auto* renewed = dynamic_cast<CEtlGraphResultDoc*>(app->GetTemplateDocument(CHarloApp::kEtlGraph));
        const QList<QList<double>> curves = renewed ? renewed->GetGraph().GetCurveData() : QList<QList<double>>();
        shown = std::any_of(curves.begin(), curves.end(), [](const QList<double>& c) { return !c.isEmpty(); });
    }
    if (!shown) {
        m_rowGraphSystem.clear();
        app->CloseTemplateDocuments(CHarloApp::kEtlGraph);
    }
}

// Runs twice a second besides its other callers, so it only reads the document and sets widgets; a
// refresh of the views from here would repeat without end.
void CSummaryFrame::UpdateControls()
{
    double lo = 0.0, hi = 0.0;
    // Six significant digits without trailing zeros: limits of 31.5 and 5000 read "31.5-5000 Hz".
    const QString range = CSummaryGraphDoc::AverageRange(m_doc, lo, hi)
                              ? QStringLiteral("%1-%2 Hz").arg(lo, 0, 'g', 6).arg(hi, 0, 'g', 6)
                              : QStringLiteral("(no bands)");
    // A coherence has no unit: its mean is not one in dB.
    const QString mean =
        m_doc.IsCoherenceKind() ? QStringLiteral("arithmetic mean") : QStringLiteral("arithmetic mean in dB");
    m_average->setText(QStringLiteral("Table value: %1 of \"%2\" over the bands %3")
                           .arg(mean, m_doc.GetValueKindName(), range));
    m_average->setToolTip(CSummaryGraphDoc::AverageDescription(m_doc));
    const int marked = int(m_view->GetMarkedColumns().size());
    for (auto& [id, button] : m_bar->m_buttons) {
        // An empty reason enables the button and clears its tip. Close takes the same test and
        // waits too while the program is busy.
        const QString reason = CSummaryCommands::DisabledReason(id, m_doc, marked);
        button->setEnabled(reason.isEmpty());
        button->setToolTip(reason);
    }
    // The value kinds re-read the project: they wait while a long operation runs.
    const bool idle = !CHarloCommandTarget::IsBusy();
    m_bar->m_showDiff->setEnabled(idle);
    for (QRadioButton* radio : m_bar->m_radios)
        radio->setEnabled(idle);
}

// The reason is asked for again because the button may show a state up to half a second old.
void CSummaryFrame::OnCommand(int id)
{
    if (!CSummaryCommands::DisabledReason(id, m_doc, int(m_view->GetMarkedColumns().size())).isEmpty())
        return;
    switch (id) {
    case SummaryCmd::Close:
        // Closing lets go of the document: nothing of this window is read after it.
        close();
        return;
    case SummaryCmd::CalculateEtls:
        CSummaryCommands::OnCalculateEtls(m_doc, this);
        break;
    case SummaryCmd::ReplaceEtls:
        CSummaryCommands::OnReplaceEtls(m_doc);
        break;
    case SummaryCmd::ViewOptions:
        OnViewOptions();
        break;
    case SummaryCmd::CopyTable:
        CopyToClipboard(false);
        break;
    case SummaryCmd::CopyGraph:
        CopyToClipboard(true);
        break;
    // These four work on the selected row or the marked columns, which the table view holds.
    case SummaryCmd::OutputToExcel:
    case SummaryCmd::LevelToOutput:
    case SummaryCmd::ModelInvestigation:
    case SummaryCmd::ShowResults:
        m_view->RunCommand(id);
        break;
    default:
        break;
    }
    UpdateControls();
}

void CSummaryFrame::OnValueKind(int valueKind)
{
    if (CHarloCommandTarget::IsBusy())
        return;
    // The document must have the new kind before the views are told, since they read it back from
    // there.
    m_doc.SetValueKind(valueKind);
    if (QRadioButton* radio = m_bar->Radio(valueKind))
        radio->setChecked(true);
    m_doc.UpdateAllViews(nullptr, IHarloView::kHintRefresh);
}

void CSummaryFrame::OnShowDiff()
{
    if (CHarloCommandTarget::IsBusy())
        return;
    // Differences from a reference without values would blank every cell: say why instead.
    if (m_bar->m_showDiff->isChecked() && !m_doc.ReferenceHasValues()) {
        m_bar->m_showDiff->setChecked(false);
        HarloUser().ShowMessage(m_doc.ReferenceEmptyReason());
        return;
    }
    m_doc.SetShowDifference(m_bar->m_showDiff->isChecked());
    m_doc.UpdateAllViews(nullptr, IHarloView::kHintRefresh);
}

void CSummaryFrame::CopyToClipboard(bool graph)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(kClipboardClosed);
        return;
    }
    if (!graph) {
        clipboard->setText(m_doc.CopyTableText());
    } else {
        // The graphs as the user sees them, and their numbers for a spreadsheet.
        auto* data = new QMimeData;
        // Picture and text go into one data object, since a second call on the clipboard would
        // replace the first. The grab of the splitter takes in both panes.
        data->setImageData(m_inner->grab().toImage());
        data->setText(m_doc.CopyGraphText());
        // The clipboard takes ownership of the data, so it is not deleted here.
        clipboard->setMimeData(data);
    }
    HarloUser().ShowMessage(graph ? kGraphCopied : kCopied);
}

// Panes are replaced before the refresh, so the new ones hear it and the detached ones do not. A
// cancelled sheet ends here without a refresh.
void CSummaryFrame::OnViewOptions()
{
    CPSheetSummaryViewOptions sheet(m_doc, this);
    if (CZoModalDialogs::Exec(sheet) != QDialog::Accepted)
        return;
    // A new horizontal axis replaces both graph panes; the window stays.
    if (m_doc.ApplyHorizontalAxis())
        CreateGraphPanes();
    m_doc.UpdateAllViews(nullptr, IHarloView::kHintRefresh);
}
