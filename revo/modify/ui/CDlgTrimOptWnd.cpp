/*
 * Collects the targets, load cases and bands of a trim optimisation, runs it and opens the result
 * dialog. On OK, accept() copies the ticks into m_logic, lets Prepare() decide whether to refuse,
 * show existing results or run, and then stays inside Run() until the work ends. Cancel during a
 * run asks it to stop instead of closing the window. Guards on the base model, its analytical data
 * and the load cases make the dialog go when one of them does, but not before a run has returned.
 * g_dialog holds the one open dialog that the free functions at the end work on.
 */
#include "ui/CDlgTrimOptWnd.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoCancelButton.h"

#include "ui/CDlgTrimOptResultWnd.h"
#include "ui/IModifyDialogHost.h"

#include "modify/RevoModifyStringIds.h"
#include "shell/CRevoCommandTarget.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The one open dialog. It is cleared explicitly when a dialog closes, and as a QPointer it also
// turns null when the object is deleted.
QPointer<CDlgTrimOptWnd> g_dialog;

// Giving the list to the constructor appends the item and makes the list its owner. The rows
// therefore keep the order of the source vector, which ReadChecks() relies on when it matches by
// index.
QListWidgetItem* CheckItem(QListWidget* list, const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

int Ask(int id, const QStringList& args, unsigned flags)
{
    return RevoContext().UserInteraction().ShowMessage(RevoModifyText(id, args), flags);
}

} // namespace

// The logic is built on *m_document, so the document has to be initialised before it and must
// outlive it.
CDlgTrimOptWnd::CDlgTrimOptWnd(std::unique_ptr<ITrimOptDocument> document, const QString& cavity, QWidget* parent)
    : CRunDialog(parent)
    , m_document(std::move(document))
    , m_logic(std::make_unique<CDlgTrimOpt>(*m_document, cavity))
{
    setObjectName(QString::number(CDlgTrimOpt::kResource));
    setWindowTitle(tr("Trim Optimization"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_firstTarget = new QLineEdit(cavity, this);
    m_firstTarget->setObjectName(QStringLiteral("4365"));
    m_firstTarget->setReadOnly(true);
    m_targets = new QListWidget(this);
    m_targets->setObjectName(QStringLiteral("4210"));
    auto* add = new QPushButton(tr("Add..."), this);
    add->setObjectName(QStringLiteral("4537"));
    add->setAutoDefault(false);
    auto* remove = new QPushButton(tr("Remove"), this);
    remove->setObjectName(QStringLiteral("4538"));
    remove->setAutoDefault(false);
    m_loadCases = new QListWidget(this);
    m_loadCases->setObjectName(QStringLiteral("1022"));
    for (const CDlgTrimOpt::LoadCase& c : m_logic->m_loadCases)
        CheckItem(m_loadCases, c.name, c.checked);
    m_bands = new QListWidget(this);
    m_bands->setObjectName(QStringLiteral("4203"));
    for (const CDlgTrimOpt::Band& b : m_logic->m_bands)
        CheckItem(m_bands, b.label, b.checked);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("1033"));
    // A range of 0 to 0 would make Qt show a moving busy bar, so an idle dialog uses 0 to 1 with
    // the value 0.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status = new QLabel(this);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setText(tr("OK"));
    m_cancel = box->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("2"));
    // It stops the run: no stray key may press it.
    CZoCancelButton::Apply(m_cancel);
    connect(box, &QDialogButtonBox::accepted, this, &CDlgTrimOptWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgTrimOptWnd::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Target cavity"), this), 0, 0);
    grid->addWidget(m_firstTarget, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Further targets"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(m_targets, 1, 1);
    auto* targetButtons = new QVBoxLayout;
    targetButtons->addWidget(add);
    targetButtons->addWidget(remove);
    targetButtons->addStretch();
    grid->addLayout(targetButtons, 1, 2);
    grid->addWidget(new QLabel(tr("Load cases"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(m_loadCases, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Bands (Hz)"), this), 0, 3);
    grid->addWidget(m_bands, 1, 3, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(box);
    resize(560, 420);

    // The name is added only when the user picked a subsystem. The list is then refilled from
    // m_logic, so it shows what the logic holds rather than what was picked.
    connect(add, &QPushButton::clicked, this, [this] {
        QString name;
        if (m_logic->GetBaseModel() && ModifyDialogHost().AskSubsystem(m_logic->GetBaseModel(), name, this)) {
            m_logic->AddTarget(name);
            FillTargets();
        }
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_targets->currentItem()) {
            m_logic->RemoveTarget(item->text());
            FillTargets();
        }
    });
    // Without a base model there is nothing to optimise, and OK stays disabled.
    m_ok->setEnabled(m_logic->GetBaseModel() != nullptr);

    // Watches the elements the run works from. Load cases can have no element, and the analytical
    // data can be absent too; nulls get no guard.
    if (CHSEAProject* base = m_logic->GetBaseModel()) {
        std::vector<CMElement*> held{base, base->GetASEAData(false)};
        for (const CDlgTrimOpt::LoadCase& c : m_logic->m_loadCases)
            held.push_back(c.element);
        for (CMElement* element : held)
            if (element)
                m_holds.push_back(std::make_unique<CMElementGuard>(element, [this] { LetGo(); }));
    }
}

CDlgTrimOptWnd::~CDlgTrimOptWnd()
{
    // The result window is a child, and Qt would delete it only in the base class destructor,
    // after this dialog's members are gone. Deleting it here takes it down while m_logic and the
    // document still exist.
    if (m_result)
        delete m_result.data();
    if (g_dialog == this)
        g_dialog = nullptr;
}

void CDlgTrimOptWnd::FillTargets()
{
    m_targets->clear();
    m_targets->addItems(m_logic->GetAdditionalTargets());
}

// Copies the ticks back by row index. The double bound keeps both the widget and the vector in
// range should their lengths differ.
void CDlgTrimOptWnd::ReadChecks()
{
    for (int i = 0; i < m_loadCases->count() && i < int(m_logic->m_loadCases.size()); ++i)
        m_logic->m_loadCases[size_t(i)].checked = m_loadCases->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < m_bands->count() && i < int(m_logic->m_bands.size()); ++i)
        m_logic->m_bands[size_t(i)].checked = m_bands->item(i)->checkState() == Qt::Checked;
}

// Keeps the bar valid for odd counts: a total of 0 gives the range 0 to 1 rather than a busy bar,
// and a begun count of 5 out of 4 is shown as 4.
void CDlgTrimOptWnd::OnProgress(const CTrimOpt::Progress& progress)
{
    m_progress->setRange(0, std::max(1, progress.total));
    m_progress->setValue(std::min(progress.begun, std::max(1, progress.total)));
    m_status->setText(progress.title);
}

// Handles OK from the checks to the result. The call does not return until a started run has
// ended, and events are handled meanwhile, so a second OK is turned away at the top and the
// dialog's state has to be looked at again after the run.
void CDlgTrimOptWnd::accept()
{
    if (m_logic->IsRunning())
        return;
    // Prepare() takes no arguments, so the ticks must be in m_logic before it is called.
    ReadChecks();
    switch (m_logic->Prepare()) {
    // An empty error text means a refusal without a message; the dialog just stays open.
    case CDlgTrimOpt::EStart::Refused:
        if (!m_logic->GetLastError().isEmpty())
            Ask(RevoModifyStr::MsgTrimOptFailed, {m_logic->GetLastError()},
                IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        return;
    case CDlgTrimOpt::EStart::ShowResults:
        ShowResults();
        return;
    case CDlgTrimOpt::EStart::Run:
        break;
    }
    if (Ask(RevoModifyStr::AskRunTrimOpt, {}, IRevoUserInteraction::kOkCancel | IRevoUserInteraction::kIconQuestion)
        != IRevoUserInteraction::kIdOk)
        return;
    // Declared outside the block so that the busy and modal scopes end before a result or message
    // is shown.
    CTrimOptWorker::EStatus status;
    {
        // Every command waits, and only this dialog takes input, until the run ended: the run's
        // loop runs with this window as its own (modal for the whole program meanwhile), so its
        // Cancel and close box stop the run.
        CRevoCommandTarget::CBusyScope busy;
        const CZoModalLoop::CScope run(CZoModalLoop::Kind::Work, this);
        // The button and the two runningChanged signals bracket the run, so listeners get a false
        // for the true they were sent, whatever status Run() returns.
        m_ok->setEnabled(false);
        emit runningChanged(true);
        status = m_logic->Run([this](const CTrimOpt::Progress& p) { OnProgress(p); });
        m_ok->setEnabled(true);
        emit runningChanged(false);
    }
    m_status->clear();
    // An element went during the run. LetGo() could only ask for a stop then, so it is called
    // again now that the run is over, and no result is shown for data that is gone.
    if (m_gone) {
        LetGo();
        return;
    }
    if (status == CTrimOptWorker::EStatus::Done)
        ShowResults();
    else if (status == CTrimOptWorker::EStatus::Cancelled)
        Ask(RevoModifyStr::MsgTrimOptCancelled, {}, IRevoUserInteraction::kOk | IRevoUserInteraction::kIconInformation);
    else
        Ask(RevoModifyStr::MsgTrimOptFailed, {m_logic->GetLastError()},
            IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
}

// Serves the Cancel button as well as CloseTrimOptDialog(). Only when CancelRun() returns false is
// the window closed; close() then also deletes it, because of WA_DeleteOnClose.
void CDlgTrimOptWnd::reject()
{
    if (!CancelRun())
        close();
}

bool CDlgTrimOptWnd::IsRunWorking() const
{
    return m_logic->IsRunning();
}

void CDlgTrimOptWnd::RequestRunCancel()
{
    m_logic->RequestCancel();
}

// Frees the slot that OpenTrimOptDialog() checks, so a new dialog can open even if this object has
// not been deleted yet. The comparison keeps an older dialog from clearing the entry of a newer
// one.
void CDlgTrimOptWnd::Closed()
{
    if (g_dialog == this)
        g_dialog = nullptr;
}

// Can run twice for one loss: first from a guard during a run, where it only sets m_gone and
// requests the cancel, and then from accept(), where it hides the windows and schedules the
// deletion. Deleting earlier would pull the dialog from under accept(), which is still waiting in
// Run().
void CDlgTrimOptWnd::LetGo()
{
    // A run holds every command busy; should something go anyway, the run stops and the dialog
    // goes once its OK handler is out of the run's loop.
    m_gone = true;
    if (m_logic->IsRunning()) {
        m_logic->RequestCancel();
        return;
    }
    if (m_result)
        m_result->hide();
    hide();
    if (g_dialog == this)
        g_dialog = nullptr;
    deleteLater();
}

void CDlgTrimOptWnd::ShowResults()
{
    // An earlier result window goes first, so only the one for the current optimiser and bands
    // remains.
    CZoModalLoop::Dispose(m_result.data());
    m_result = new CDlgTrimOptResultWnd(m_logic->GetOptimiser(), m_logic->GetShownBands(), this);
    m_result->show();
}

// Returns null when a dialog is already open or no document is given. The document is taken by
// value, so it is destroyed on a refusal too, and the caller cannot use it again. A dialog that
// opens deletes itself on closing and must not be deleted by the caller.
CDlgTrimOptWnd* OpenTrimOptDialog(std::unique_ptr<ITrimOptDocument> document, const QString& cavity, QWidget* parent)
{
    if (g_dialog || !document)
        return nullptr;
    g_dialog = new CDlgTrimOptWnd(std::move(document), cavity, parent);
    g_dialog->show();
    return g_dialog;
}

CDlgTrimOptWnd* GetTrimOptDialog()
{
    return g_dialog;
}

// Goes through reject(), so a run in progress is treated as if the user had pressed Cancel, and
// the dialog can still be open when this returns.
void CloseTrimOptDialog()
{
    if (CDlgTrimOptWnd* dialog = g_dialog)
        dialog->reject();
}
