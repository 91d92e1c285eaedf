/*
 * Fills a two-column list from the pairs in the analytical data and turns the buttons into calls
 * on that data. The rows hold nothing but the two names, by which a handler looks the pair up
 * again. ShowClfMagDialog records the dialog in one static pointer, which accept, LetGo,
 * closeEvent and DestroyInstance clear. A change of the pairs leads to a queued refill, the end of
 * the project or its data to LetGo. Adding and deleting act on the live data at once, so OK has
 * just the recalculation left to do.
 */
#include "ui/CDlgClfMag.h"

#include "framework/CZoModalLoop.h"
#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgSelectSubsystemPair.h"
#include "ui/CFunctionTableWnd.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CRevoDoc.h"
#include "shell/CRevoElementWatch.h"
#include "shell/CRevoProject.h"
#include "shell/CSubsystemChoice.h"
#include "shell/RevoShellStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAProject.h"

#include "element/CZoFunc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

CDlgClfMag*& Instance()
{
    static CDlgClfMag* dialog = nullptr;
    return dialog;
}

// One set for the whole program, kept between dialogs. Its members are tested at the moment of
// use, so a replacement also reaches a dialog that is already open.
CDlgClfMag::Services& CurrentServices()
{
    static CDlgClfMag::Services services;
    return services;
}

// The default chooser. The two names are written only when the user accepts; on cancel the
// caller's strings stay as they were.
bool ChoosePairByDialog(CHSEAProject* project, CASEAModelData*, QWidget* parent, QString& first, QString& second)
{
    CDlgSelectSubsystemPair dialog(project, parent);
    dialog.SetSubsystemKind(CSubsystemChoice::kKindAll);
    dialog.EnableWaveChoice(false);
    dialog.SetAllowSame(false);
    dialog.SetConnectedOnly(true);
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return false;
    first = dialog.GetSubsystemName1();
    second = dialog.GetSubsystemName2();
    return true;
}

} // namespace

// Replaces the whole set, not single members: passing an empty Services brings all the defaults
// back.
void CDlgClfMag::SetServices(Services services) { CurrentServices() = std::move(services); }

CDlgClfMag::CDlgClfMag(CRevoDoc* doc, int index, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setWindowTitle(tr("CLF Magnification"));
    if (m_doc)
        m_project.Reset(m_doc->GetProject().GetModelProject(index));
    if (m_project)
        m_data.Reset(m_project->GetASEAData(false));
    m_project.SetNotice([this] { LetGo(); });
    m_data.SetNotice([this] { LetGo(); });
    // The dialog holds the callback by shared pointer, and LetGo drops it together with the data.
    m_pairsWatch = std::make_shared<CClfMagData::ChangeNotice>([this] { OnPairsChanged(); });
    if (CClfMagData* mag = MagData())
        mag->WatchChanges(m_pairsWatch);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1022"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("Subsystem 1"), QStringLiteral("Subsystem 2")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 150);
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("4537"));
    auto* del = new QPushButton(tr("Delete"), this);
    del->setObjectName(QStringLiteral("4538"));
    auto* edit = new QPushButton(tr("Edit"), this);
    edit->setObjectName(QStringLiteral("4778"));
    auto* ok = new QPushButton(tr("OK"), this);
    auto* close = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, del, edit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CDlgClfMag::OnAdd);
    connect(del, &QPushButton::clicked, this, &CDlgClfMag::OnDelete);
    connect(edit, &QPushButton::clicked, this, &CDlgClfMag::OnEdit);
    connect(ok, &QPushButton::clicked, this, &CDlgClfMag::accept);
    connect(close, &QPushButton::clicked, this, &CDlgClfMag::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CDlgClfMag::OnEdit);
    FillList();
    m_watchId = CRevoElementWatch::Instance().Subscribe([this](CMElement* dying) { OnElementDeleting(dying); });
}

CDlgClfMag::~CDlgClfMag()
{
    // The subscribed lambda captures this, so it must not outlive the dialog.
    CRevoElementWatch::Instance().Unsubscribe(m_watchId);
    // A closed dialog waits for deleteLater, and a new one may be shown meanwhile. The comparison
    // keeps the late destructor of the old dialog from clearing the pointer to the new one.
    if (Instance() == this)
        Instance() = nullptr;
}

CHSEAProject* CDlgClfMag::GetProject() const { return m_project.Get(); }

CASEAModelData* CDlgClfMag::GetData() const { return m_data.Get(); }

CClfMagData* CDlgClfMag::MagData() const { return m_data ? &m_data->GetClfMagData() : nullptr; }

// Asked of the document at each call instead of being stored: a project opened at index 3 answers
// 2 once a project before it is removed.
int CDlgClfMag::GetIndex() const { return m_doc && m_project ? m_doc->IndexOfModelProject(m_project.Get()) : -1; }

// Row i shows pair i. Clearing first also drops the selection, and without data the list simply
// stays empty.
void CDlgClfMag::FillList()
{
    m_list->clear();
    const CClfMagData* mag = MagData();
    for (int i = 0; mag && i < mag->GetCount(); ++i)
        new QTreeWidgetItem(m_list, {mag->GetName1(i), mag->GetName2(i)});
}

void CDlgClfMag::OnPairsChanged()
{
    // Several notices before the next turn of the event loop give one refill: a clear followed by
    // five additions sends up to six notices but queues one call.
    if (m_refillPending)
        return;
    m_refillPending = true;
    // Queued because the notice comes in the middle of the change, when the pairs can't be read
    // reliably. With this as context, the call is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refillPending = false;
            FillList();
        },
        Qt::QueuedConnection);
}

void CDlgClfMag::OnAdd()
{
    if (!MagData())
        return;
    QString first;
    QString second;
    // The two branches differ in type, so the result is a temporary std::function that the
    // reference keeps alive. It is a copy, so SetServices may run while the chooser is open
    // without pulling it away.
    const auto& choose = CurrentServices().choosePair ? CurrentServices().choosePair : ChoosePairByDialog;
    if (!choose(m_project.Get(), m_data.Get(), this, first, second))
        return;
    // The pairs are looked up again: the chooser waited for the user, and the data may be gone.
    CClfMagData* mag = MagData();
    if (!mag)
        return;
    mag->AddPair(first, second);
    // Refilled at once, without waiting for a queued refill, so the new row is there before its
    // table opens.
    FillList();
    OpenFunctionTable(first, second);
}

void CDlgClfMag::OnDelete()
{
    // The names first: deleting a pair renumbers the rows after it.
    std::vector<std::pair<QString, QString>> pairs;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = m_list->topLevelItem(i); item->isSelected())
            pairs.emplace_back(item->text(0), item->text(1));
    if (CClfMagData* mag = MagData()) {
        // Works on the copied names, since a refill or a renumbering would make row positions
        // useless here. The function is fetched before DeletePair, while the pair still leads to
        // it.
        for (const auto& [first, second] : pairs) {
            // A table left open would edit a function that is gone.
            CZoModalLoop::Dispose(FindFunctionTable(mag->GetFunction(first, second)));
            mag->DeletePair(first, second);
        }
    }
    FillList();
}

void CDlgClfMag::OnEdit()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* item = m_list->topLevelItem(i); item->isSelected()) {
            OpenFunctionTable(item->text(0), item->text(1));
            return;
        }
    }
}

// Does nothing when the pair has no function, for example when a row is older than the latest
// change of the data. A replaced service takes over completely: its window is not entered in
// m_tables, so FindFunctionTable won't find it.
void CDlgClfMag::OpenFunctionTable(const QString& first, const QString& second)
{
    const CClfMagData* mag = MagData();
    CZoFunc* function = mag ? mag->GetFunction(first, second) : nullptr;
    if (!function)
        return;
    if (CurrentServices().openFunctionTable) {
        CurrentServices().openFunctionTable(function, this);
        return;
    }
    // One table per function: a second Edit of the same pair brings the open window forward.
    if (CFunctionTableWnd* open = FindFunctionTable(function)) {
        open->raise();
        return;
    }
    auto* table = new CFunctionTableWnd(function, first + QStringLiteral(" - ") + second, this);
    m_tables.emplace_back(table);
    table->show();
}

// Compares function pointers, not names. Entries of destroyed tables remain in m_tables as null
// QPointers and are skipped, and a null function matches nothing.
CFunctionTableWnd* CDlgClfMag::FindFunctionTable(const CZoFunc* function) const
{
    for (const QPointer<CFunctionTableWnd>& table : m_tables)
        if (table && function && table->GetFunction() == function)
            return table;
    return nullptr;
}

void CDlgClfMag::accept()
{
    // Taken before any work: -1 covers a missing document, a released project and one that is no
    // longer in the document.
    const int index = GetIndex();
    if (index < 0) {
        CRevoDialogMessages::Show(this, RevoShellStr::MsgFailed, IRevoUserInteraction::kIconWarning);
        LetGo();
        return;
    }
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_data) {
            if (CurrentServices().updateClfs)
                CurrentServices().updateClfs(m_data.Get());
            else
                m_data->UpdateClfs(0);
        }
        // Project 0 gets the CLF update alone; project 2 with hybrid data also gets
        // RebuildHybridData(2). An index above 0 implies a document, so m_doc needs no test of its
        // own.
        if (index > 0 && m_project && m_project->GetHSEAData()) {
            if (CurrentServices().rebuildHybrid)
                CurrentServices().rebuildHybrid(m_doc, index);
            else
                m_doc->RebuildHybridData(index);
        }
        QApplication::restoreOverrideCursor();
    }
    CRevoDialogMessages::Show(this, RevoShellStr::MsgDone, IRevoUserInteraction::kIconInformation);
    // Still inside this dialog's own handler: it goes once the handler has returned.
    if (Instance() == this)
        Instance() = nullptr;
    hide();
    deleteLater();
}

// Uses the subtree test, not a pointer comparison, so that deleting an element that contains the
// project or the data counts too.
void CDlgClfMag::OnElementDeleting(CMElement* dying)
{
    const bool projectGoes = m_project && CRevoElementWatch::IsInSubtree(m_project.Get(), dying);
    const bool dataGoes = m_data && CRevoElementWatch::IsInSubtree(m_data.Get(), dying);
    if (projectGoes || dataGoes)
        LetGo();
}

// Reached from the guards' notices, the element watch and accept, so it may run twice for one
// deletion; the second run finds no tables and null pointers. Afterwards MagData is null, which
// makes the button handlers do nothing until deleteLater takes effect.
void CDlgClfMag::LetGo()
{
    // The pairs and their tables belong to the data that goes.
    for (const QPointer<CFunctionTableWnd>& table : m_tables)
        CZoModalLoop::Dispose(table.data());
    m_tables.clear();
    m_pairsWatch.reset();
    m_project.Reset(nullptr);
    m_data.Reset(nullptr);
    m_list->clear();
    if (Instance() == this)
        Instance() = nullptr;
    hide();
    deleteLater();
}

// Closing the window gives up the single instance at once, so another dialog can be shown before
// this one is deleted.
void CDlgClfMag::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (Instance() == this)
        Instance() = nullptr;
    deleteLater();
}

bool CDlgClfMag::DestroyInstance()
{
    CDlgClfMag* dialog = Instance();
    if (!dialog)
        return false;
    // Cleared before the disposal, so GetClfMagDialog no longer hands out a dialog that is going
    // away.
    Instance() = nullptr;
    CZoModalLoop::Dispose(dialog);
    return true;
}

// The caller gets null while a dialog is open, even if that one belongs to another project;
// GetClfMagDialog returns the open one.
CDlgClfMag* ShowClfMagDialog(CRevoDoc* doc, int index, QWidget* parent)
{
    if (Instance())
        return nullptr;
    auto* dialog = new CDlgClfMag(doc, index, parent);
    dialog->setModal(false);
    Instance() = dialog;
    dialog->show();
    return dialog;
}

CDlgClfMag* GetClfMagDialog() { return Instance(); }
