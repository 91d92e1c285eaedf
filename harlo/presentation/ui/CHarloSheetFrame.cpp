/*
 * Puts a command bar over a design sheet and decides which of its commands can run. The view's
 * Updated signal drives OnUpdateSheet, which renews the SYSTEM label and asks DisabledReason about
 * each button; OnCommand asks the same function again before it acts. Buttons live in a map by
 * command id, so both sheet kinds share this code although their bars differ. The L6 results bar
 * and the FEM transfer bar are reached through hooks that other code sets.
 */
#include "ui/CHarloSheetFrame.h"

#include "framework/CZoCommandGuard.h"

#include "ui/CHarloSheetView.h"

#include "presentation/CHarloSheet.h"
#include "presentation/CHarloSheetDoc.h"

#include "analyses/FemTransferHooks.h"

#include "shell/CHarloApp.h"
#include "shell/CHarloCommandTarget.h"

#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CZoDocTemplate.h"
#include "framework/ui/CColorButton.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString NotAvailable(const char* what)
{
    return QStringLiteral("Not available yet: %1.").arg(QLatin1String(what));
}

// Accepts a null SYSTEM and one without Mirel data; both count as having no results.
bool HasMirelChildren(const CHarloSystem* system)
{
    const CMirelData* data = system ? system->GetMirelData() : nullptr;
    return data && data->GetChildCount() > 0;
}

} // namespace

CHarloSheetFrame::CHarloSheetFrame(CHarloSheetDoc& doc, std::function<void(int)> tellKind, QWidget* parent)
    : CHarloDocFrame(doc, doc.IsStructural() ? QStringLiteral("CHarloSheetViewSt") : QStringLiteral("CHarloSheetViewAc"),
                     nullptr, parent)
    , m_doc(doc)
    , m_tellKind(std::move(tellKind))
{
    setObjectName(doc.IsStructural() ? QStringLiteral("SheetFrameSt") : QStringLiteral("SheetFrameAc"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(body);
    bar->setObjectName(doc.IsStructural() ? QStringLiteral("Bar24183") : QStringLiteral("Bar24159"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    // Makes a button whose object name and map key both come from its command id, and sends its
    // click through the command guard. The inner lambda copies id, because the parameter is gone
    // by the time of the click.
    const auto add = [this, bar, row](int id, const QString& text) {
        auto* button = new QPushButton(text, bar);
        button->setObjectName(QStringLiteral("Button%1").arg(id));
        row->addWidget(button);
        m_buttons[id] = button;
        connect(button, &QPushButton::clicked, this, [this, id] { CZoCommandGuard::Run([&] { OnCommand(id); }); });
        return button;
    };
    add(Close, QStringLiteral("X"))->setFixedWidth(28);
    row->addWidget(new QLabel(QStringLiteral("SYSTEM:"), bar));
    m_system = new QLabel(bar);
    m_system->setObjectName(QStringLiteral("Static1301"));
    m_system->setMinimumWidth(160);
    row->addWidget(m_system);
    add(CopyTable, QStringLiteral("Copy Table"));
    if (doc.IsStructural()) {
        // Needs its own colours, so it is made without the helper, but it enters the same map and
        // thus gets its enabled state and tooltip like the others.
        auto* fem = new CColorButton(QStringLiteral("Transfer to FEM"), bar);
        fem->SetColors(Qt::white, QColor(68, 114, 196));
        fem->setObjectName(QStringLiteral("Button%1").arg(TransferToFem));
        row->addWidget(fem);
        m_buttons[TransferToFem] = fem;
        connect(fem, &QPushButton::clicked, this, [this] { CZoCommandGuard::Run([&] { OnCommand(TransferToFem); }); });
    } else {
        add(L5DetailFirst, QStringLiteral("L5 Detail\n1st Model"));
        add(L5DetailSecond, QStringLiteral("L5 Detail\n2nd Model"));
        add(ShowL6Results, QStringLiteral("Show L6\nResults"));
    }
    add(SavePdf, QStringLiteral("Save as PDF..."));
    add(SaveImage, QStringLiteral("Save Image..."));
    row->addStretch(1);
    m_view = new CHarloSheetView(doc, body);
    layout->addWidget(bar);
    // Only the sheet has a stretch factor, so extra height goes to it and not to the bar.
    layout->addWidget(m_view, 1);
    setWidget(body);
    resize(1100, 600);
    // Must be connected before InitialUpdate, whose first build of the sheet emits the signal that
    // fills the label and sets the button states.
    connect(m_view, &CHarloSheetView::Updated, this, &CHarloSheetFrame::OnUpdateSheet);
}

CHarloSheetFrame::~CHarloSheetFrame() = default;

CHarloSheetFrame::L6Bar& CHarloSheetFrame::L6ResultsBar()
{
    // One instance serves all sheet frames, and it is made on first use.
    static L6Bar bar;
    return bar;
}

QPushButton* CHarloSheetFrame::Button(int id) const
{
    const auto it = m_buttons.find(id);
    // Null for a command this kind of sheet does not offer, such as TransferToFem on an acoustic
    // one.
    return it == m_buttons.end() ? nullptr : it->second;
}

void CHarloSheetFrame::DockBar(QWidget* bar)
{
    auto* layout = widget() ? qobject_cast<QVBoxLayout*>(widget()->layout()) : nullptr;
    if (!bar || !layout || bar->parentWidget() == widget())
        return;
    bar->setParent(widget(), Qt::Widget);
    // Index 0 is the sheet's own bar and index 1 the view, so inserting at 1 puts the new bar
    // between them. A bar that is already a child of this body has returned above and is not
    // inserted twice.
    layout->insertWidget(1, bar);
    bar->show();
}

QString CHarloSheetFrame::GetSystemLabel() const
{
    return m_system->text();
}

void CHarloSheetFrame::InitialUpdate(bool makeVisible)
{
    // The sheet is built before the base class shows the window. Activation comes last, so the
    // listener hears of the kind when the sheet is already filled.
    m_view->OnInitialUpdate();
    CHarloDocFrame::InitialUpdate(makeVisible);
    ActivateAndTellOnActivation([this] {
        if (m_tellKind)
            m_tellKind(m_doc.GetKind());
    });
}

void CHarloSheetFrame::CloseFrame()
{
    // Set before anything else, so that a close event or activation caused by the steps below
    // neither closes the document again nor reports the kind.
    m_bClosingWithDocument = true;
    // An acoustic sheet takes the L6 bar with it; the hook may be unset.
    if (!m_doc.IsStructural() && L6ResultsBar().close)
        L6ResultsBar().close();
    // The view leaves the document here and does not wait for its destructor, so no update reaches
    // it while the window goes.
    m_view->Detach();
    CHarloDocFrame::CloseFrame();
}

// Tests run in order and the first that fails gives the text, which also serves as the button's
// tooltip. While the program is busy only Close stays available.
QString CHarloSheetFrame::DisabledReason(int id) const
{
    if (CHarloCommandTarget::IsBusy() && id != Close)
        return QStringLiteral("The program is busy with a long operation.");
    const CHarloApp* app = CHarloApp::Current();
    switch (id) {
    case L5DetailFirst:
    case L5DetailSecond: {
        if (m_doc.GetModelCount() > 2)
            return QStringLiteral("Only with two models.");
        if (!app || !app->HasWindowKind(CHarloApp::kPartPerformance))
            return NotAvailable("the part performance window");
        const CHarloSystem* system = m_doc.GetSystem(id == L5DetailFirst ? 0 : 1);
        // The first button looks at model 0 and the second at model 1; a model without the SYSTEM
        // gives the same reason as one without results.
        return HasMirelChildren(system) ? QString() : QStringLiteral("The SYSTEM has no TL/IL/absorption results.");
    }
    case ShowL6Results: {
        if (!L6ResultsBar().show)
            return NotAvailable("the L6 results bar");
        if (m_doc.GetModelCount() != 2)
            return QStringLiteral("Only with two models.");
        if (!m_doc.GetSystem(0) || !m_doc.GetSystem(1))
            return QStringLiteral("Both models need the SYSTEM.");
        // One model with TL/IL/absorption results is enough: the bar shows the other as empty.
        if (!HasMirelChildren(m_doc.GetSystem(0)) && !HasMirelChildren(m_doc.GetSystem(1)))
            return QStringLiteral("Neither SYSTEM has TL/IL/absorption results.");
        return {};
    }
    case TransferToFem:
        return FemTransferHooks().openBar ? QString() : NotAvailable("the FEM transfer bar");
    default:
        return {};
    }
}

void CHarloSheetFrame::OnUpdateSheet()
{
    m_system->setText(m_doc.GetSystemName());
    // Null on an acoustic sheet. On a structural one the button is hidden, not just disabled,
    // while no model counts as a FEM model.
    if (QPushButton* fem = Button(TransferToFem)) {
        CZoArray<int> models;
        fem->setVisible(m_doc.GetFemModels(models) > 0);
    }
    for (auto& [id, button] : m_buttons) {
        const QString reason = DisabledReason(id);
        button->setEnabled(reason.isEmpty());
        button->setToolTip(reason);
    }
}

int CHarloSheetFrame::CopyTableToClipboard(int& rows, int& columns)
{
    // The text is made before the clipboard is looked up, so rows and columns are filled even when
    // the copy fails.
    const QString text = m_view->GetSheet().CopyText(rows, columns);
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        HarloUser().ShowMessage(kClipboardClosed);
        return 0;
    }
    clipboard->setText(text);
    return 1;
}

void CHarloSheetFrame::OnCommand(int id)
{
    // OnCommand is public, so a call may come without a click. The test also protects the hooks
    // used below: an unset show or openBar gives a reason, and the command ends here.
    if (!DisabledReason(id).isEmpty())
        return;
    switch (id) {
    case Close:
        // Leads to closeEvent of the base class, which closes the document, and that in turn calls
        // CloseFrame.
        close();
        break;
    case CopyTable: {
        int rows = 0, columns = 0;
        HarloUser().ShowMessage(CopyTableToClipboard(rows, columns) ? kCopied : kCopyFailed);
        break;
    }
    case TransferToFem: {
        CZoArray<int> fem;
        m_doc.GetFemModels(fem);
        FemTransferHooks().openBar(m_doc.GetModels(), fem, m_doc.GetSystemName(), this);
        break;
    }
    case L5DetailFirst:
    case L5DetailSecond:
        if (CHarloApp* app = CHarloApp::Current())
            if (CHarloSystem* system = m_doc.GetSystem(id == L5DetailFirst ? 0 : 1))
                app->OpenPartPerformance(system);
        break;
    case ShowL6Results:
        L6ResultsBar().show(*this);
        break;
    case SavePdf: {
        const QString path = HarloUser().AskSaveFilePath(QStringLiteral("Save as PDF"), QStringLiteral("PDF (*.pdf)"),
                                                         m_doc.GetSystemName() + QStringLiteral(".pdf"));
        QString reason;
        // An empty path means no file was chosen: nothing is written and no message appears.
        if (!path.isEmpty() && !m_view->PrintToPdf(path, &reason))
            HarloUser().ShowMessage(QStringLiteral("The file could not be written:\n%1").arg(reason));
        break;
    }
    case SaveImage: {
        const QString path = HarloUser().AskSaveFilePath(QStringLiteral("Save Image"), QStringLiteral("PNG (*.png)"),
                                                         m_doc.GetSystemName() + QStringLiteral(".png"));
        QString reason;
        if (!path.isEmpty() && !m_view->SaveImage(path, &reason))
            HarloUser().ShowMessage(QStringLiteral("The file could not be written:\n%1").arg(reason));
        break;
    }
    default:
        break;
    }
}
