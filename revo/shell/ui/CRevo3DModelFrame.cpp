/*
 * Shows one 3D model document in a window with a tree pane and a view pane, and imports and
 * exports CAD files beside the model. Document changes reach the window through a listener, which
 * updates the CAD actions, marks the project as modified and carries the selection to the project
 * window; tree signals carry it back, with m_linking stopping the echo. An import lets events run,
 * so m_importing holds off closing and a second import until the reader has returned. The camera
 * and display calls at the end pass straight to the panes or the engine.
 */
#include "ui/CRevo3DModelFrame.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/C3DModelTreeView2.h"
#include "ui/CDlgCadImport.h"
#include "ui/CDlgCadProgress.h"
#include "ui/C3DModelView2.h"
#include "ui/CDockTreeWnd.h"
#include "ui/CMTreeCtrl.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CRevoApp.h"
#include "shell/CRevoCommandTarget.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoElementWatch.h"
#include "shell/Revo3DStringIds.h"
#include "views/ui/CViewClipboard.h"

#include "model/IRevoUserInteraction.h"

#include "modeldb/C3DModelDoc2.h"
#include "modeldb/C3DModelScene.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystem.h"

#include "zo3dgl/CIGESRoot.h"
#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/ICadProgress.h"
#include "zo3dgl/ZoTypes.h"

#include "element/CMElement.h"
#include "gfx/CGfxUtil.h"

#include "opvex/opVex.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QAction>
#include "views/ui/CViewClipboard.h"
#include "framework/CZoModalLoop.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QComboBox>
#include <QSlider>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The frame constructed last. A destructor clears it only if it still names that frame, so closing
// an older window does not unregister a newer one.
CRevo3DModelFrame* g_openFrame = nullptr;
} // namespace

// The panes take the document and the splitter as arguments, so those two members have to be
// initialised first. That order comes from the declarations in the class, not from the order of
// this list.
CRevo3DModelFrame::CRevo3DModelFrame(std::unique_ptr<C3DModelDoc2> doc, QWidget* parent)
    : QWidget(parent)
    , m_pDoc(std::move(doc))
    , m_pSplitter(new QSplitter(Qt::Horizontal, this))
    , m_pTree(new C3DModelTreeView2(m_pDoc.get(), m_pSplitter))
    , m_pView(new C3DModelView2(m_pDoc.get(), m_pSplitter))
{
    setObjectName(QStringLiteral("Revo3DModelFrame"));
    setWindowTitle(Revo3DText(Revo3DStr::TitleModelView));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = new QToolBar(this);
    m_pImportCAD = toolBar->addAction(tr("Import CAD File..."), this, &CRevo3DModelFrame::OnImportCAD);
    m_pImportCAD->setStatusTip(tr("Shows the curves of an IGES file or the elements of a Nastran file beside the model"));
    m_pExportNastran = toolBar->addAction(tr("Export Nastran File..."), this, &CRevo3DModelFrame::OnExportNastran);
    AddDisplayTools(toolBar);
    layout->addWidget(toolBar);
    layout->addWidget(m_pSplitter);
    m_pSplitter->addWidget(m_pTree);
    m_pSplitter->addWidget(m_pView);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({180, 620});
    resize(800, 560);
    g_openFrame = this;
    // What the 3D model library has to tell the user reaches a message box of the program.
    static const bool messagesShown = [] {
        // The static runs this once per process, however many windows open. The handler captures
        // no frame, so it stays valid after this window has gone.
        ZoSetMessageHandler([](const QString& text) { CRevoDialogMessages::ShowText(nullptr, text); });
        return true;
    }();
    (void)messagesShown;
    // The CAD readers show their progress, with Cancel, in the library's dialog: a window of this
    // one, above it, whatever window the user clicks meanwhile.
    CDlgCadProgress::Install(this);
    // The callback captures this, so the id is kept for the destructor to unsubscribe with.
    m_watchId = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) { OnElementDeleting(dying); });
    // A model that goes without announcement (its analytical data emptied or replaced) is seen by
    // the document's guard: the window closes once the program is back in its event loop.
    m_pDoc->SetModelGoneNotice([this] {
        // Emitting directly would run the receivers of modelGone, which may destroy this window,
        // inside the document's own call.
        CZoModalLoop::Post(this, [this] { emit modelGone(); });
    });
    // The change value is a set of bits and one call may carry several of them, hence separate
    // tests rather than a chain of else branches.
    m_listener = m_pDoc->AddListener([this](int change) {
        if (change & C3DModelDoc2::SelectionChanged)
            OnDocumentSelection();
        if (change & C3DModelDoc2::CADChanged)
            UpdateCADActions();
        // The CAD models are kept with the model: the document has to be saved again.
        if (change & C3DModelDoc2::CADStored)
            if (CRevoApp* app = CRevoApp::Current(); app && app->GetDocument())
                app->GetDocument()->SetModifiedFlag(true);
    });
    // The listener hears only later changes, so the first state of the actions is set here.
    UpdateCADActions();
}

void CRevo3DModelFrame::AddDisplayTools(QToolBar* toolBar)
{
    toolBar->addSeparator();
    // The check mark is set before the signal is connected, so taking over the view's present
    // state does not call the view back. After that each toggle goes directly to the view method
    // given as apply.
    const auto addToggle = [&](const QString& text, const QString& tip, bool on, auto apply) {
        QAction* action = toolBar->addAction(text);
        action->setCheckable(true);
        action->setChecked(on);
        action->setStatusTip(tip);
        connect(action, &QAction::toggled, m_pView, apply);
        return action;
    };
    m_pAxesAction = addToggle(tr("Axes"), tr("Shows or hides the coordinate axes at the model's origin"),
                              m_pView->AreAxesShown(), &C3DModelView2::ShowAxes);
    m_pPointerAction = addToggle(tr("Pointer"), tr("Marks the centre of the last selected subsystem with a sphere"),
                                 m_pView->IsPointerShown(), &C3DModelView2::ShowPointer);
    m_pWiresAction = addToggle(tr("Pick Wires"), tr("Joins each selected subsystem to the one selected before it"),
                               m_pView->ArePickWiresShown(), &C3DModelView2::ShowPickWires);
    m_pSectionAction = addToggle(tr("Section Plane"),
                                 tr("Shows a translucent plane normal to the chosen axis, to slide through the model"),
                                 m_pView->IsSectionPlaneShown(), &C3DModelView2::ShowSectionPlane);
    m_pSectionAxis = new QComboBox(toolBar);
    m_pSectionAxis->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    m_pSectionAxis->setCurrentIndex(m_pView->GetSectionAxis());
    m_pSectionAxis->setToolTip(tr("The axis the section plane is normal to"));
    toolBar->addWidget(m_pSectionAxis);
    m_pSectionSlider = new QSlider(Qt::Horizontal, toolBar);
    m_pSectionSlider->setRange(0, 100);
    // Adding 0.5 rounds to the nearest step. A fraction of 0.29 times 100 comes out just below 29,
    // and plain truncation would put the slider at 28.
    m_pSectionSlider->setValue(int(m_pView->GetSectionFraction() * 100.0 + 0.5));
    m_pSectionSlider->setMaximumWidth(140);
    m_pSectionSlider->setToolTip(tr("Where the section plane lies across the model"));
    toolBar->addWidget(m_pSectionSlider);
    // The view takes axis and position in one call, so a change of either control sends both. The
    // slider's 0 to 100 becomes a fraction, 25 giving 0.25. The connections follow the initial
    // settings, so filling the controls does not move the plane.
    const auto placePlane = [this] {
        m_pView->SetSectionPlane(m_pSectionAxis->currentIndex(), m_pSectionSlider->value() / 100.0);
    };
    connect(m_pSectionAxis, &QComboBox::currentIndexChanged, this, placePlane);
    connect(m_pSectionSlider, &QSlider::valueChanged, this, placePlane);
    // Placing the plane shows it: the user moves what he wants to see.
    const auto showPlane = [this] { m_pSectionAction->setChecked(true); };
    // These two signals come from the user alone, unlike currentIndexChanged and valueChanged. A
    // value set by code therefore places the plane without showing it. Checking an action that is
    // already checked emits nothing.
    connect(m_pSectionAxis, &QComboBox::activated, this, showPlane);
    connect(m_pSectionSlider, &QSlider::sliderMoved, this, showPlane);
}

// The constructor does not call this; the message appears only when the window's owner asks for
// it, and not at all if the document recorded no error.
void CRevo3DModelFrame::ReportStoredCAD()
{
    if (!m_pDoc->GetCADError().isEmpty())
        CRevoDialogMessages::ShowText(this,
            tr("The CAD models kept with the model could not be read; the window shows the model without them.\n%1")
                .arg(m_pDoc->GetCADError()));
}

// Both callbacks capture this, so they are removed before anything is taken down. The splitter
// needs an explicit delete because child widgets otherwise go in the QWidget base destructor,
// which runs after the members, the document among them, are destroyed.
CRevo3DModelFrame::~CRevo3DModelFrame()
{
    CRevoElementWatch::Instance().Unsubscribe(m_watchId);
    m_pDoc->RemoveListener(m_listener);
    if (g_openFrame == this)
        g_openFrame = nullptr;
    // The panes listen to the document: they go before it.
    delete m_pSplitter;
}

CRevo3DModelFrame* CRevo3DModelFrame::GetOpenFrame()
{
    return g_openFrame;
}

void CRevo3DModelFrame::SelectInOpenFrame(const QString& subsystem)
{
    // Without an open window the request is dropped silently.
    if (!g_openFrame)
        return;
    // RemoveWaveSign edits its argument in place, so it gets a copy of the caller's const string.
    QString name = subsystem;
    CGfxUtil::RemoveWaveSign(name);
    g_openFrame->m_pDoc->SetSelection({name});
}

// --- CAD files beside the model ----------------------------------------------------------------------

namespace {
bool IsIgesPath(const QString& path)
{
    // Lower-casing makes "Part.IGS" match. A path that fails this test, one without a suffix
    // included, is read as Nastran by ImportCADFile.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("igs") || suffix == QLatin1String("iges");
}

/// "1 curve", "2 curves": a count with its noun.
QString Counted(int n, const char* one, const char* many)
{
    // Only 1 takes the singular, so zero reads "0 curves".
    return QStringLiteral("%1 %2").arg(n).arg(CRevo3DModelFrame::tr(n == 1 ? one : many));
}

/// What an IGES import read: the file's entities by kind, what of them is drawn, and the broken
/// curves passed over with their lines.
QString IgesReport(const CIGESRoot& root)
{
    const CIGESReadSummary& s = root.GetReadSummary();
    // This form of arg fills all places in one pass, so a file name that itself contains "%2" is
    // not filled in again by a later argument.
    QString text = CRevo3DModelFrame::tr("%1: %2 read; %3 drawn in %4.")
                       .arg(root.GetName(), Counted(s.entities, "entity", "entities"),
                            Counted(s.curvesDrawn, "curve", "curves"), Counted(root.GetGroupCount(), "group", "groups"));
    // Kinds with a count of zero are left out, and the whole "Not drawn" line goes when no kind
    // remains.
    QStringList skipped;
    if (s.surfaces > 0)
        skipped << Counted(s.surfaces, "surface or solid", "surfaces or solids");
    if (s.curvesNotDrawn > 0)
        skipped << Counted(s.curvesNotDrawn, "curve of construction, annotation or a dashed font, or of no shape",
                           "curves of construction, annotation or a dashed font, or of no shape");
    if (s.others > 0)
        skipped << Counted(s.others, "other entity (annotation, structure)", "other entities (annotations, structure)");
    if (!skipped.isEmpty())
        text += QLatin1Char('\n') + CRevo3DModelFrame::tr("Not drawn: %1.").arg(skipped.join(QStringLiteral(", ")));
    if (s.curvesMalformed > 0) {
        text += QLatin1Char('\n')
            + CRevo3DModelFrame::tr("Passed over as broken: %1 (directory line: what is wrong).")
                  .arg(Counted(s.curvesMalformed, "curve", "curves"));
        for (const CIGESMalformed& m : s.malformed)
            text += QLatin1Char('\n') + CRevo3DModelFrame::tr("line %1: %2").arg(m.line).arg(m.reason);
        // The list of broken curves may hold fewer entries than were counted. With 25 counted and
        // 20 listed, 20 lines are followed by "and 5 more."
        if (s.curvesMalformed > int(s.malformed.size()))
            text += QLatin1Char('\n')
                + CRevo3DModelFrame::tr("and %1 more.").arg(s.curvesMalformed - int(s.malformed.size()));
    }
    if (s.transformations > 0)
        text += QLatin1Char('\n')
            + CRevo3DModelFrame::tr("%1 placed the curves.").arg(Counted(s.transformations, "transformation", "transformations"));
    return text;
}

/// What a Nastran import passed over, could not draw, or found none of; empty when it read every
/// card and drew every element.
QString NastranReport(const CNastranRoot& root)
{
    const CNastranReadSummary& s = root.GetReadSummary();
    // All three conditions are needed for silence: a file without elements skips and misses
    // nothing, yet the user has to learn why no surface appears.
    if (s.skippedCards.empty() && s.elementsNotDrawn == 0 && s.elements > 0)
        return QString();
    QString text = CRevo3DModelFrame::tr("%1: %2 and %3 read.")
                       .arg(root.GetName(), Counted(s.grids, "grid point", "grid points"),
                            Counted(s.elements, "shell element", "shell elements"));
    if (s.elements == 0)
        text += QLatin1Char('\n')
            + CRevo3DModelFrame::tr("The file holds no shell element (CQUAD4, CQUADR, CTRIA3, CTRIAR, CTRIA6): "
                                    "no surface is drawn.");
    if (!s.skippedCards.empty()) {
        QStringList cards;
        // The count goes before the card name, so an entry of CBAR with 3 reads "3 CBAR".
        for (const auto& [name, count] : s.skippedCards)
            cards << QStringLiteral("%1 %2").arg(count).arg(name);
        text += QLatin1Char('\n')
            + CRevo3DModelFrame::tr("Passed over (only grid points, shell elements, PSHELL and MAT1 are read): %1.")
                  .arg(cards.join(QStringLiteral(", ")));
    }
    // arg replaces the lowest-numbered place still open. The plural text first has %1 filled with
    // the count; the singular text starts at %2. Both then take the same three arguments in turn:
    // element, line and grid point. A new place in either text has to keep this numbering.
    if (s.elementsNotDrawn > 0)
        text += QLatin1Char('\n')
            + (s.elementsNotDrawn == 1
                   ? CRevo3DModelFrame::tr("Not drawn: 1 element names grid points the file does not give (element %2 "
                                           "on line %3 names grid point %4).")
                   : CRevo3DModelFrame::tr("Not drawn: %1 elements name grid points the file does not give (the first, "
                                           "element %2 on line %3, names grid point %4).")
                         .arg(s.elementsNotDrawn))
                  .arg(s.firstNotDrawn)
                  .arg(s.firstNotDrawnLine)
                  .arg(s.firstMissingGrid);
    return text;
}

/// The last Nastran model imported, null when none.
CNastranRoot* LastNastranRoot(const C3DModelDoc2& doc)
{
    CZo3DCAD* cad = doc.GetScene() ? doc.GetScene()->GetCAD() : nullptr;
    // The search runs from the end of the list, so the entry added last wins. Without a scene or
    // CAD container the index starts at -1 and the loop is skipped. The type test is what permits
    // the static_cast.
    for (int i = cad ? cad->GetCADCount() - 1 : -1; i >= 0; --i) {
        if (cad->GetCAD(i)->isOfType(CNastranRoot::getClassType()))
            return static_cast<CNastranRoot*>(cad->GetCAD(i));
    }
    return nullptr;
}
} // namespace

void CRevo3DModelFrame::closeEvent(QCloseEvent* event)
{
    // ImportCADFile is still on the call stack here, and destroying the window would let it return
    // into a dead object. The close is noted, the reader is asked to cancel, and ImportCADFile
    // carries out the close once the read has ended. If the progress dialog is not of this class,
    // the import simply runs to its end first.
    if (m_importing) {
        m_closeAfterImport = true;
        if (auto* progress = dynamic_cast<CDlgCadProgress*>(GetCadProgressDlg()))
            progress->Cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool CRevo3DModelFrame::ImportCADFile(const QString& path, int units, float scale, bool groupByPID)
{
    // Events run during a read, so a second import could be asked for in the middle of one. It is
    // refused without a message.
    if (m_importing)
        return false;
    const int type = IsIgesPath(path) ? CZo3DCAD::IGES : CZo3DCAD::NASTRAN;
    CZo3DCADRoot* root = nullptr;
    QString error;
    try {
        // The reader lets the program's events run: every command waits and a script's change is
        // answered busy until it has returned.
        const CRevoCommandTarget::CBusyScope busy;
        // These guards unwind in reverse order, on an exception too, before the catch block runs:
        // the cursor is restored, m_importing falls back to false and the busy scope ends. The
        // message boxes further down thus appear with the normal cursor and no import pending.
        const QScopedValueRollback importing(m_importing, true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        root = m_pDoc->ImportCAD(path, type, units, scale, groupByPID);
    } catch (const CZoException& e) {
        // Cancel stops it quietly: nothing to tell.
        if (e.GetCause() != CZoException::userCancelled)
            error = tr("The CAD file could not be imported.\n%1").arg(e.GetMessageA());
    }
    if (m_closeAfterImport) {
        // Closed while it read: the window goes now, with nothing more to say.
        m_closeAfterImport = false;
        // m_importing is already false here, so closeEvent will accept the close. It is posted so
        // that this method and its caller can return before the window may be destroyed.
        CZoModalLoop::Post(this, [this] { CloseWindow(); });
        return root != nullptr;
    }
    // After a cancel the error is empty and root is null, so no box is shown and the result is
    // false.
    if (!error.isEmpty())
        CRevoDialogMessages::ShowText(this, error);
    if (root && type == CZo3DCAD::IGES)
        CRevoDialogMessages::ShowText(this, IgesReport(*static_cast<CIGESRoot*>(root)),
                                      IRevoUserInteraction::kIconInformation);
    if (root && type == CZo3DCAD::NASTRAN) {
        const auto* nastran = static_cast<CNastranRoot*>(root);
        const QString report = NastranReport(*nastran);
        // A file that drew nothing is a warning: the user looks for surfaces that are not there.
        if (!report.isEmpty())
            CRevoDialogMessages::ShowText(this, report,
                                          nastran->GetReadSummary().elements == 0 ? IRevoUserInteraction::kIconWarning
                                                                                  : IRevoUserInteraction::kIconInformation);
    }
    return root != nullptr;
}

void CRevo3DModelFrame::CloseWindow()
{
    // Inside an MDI area the surrounding sub-window is the one to close. It asks its inner widget
    // to close first, so closeEvent decides on either path.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool CRevo3DModelFrame::ExportNastranFile(const QString& path)
{
    // Only the last imported Nastran model is written. Without one the result is false and no
    // message appears.
    CNastranRoot* root = LastNastranRoot(*m_pDoc);
    if (!root)
        return false;
    // The bytes stay in a named variable because the pointer from constData is valid only as long
    // as the array lives.
    const QByteArray header = QStringLiteral("%1 exported with the model %2").arg(root->GetName(), windowTitle()).toUtf8();
    bool written = false;
    try {
        written = root->Export(path, header.constData());
    } catch (const CZoException&) {
        written = false; // ids beyond the bulk-data fields
    }
    // A false return and an exception both end here, so either failure gives the user the same
    // message with the path.
    if (!written) {
        CRevoDialogMessages::ShowText(this, tr("The Nastran file %1 could not be written.").arg(path));
        return false;
    }
    // Elements left out do not make the export fail: the file is written, the user is told the
    // number, and the result is still true.
    if (root->GetSkippedCount() > 0)
        CRevoDialogMessages::ShowText(this,
            root->GetSkippedCount() == 1
                ? tr("1 element names grid points the imported file did not hold; it was left out.")
                : tr("%1 elements name grid points the imported file did not hold; they were left out.").arg(root->GetSkippedCount()),
            IRevoUserInteraction::kIconInformation);
    return true;
}

void CRevo3DModelFrame::OnImportCAD()
{
    const QString path = CZoModalDialogs::OpenFileName(this, tr("Import CAD File"), QString(),
        tr("CAD files (*.igs *.iges *.bdf *.nas *.dat *.blk);;IGES files (*.igs *.iges);;"
           "Nastran bulk data (*.bdf *.nas *.dat *.blk);;All files (*)"));
    if (path.isEmpty())
        return;
    // An IGES file needs no options dialog; the default arguments of ImportCADFile apply.
    if (IsIgesPath(path)) {
        ImportCADFile(path);
        return;
    }
    // The options dialog is gone before the read begins: nothing on this stack frame may be a
    // child of a window that could go meanwhile.
    int units = 2;
    float scale = 1.0f;
    bool groupByPID = true;
    {
        CDlgCadImport options(QFileInfo(path).fileName(), this);
        if (CZoModalDialogs::Exec(options) != QDialog::Accepted)
            return;
        // The choices are copied out while the dialog still exists; its scope ends before the read
        // starts.
        units = options.GetUnits();
        scale = options.GetScale();
        groupByPID = options.GetGroupByPID();
    }
    ImportCADFile(path, units, scale, groupByPID);
}

void CRevo3DModelFrame::OnExportNastran()
{
    const QString path = CZoModalDialogs::SaveFileName(this, tr("Export Nastran File"), QString(),
                                                      tr("Nastran bulk data (*.bdf *.nas *.dat)"));
    // An empty path means the user cancelled. ExportNastranFile looks the model up again, so one
    // that went away while the dialog was open is noticed there.
    if (!path.isEmpty())
        ExportNastranFile(path);
}

// Runs at construction and on each CADChanged notice. Import needs a scene to add to, export needs
// a Nastran model in it, and the status tip tells the user which case holds.
void CRevo3DModelFrame::UpdateCADActions()
{
    m_pImportCAD->setEnabled(m_pDoc->GetScene() != nullptr);
    const bool nastran = LastNastranRoot(*m_pDoc) != nullptr;
    m_pExportNastran->setEnabled(nastran);
    m_pExportNastran->setStatusTip(nastran ? tr("Writes the last imported Nastran model as bulk data")
                                           : tr("Import a Nastran file first: there is no Nastran model to write"));
}

void CRevo3DModelFrame::OnElementDeleting(CMElement* dying)
{
    // Deaths are announced for elements elsewhere in the program too, so those unrelated to this
    // model are passed over. ForgetModel comes before the signal so that receivers of modelGone
    // find the document already cut off from the dying model.
    const CModelData* model = m_pDoc->GetModelData();
    if (!model || !CRevoElementWatch::IsInSubtree(model, dying))
        return;
    // The scene keeps its own copy of what it shows; nothing points into the model any more.
    m_pDoc->ForgetModel();
    emit modelGone();
}

// --- selection in step with the project window ---------------------------------------------------------

void CRevo3DModelFrame::LinkProjectWindow(CDockTreeWnd* projectWindow)
{
    m_pProjectWindow = projectWindow;
    if (!projectWindow)
        return;
    // Only the trees present now are connected; after tabs are added this has to be called again.
    // The disconnect makes repeated calls harmless: without it, a second call would run
    // OnProjectSelection twice for each change.
    for (int i = 0; i < projectWindow->GetTabCount(); ++i) {
        CMTreeCtrl* tree = projectWindow->GetTree(i);
        disconnect(tree, &QTreeWidget::itemSelectionChanged, this, nullptr); // once per tree
        connect(tree, &QTreeWidget::itemSelectionChanged, this, [this, tree] { OnProjectSelection(tree); });
    }
}

void CRevo3DModelFrame::OnDocumentSelection()
{
    // m_linking is set while a selection is being carried across, so the change it causes on this
    // side is not sent back.
    const CModelData* model = m_pDoc->GetModelData();
    if (m_linking || !m_pProjectWindow || !model)
        return;
    if (m_pDoc->GetSelection().isEmpty()) {
        ClearProjectSelection(model);
        return;
    }
    // Only the first selected subsystem is followed into the project window. With A and B selected
    // here, the tree goes to A. A name the model does not know leaves the tree as it is.
    CMElement* element = model->GetSubsystem(m_pDoc->GetSelection().front());
    if (!element)
        return;
    // Only a selection made in this window takes the project window to this model's tab: a
    // chooser, a table or a viewer of another model that marks subsystems here leaves the user
    // on the model they work on.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A frame outside an MDI area counts as not active, so its selections do not switch tabs
    // either.
    const bool madeHere = sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    for (int i = 0; i < m_pProjectWindow->GetTabCount(); ++i) {
        CMTreeCtrl* tree = m_pProjectWindow->GetTree(i);
        // Suppose the element is in tab 2 and tab 0 is active. A selection made in this window
        // switches to tab 2 and selects there; one made elsewhere skips tab 2 and changes nothing.
        if (!tree->FindItem(element) || (!madeHere && m_pProjectWindow->GetActiveTabIndex() != i))
            continue;
        // Selecting in the tree makes it signal its own change. Without the flag
        // OnProjectSelection would answer and could cut a 3D selection of A and B down to A alone.
        m_linking = true;
        if (m_pProjectWindow->GetActiveTabIndex() != i)
            m_pProjectWindow->SetActiveTab(i);
        tree->SelectElement(element);
        m_linking = false;
        return;
    }
}

void CRevo3DModelFrame::ClearProjectSelection(const CModelData* model)
{
    // Only a selection of this model's subsystems mirrors the 3D one; anything else the user
    // chose in the project window stays.
    for (int i = 0; i < m_pProjectWindow->GetTabCount(); ++i) {
        CMTreeCtrl* tree = m_pProjectWindow->GetTree(i);
        CMElementList selection;
        tree->GetSelection(selection);
        bool mirrored = false;
        // One subsystem of this model is enough for the tab to count as mirrored, and then its
        // whole selection is cleared, other elements included. All tabs are visited, not just the
        // active one.
        for (CMElement* e : selection) {
            const auto* subsystem = DynamicDowncast<CModelSubsystem>(e);
            mirrored = mirrored || (subsystem && subsystem->GetModel() == model);
        }
        if (!mirrored)
            continue;
        m_linking = true;
        tree->clearSelection();
        // clearSelection leaves the current item in place, so that is reset too; NoUpdate keeps
        // this step from touching the selection.
        tree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        m_linking = false;
    }
}

void CRevo3DModelFrame::OnProjectSelection(CMTreeCtrl* tree)
{
    const CModelData* model = m_pDoc->GetModelData();
    if (m_linking || !model)
        return;
    CMElementList selection;
    tree->GetSelection(selection);
    QStringList names;
    // In a mixed selection only this model's subsystems count: two of them and one other element
    // give two names.
    for (CMElement* e : selection) {
        const auto* subsystem = DynamicDowncast<CModelSubsystem>(e);
        if (subsystem && subsystem->GetModel() == model)
            names << subsystem->GetName();
    }
    if (names.isEmpty())
        return; // another kind of element: the 3D selection stays
    // SetSelection notifies the document's listener. Without the flag OnDocumentSelection would
    // select just the first name in the tree and undo a multiple selection the user has just made.
    m_linking = true;
    m_pDoc->SetSelection(names);
    m_linking = false;
}

// --- IRevo3DFrame ---------------------------------------------------------------------------------------

bool CRevo3DModelFrame::CopyViewImage()
{
    // A map of a locked model's results is its data in colours.
    if (m_pDoc->IsShownDataLocked())
        return CViewClipboard::RefuseLockedCopy();
    // Without an engine there is nothing to grab; the null image then counts as a failed copy and
    // the clipboard keeps its content.
    const QImage image = m_pView->GetEngine() ? m_pView->GrabImage() : QImage();
    const bool copied = !image.isNull();
    if (copied)
        QApplication::clipboard()->setImage(image);
    // Only a user who started the program is told, and never inside a client's call: an
    // automation client gets the result, and no window waits for a user while it waits.
    const CRevoApp* app = CRevoApp::Current();
    if (app && app->IsInteractive() && !CAutomationCallScope::IsActive())
        CRevoDialogMessages::ShowText(this, Revo3DText(copied ? Revo3DStr::MsgImageCopied : Revo3DStr::MsgImageCopyFailed),
                                      copied ? IRevoUserInteraction::kIconInformation : IRevoUserInteraction::kIconError);
    return copied;
}

bool CRevo3DModelFrame::ShowAllCavities(bool show)
{
    // The tree pane carries this out, and it reports nothing back, so the result is true in every
    // case. ShowAllShells works the same way.
    m_pTree->ShowAllCavities(show);
    return true;
}

bool CRevo3DModelFrame::ShowAllShells(bool show)
{
    m_pTree->ShowAllShells(show);
    return true;
}

bool CRevo3DModelFrame::SetCameraType(int type)
{
    // The view decides whether the type is accepted, and its answer is passed on unchanged. The
    // view point, spin and move calls below do likewise, turning whole numbers into floats where
    // needed.
    return m_pView->SetCameraType(type);
}

bool CRevo3DModelFrame::SetViewPoint(int view)
{
    return m_pView->SetViewPoint(view);
}

bool CRevo3DModelFrame::SpinMoveXY(int x, int y)
{
    return m_pView->SpinMoveXY(float(x), float(y));
}

bool CRevo3DModelFrame::MoveXY(int x, int y)
{
    return m_pView->MoveXY(float(x), float(y));
}

bool CRevo3DModelFrame::MoveZ(int z)
{
    return m_pView->MoveZ(float(z));
}

float CRevo3DModelFrame::GetOrthoWidth() const
{
    const opVex* engine = m_pView->GetEngine();
    // Without an engine the width reads 0, so a caller should not take 0 for a measured value. The
    // height follows the same rule.
    return engine ? engine->GetOrthoCameraWidth() : 0.0f;
}

float CRevo3DModelFrame::GetOrthoHeight() const
{
    const opVex* engine = m_pView->GetEngine();
    return engine ? engine->GetOrthoCameraHeight() : 0.0f;
}

bool CRevo3DModelFrame::SetOrthoWidth(float width)
{
    opVex* engine = m_pView->GetEngine();
    if (!engine)
        return false;
    // This sets the engine directly, past the view widget, so update has to ask for the redraw. It
    // only queues a paint, so several settings in a row can share one.
    engine->SetOrthoCameraWidth(width);
    m_pView->update();
    return true;
}

bool CRevo3DModelFrame::SetOrthoHeight(float height)
{
    opVex* engine = m_pView->GetEngine();
    if (!engine)
        return false;
    engine->SetOrthoCameraHeight(height);
    m_pView->update();
    return true;
}

bool CRevo3DModelFrame::GetCameraInfo(tagCAMERAINFO& info) const
{
    const opVex* engine = m_pView->GetEngine();
    if (!engine)
        return false;
    // When the result is false, info has not been touched and still holds whatever the caller put
    // there.
    engine->GetCameraInfo(info);
    return true;
}

bool CRevo3DModelFrame::SetCameraInfo(const tagCAMERAINFO& info)
{
    opVex* engine = m_pView->GetEngine();
    if (!engine)
        return false;
    // Takes the same structure that GetCameraInfo fills, so a caller can read a camera and hand it
    // back later. The picture follows with the paint queued by update, not before this call
    // returns.
    engine->SetCameraViewpoint(info);
    m_pView->update();
    return true;
}
