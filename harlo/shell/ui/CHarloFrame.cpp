/*
 * Builds the project window: a bar of command buttons and sort radios above the grid view. A click
 * carries nothing but a command id to the run function given to the constructor, and the controls'
 * look comes back separately through UpdateControls. Closing takes two routes, told apart by
 * m_bClosingWithDocument: CloseFrame sets it when the document goes, while a user's close of the
 * last frame is turned into a posted FileClose command.
 */
#include "ui/CHarloFrame.h"

#include "ui/CHarloView.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"
#include "shell/CHarloDocument.h"
#include "shell/HarloCommandIds.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CColorButton.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct BarButton {
    int id;
    const char* text;
    QColor face;
    int row;
    int column;
};

// Row and column are grid cells. Columns 0 to 3 belong to these buttons and 4 and 5 to the sort
// controls, so an entry placed further right would collide with them.
const BarButton kBarButtons[] = {
    {HarloCmd::SetTargetModel, "Set Target Model", QColor(248, 203, 173), 0, 0},
    {HarloCmd::AddDelModel, "Add/Del. Model", QColor(198, 224, 180), 1, 0},
    {HarloCmd::DefineSystem, "Define SYSTEM", QColor(255, 192, 0), 0, 1},
    {HarloCmd::SelectParts, "Select Parts", QColor(255, 192, 0), 0, 2},
    {HarloCmd::DefineRefArea, "Define Ref. Area", QColor(255, 192, 0), 1, 1},
    {HarloCmd::NameMapping, "Name Mapping", QColor(255, 192, 0), 1, 2},
    {HarloCmd::ShowSummary, "Show Summary", QColor(204, 153, 255), 0, 3},
    {HarloCmd::ModelInfo, "Model Info.", QColor(155, 194, 230), 1, 3},
};

} // namespace

CHarloFrame::CMyDialogBar::CMyDialogBar(std::function<void(int)> run, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Bar5289"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    for (const BarButton& b : kBarButtons) {
        auto* button = new CColorButton(QLatin1String(b.text), this);
        // The name carries the command id because CHarloSetupDialogs::RunWizardBar looks the
        // button up by it to anchor a wizard bar. A renamed button would leave the bar without its
        // anchor.
        button->setObjectName(QStringLiteral("Button%1").arg(b.id));
        button->SetColors(Qt::black, b.face);
        button->setMinimumSize(120, 26);
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [run, id] { run(id); });
        grid->addWidget(button, b.row, b.column);
        m_buttons[b.id] = button;
    }
    grid->addWidget(new QLabel(QStringLiteral("Sort by"), this), 0, 4);
    auto* byId = new QRadioButton(QStringLiteral("Model ID#"), this);
    auto* byOrder = new QRadioButton(QStringLiteral("Display Order"), this);
    byId->setObjectName(QStringLiteral("Radio1382"));
    byOrder->setObjectName(QStringLiteral("Radio1383"));
    // The command sets the check marks from the project's sort mode, not the click.
    byId->setAutoExclusive(false);
    byOrder->setAutoExclusive(false);
    // clicked comes from a click and not from setChecked, so UpdateControls can set the marks
    // without running the sort command again.
    connect(byId, &QRadioButton::clicked, this, [run] { run(HarloCmd::SortById); });
    connect(byOrder, &QRadioButton::clicked, this, [run] { run(HarloCmd::SortByOrder); });
    grid->addWidget(byId, 0, 5);
    grid->addWidget(byOrder, 1, 5);
    m_radios[HarloCmd::SortById] = byId;
    m_radios[HarloCmd::SortByOrder] = byOrder;
    // The empty column 6 takes the spare width, which keeps the controls packed to the left.
    grid->setColumnStretch(6, 1);
}

void CHarloFrame::CMyDialogBar::UpdateControls(const CHarloCommandTarget& commands)
{
    // Read once, so that all controls are judged by the same state. An empty reason means enabled
    // and also clears the tip.
    const CHarloCommandState state = commands.State();
    for (auto& [id, button] : m_buttons) {
        const QString reason = CHarloCommandRules::DisabledReason(id, state);
        button->setEnabled(reason.isEmpty());
        button->setToolTip(reason);
    }
    for (auto& [id, radio] : m_radios) {
        radio->setEnabled(CHarloCommandRules::IsEnabled(id, state));
        // Unchecking works here only because auto-exclusion is off: Qt refuses to uncheck the
        // checked button of an exclusive group.
        radio->setChecked(CHarloCommandRules::IsChecked(id, state));
    }
}

CColorButton* CHarloFrame::CMyDialogBar::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QRadioButton* CHarloFrame::CMyDialogBar::Radio(int id) const
{
    const auto it = m_radios.find(id);
    return it == m_radios.end() ? nullptr : it->second;
}

CHarloFrame::CHarloFrame(CHarloApp& app, CHarloDocument& doc, std::function<void(int)> run, QWidget* parent)
    : CZoMDIChildFrame(doc, QStringLiteral("CHarloView"), nullptr, parent)
    , m_app(app)
    , m_doc(doc)
    , m_run(std::move(run))
{
    setObjectName(QStringLiteral("ProjectFrame"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar gets a copy of m_run, not of the parameter run, which was emptied by the move above.
    m_bar = new CMyDialogBar(m_run, body);
    m_view = new CHarloView(app, doc, body);
    layout->addWidget(m_bar);
    layout->addWidget(m_view, 1);
    setWidget(body);
    resize(900, 360);
}

CHarloFrame::~CHarloFrame() = default;

void CHarloFrame::InitialUpdate(bool makeVisible)
{
    // The grid is filled before the base class gets to act on makeVisible.
    m_view->OnInitialUpdate();
    CZoMDIChildFrame::InitialUpdate(makeVisible);
}

void CHarloFrame::CloseFrame()
{
    // Set before the base call, so that a close event arriving from it passes through closeEvent
    // instead of posting another FileClose.
    m_bClosingWithDocument = true;
    // The frame goes later; the document goes now.
    m_view->Detach();
    CZoMDIChildFrame::CloseFrame();
}

void CHarloFrame::closeEvent(QCloseEvent* event)
{
    // The document closes its frames itself; another window of it may simply go.
    if (m_bClosingWithDocument || m_doc.GetFrames().size() > 1) {
        CZoMDIChildFrame::closeEvent(event);
        return;
    }
    // The last window of the project: closing it closes the project, after the save question,
    // from the main loop. A dialog the user opened before the program got to it (a quicker
    // click) keeps the project: the close is dropped and the user told so.
    event->ignore();
    // The lambda holds its own copy of m_run and does not reach through the frame. With two frames
    // on the document this point is not reached; with one, the window stays open until the command
    // decides.
    CZoModalLoop::Post(this, [run = m_run] { run(HarloCmd::FileClose); }, kCloseDropped);
}
