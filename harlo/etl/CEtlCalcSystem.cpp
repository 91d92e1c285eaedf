/*
 * Carries one SYSTEM of one model through a calculation: it starts and ends the model program,
 * reads the part lists, strips parts from model projects and reads loss factors back. Once
 * EnableStaging has run, results go into a duplicate of the SYSTEM and reach the project only
 * through CommitResults. StartRevo attaches and opens the document, LoadPartsData records where
 * each part sits, and the Strip and Remove methods use those positions or walk the panels to edit
 * a project. The item's state and process number are shared between threads, the latter guarded by
 * a mutex so that a signal cannot hit a reaped process. CEtlCalcSystemList owns the items and
 * counts their states, threads and memory.
 */
#include "etl/CEtlCalcSystem.h"

#include "etl/CEtlAdmission.h"
#include "etl/CEtlRevoDriver.h"
#include "etl/CEtlRunControl.h"
#include "etl/CEtlWorker.h"
#include "etl/EtlFuncTypes.h"

#include "automation/CProjectManager.h"
#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoFunc.h"
#include "gfx/CGfxUtil.h"
#include "gfx/COctaveManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace {

// A static inside the function is built on first use, so the factory is ready even for code that
// runs during the initialisation of other translation units.
EtlRevoFactory& Factory()
{
    static EtlRevoFactory factory = [] { return std::unique_ptr<IEtlRevo>(std::make_unique<CEtlRevoDriver>()); };
    return factory;
}

bool Contains(const CZoArray<int>& list, int value)
{
    return list.Find(value) >= 0;
}

// Keeps the order in which the values were first met and drops repeats.
void AddOnce(CZoArray<int>& list, int value)
{
    if (!Contains(list, value))
        list.Add(value);
}

/// The record of `name` in `list`, appended with `group` when absent; its position in `at`.
TAG_ETLPARTS* RecordOf(TagEtlPartsList& list, const QString& group, const QString& name, int* at = nullptr)
{
    // Records are matched by name alone; the group is stored only when a record is created. The
    // same name found later under another group therefore joins the first record.
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list.GetAt(i)->strText2 == name) {
            if (at)
                *at = i;
            return list.GetAt(i);
        }
    }
    auto* record = new TAG_ETLPARTS;
    record->strText1 = group;
    record->strText2 = name;
    const int i = list.Add(record);
    if (at)
        *at = i;
    return record;
}

// The four arrays of a part record: plate, layer, trim, cavity of the face.
constexpr int kPlate = 0;
constexpr int kLayer = 1;
constexpr int kTrim = 2;
constexpr int kFace = 3;

// One entry is spread over the arrays at the same position. Leaks are added without a trim, which
// leaves that array shorter, so readers must check the size of each array before they index it.
void AddEntry(TAG_ETLPARTS* record, int plate, int layer, int trim, int face, bool withTrim = true)
{
    record->arrays[kPlate].Add(plate);
    record->arrays[kLayer].Add(layer);
    if (withTrim)
        record->arrays[kTrim].Add(trim);
    record->arrays[kFace].Add(face);
}

// Gives the copy its own arrays, so that entries added to one record do not show in the other. The
// loop bound is the number of arrays in a record.
TAG_ETLPARTS* CopyRecord(const TAG_ETLPARTS& r)
{
    auto* copy = new TAG_ETLPARTS;
    copy->strText1 = r.strText1;
    copy->strText2 = r.strText2;
    for (int k = 0; k < 4; ++k)
        copy->arrays[k] = r.arrays[k];
    return copy;
}

// Detaching from the front keeps the order and hands each record over without deleting it. What
// the destination held before is removed first.
void MoveList(TagEtlPartsList& from, TagEtlPartsList& to)
{
    to.RemoveAll();
    while (from.GetSize() > 0)
        to.Add(from.Detach(0));
}

} // namespace

// ---------------------------------------------------------------- lifecycle

EtlRevoFactory CEtlCalcSystem::SetRevoFactory(EtlRevoFactory factory)
{
    // The previous factory is returned so that the caller can put it back later. An empty function
    // selects the real driver again, so the stored factory can always be called.
    EtlRevoFactory old = std::move(Factory());
    Factory() = factory ? std::move(factory)
                        : [] { return std::unique_ptr<IEtlRevo>(std::make_unique<CEtlRevoDriver>()); };
    return old;
}

std::unique_ptr<IEtlRevo> CEtlCalcSystem::MakeRevo()
{
    return Factory()();
}

// Creates the driver and collects the SYSTEM's panels and cavities, but starts no program yet.
// Both SYSTEM pointers are the same until EnableStaging separates them. Without a model the list
// pointers stay unset, which is why the accessors test them.
CEtlCalcSystem::CEtlCalcSystem(CHarloModelData* model, CHarloSystem* system, int kind)
    : m_pProject(GetCurrentHarloProject())
    , m_pModel(model)
    , m_pSystem(system)
    , m_pTargetSystem(system)
    , m_kind(kind)
{
    m_revo = Factory()();
    if (model) {
        m_pPlateList = &model->GetSubsystemList(1);
        m_pCavityList = &model->GetSubsystemList(2);
        m_pRevoLink = model->GetLink();
        m_targetName = model->GetTargetCavityName();
    }
    CProjectManager::GetSystemSubsystemIndices(model, system, m_panels, m_cavities, false);
}

CEtlCalcSystem::~CEtlCalcSystem()
{
    // The thread goes first: it may still use the driver.
    m_pThread.reset();
    try {
        EndRevo();
    } catch (const std::exception&) {
        // The process has ended already; a destructor has nobody to tell.
    }
}

// Redirects the results to a duplicate of the SYSTEM. If the duplicate cannot be made the item
// stays unstaged and writes straight to the project's SYSTEM. A second call changes nothing.
void CEtlCalcSystem::EnableStaging()
{
    if (m_stagedSystem || !m_pTargetSystem)
        return;
    CMElement* copy = nullptr;
    try {
        copy = m_pTargetSystem->Duplicate(nullptr);
    } catch (const std::exception&) {
        copy = nullptr;
    }
    auto* system = DynamicDowncast<CHarloSystem>(copy);
    // A duplicate of another class is of no use here and still belongs to this code, so it is
    // deleted.
    if (!system) {
        delete copy;
        return;
    }
    m_stagedSystem.reset(system);
    // The subsystem lists and the pair are set on the copy explicitly. CommitResults later takes
    // the function names and the level cell from the copy's own pair, even if the project shows
    // another one by then.
    for (int list : {0, 1, 2})
        m_stagedSystem->SetSubsystemList(list, m_pTargetSystem->GetSubsystemList(list));
    m_stagedSystem->SetTargetCavity(m_pTargetSystem->GetTargetCavity());
    m_stagedSystem->SetSourceCavity(m_pTargetSystem->GetSourceCavity());
    m_pSystem = m_stagedSystem.get();
}

// Empties the functions of the pair in the staged copy and resets its level. The project keeps its
// old results until the commit, so a run that is never committed loses nothing. An unstaged item
// is left alone for that reason.
void CEtlCalcSystem::ForgetPairResults()
{
    if (!IsStaged())
        return;
    CHarloSystem* s = m_stagedSystem.get();
    for (CZoFunc* f : {s->GetSystemEtl(true), s->GetSystemEtl(false), s->GetPartsEtl(0), s->GetPartsEtl(1),
                       s->GetPartsEtl(2)}) {
        if (f)
            f->RemoveAll();
    }
    // Without a target cavity there is no pair whose level could be reset.
    if (s->GetTargetCavity() >= 0)
        s->SetCalculatedLevel(-1);
}

// A staged item only remembers the level, and CommitResults writes it into the model's matrix. A
// negative value means there is nothing to write.
void CEtlCalcSystem::SetModelPairLevel(int level)
{
    if (!IsStaged()) {
        m_pModel->SetPairLevel(level);
        return;
    }
    m_stagedPairLevel = level;
}

namespace {

/// True when the model has a part entry of these first and third fields.
bool HasPartEntry(CHarloModelData& model, const QString& f1, const QString& f3)
{
    // The lists run in parallel: position i of both belongs to one entry, so the two fields must
    // match at the same position.
    const CZoStringList* first = model.GetPartEntryList(0);
    const CZoStringList* third = model.GetPartEntryList(2);
    for (int i = 0; first && third && i < first->GetCount(); ++i) {
        if (first->GetAt(i) == f1 && third->GetAt(i) == f3)
            return true;
    }
    return false;
}

} // namespace

void CEtlCalcSystem::AddModelPartEntry(const QString& f1, const QString& f2, const QString& f3, const QString& f4,
                                       const QString& f5)
{
    // Entries count as equal when their first and third fields agree; the other three are not
    // compared, and the first entry wins. The model is checked first and then the entries still
    // waiting for the commit.
    if (!m_pModel || HasPartEntry(*m_pModel, f1, f3))
        return;
    if (!IsStaged()) {
        m_pModel->AddPartEntry(f1, f2, f3, f4, f5);
        return;
    }
    for (const PartEntry& e : m_stagedPartEntries) {
        if (e.f[0] == f1 && e.f[2] == f3)
            return;
    }
    m_stagedPartEntries.push_back({{f1, f2, f3, f4, f5}});
}

// Moves one function from the staged copy into the project. If the calculation produced none under
// this name, the project keeps what it has.
void CEtlCalcSystem::CommitFunction(const QString& name) const
{
    CZoFunc* staged = FindFuncByName(name, m_stagedSystem.get());
    if (!staged || name.isEmpty())
        return;
    // The function is taken out without being deleted, since it gets a new owner below.
    m_stagedSystem->DeleteChild(staged, false);
    CZoFunc* old = FindFuncByName(name, m_pTargetSystem);
    if (old) {
        // The position is read before the old function is deleted, so that the new one takes its
        // place and the order of the children is kept.
        const int at = m_pTargetSystem->IndexOfChild(old);
        m_pTargetSystem->DeleteChild(old, true);
        m_pTargetSystem->InsertChild(at, staged);
    } else {
        m_pTargetSystem->AddChild(staged);
    }
}

// Moves the results into the project's SYSTEM. Functions and part lists are handed over and not
// copied, so the staged copy no longer has them afterwards. An unstaged item has written directly
// and needs no commit.
void CEtlCalcSystem::CommitResults()
{
    if (!IsStaged())
        return;
    CHarloSystem* s = m_stagedSystem.get();
    for (const QString& name : {s->MakeEtlName(EtlName::FlankingEtl, EtlName::FlankingEtlPair),
                                s->MakeEtlName(EtlName::SystemEtl, EtlName::SystemEtlPair),
                                s->MakeEtlName(EtlName::PartsEtl, EtlName::PartsEtlPair),
                                s->MakeEtlName(EtlName::PartsEtlBase, EtlName::PartsEtlPair),
                                s->MakeEtlName(EtlName::PartsEtlAc, EtlName::PartsEtlPair)})
        CommitFunction(name);
    m_pTargetSystem->GetLevelMatrix() = s->GetLevelMatrix();
    // The project's part lists are replaced only if this item read them itself; otherwise the
    // lists already there stay.
    if (m_partsLoaded) {
        m_pTargetSystem->ClearPartLists();
        for (int list = 0; list < CHarloSystem::kEtlPartListCount; ++list)
            MoveList(s->GetEtlPartsList(list), m_pTargetSystem->GetEtlPartsList(list));
        m_pTargetSystem->GetIntList() = s->GetIntList();
        while (s->GetPartRefAreas().GetSize() > 0)
            m_pTargetSystem->GetPartRefAreas().Add(s->GetPartRefAreas().Detach(0));
    }
    if (m_stagedPairLevel >= 0 && m_pModel) {
        // The cell of the pair the item ran for, whatever pair the project shows now.
        const int target = s->GetTargetCavity();
        // Without a source the diagonal cell is used: target 3 with source -1 writes levels[3][3],
        // and the matrix is first grown to at least 4 rows.
        const int source = s->GetSourceCavity() >= 0 ? s->GetSourceCavity() : target;
        if (target >= 0) {
            LevelMatrix& levels = m_pModel->GetLevelMatrix();
            ::GrowLevelMatrix(levels, std::max({m_pModel->GetSubsystemList(2).GetSize(), target + 1, source + 1}));
            levels[target][source] = m_stagedPairLevel;
        }
    }
    CommitPartEntries();
}

void CEtlCalcSystem::CommitPartEntries()
{
    // Items of one model ran side by side: each registers what the others have not.
    for (const PartEntry& e : m_stagedPartEntries) {
        if (m_pModel && !HasPartEntry(*m_pModel, e.f[0], e.f[2]))
            m_pModel->AddPartEntry(e.f[0], e.f[1], e.f[2], e.f[3], e.f[4]);
    }
    // With the list emptied, a second commit has no entries left to register.
    m_stagedPartEntries.clear();
}

// ---------------------------------------------------------------- part lists

int CEtlCalcSystem::CountParts()
{
    // Gives the number of parts for estimating the work. Before the lists are loaded, 4 panels
    // count as 12 parts.
    const int known = GetLayerParts().GetSize() + GetCavityLayerParts().GetSize() + GetLeakParts().GetSize()
        + GetDampingParts().GetSize();
    // A panel usually carries a layer, a damping and a leak part.
    return known > 0 ? known : 3 * m_panels.GetSize();
}

// These accessors go through m_pSystem, so they reach the staged copy once EnableStaging has run
// and the project's SYSTEM before that. A reference obtained earlier would still point to the old
// lists.
TagEtlPartsList& CEtlCalcSystem::GetLayerParts()
{
    return m_pSystem->GetEtlPartsList(0);
}

TagEtlPartsList& CEtlCalcSystem::GetCavityLayerParts()
{
    return m_pSystem->GetEtlPartsList(1);
}

TagEtlPartsList& CEtlCalcSystem::GetLeakParts()
{
    return m_pSystem->GetEtlPartsList(2);
}

TagEtlPartsList& CEtlCalcSystem::GetDampingParts()
{
    return m_pSystem->GetEtlPartsList(3);
}

CZoArray<int>& CEtlCalcSystem::GetLeakPanels()
{
    return m_pSystem->GetIntList();
}

TagPartRefAreaList& CEtlCalcSystem::GetPartRefAreas()
{
    return m_pSystem->GetPartRefAreas();
}

// ---------------------------------------------------------------- the model-program process

QString CEtlCalcSystem::GetRevoDocumentPath() const
{
    return m_pRevoLink ? MakeProjectFilePath(m_pRevoLink->GetProjectFile(), m_pModel ? m_pModel->GetSourceType() : 0, 0)
                       : QString();
}

namespace {

/// Whether the program a driver started has ended. The process is our child, reaped only when
/// the driver ends it, so an end shows without reaping it; a number that is not our child (one
/// the server reported) counts as ended once it is gone. 0 (nothing started, or a driver that
/// runs in this process) has not ended.
bool HasEnded(int64_t pid)
{
    if (pid <= 0)
        return false;
    // The structure is zeroed because waitid also returns 0 when WNOHANG finds the child still
    // running; si_pid then stays 0 and tells the two cases apart.
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        return info.si_pid != 0;
    // Signal 0 only tests whether the process exists. Just ESRCH proves that it is gone; a refusal
    // for lack of permission means that it still runs.
    return errno == ECHILD && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

// Brings the model program up with the document open. A program started ahead is adopted if its
// project is open, attached here if it is merely running, and replaced by the item's own driver if
// it has ended or was never started.
void CEtlCalcSystem::StartRevo()
{
    std::unique_ptr<IEtlRevo> ready = m_starter ? m_starter->Take() : nullptr;
    m_starter.reset();
    // A program started ahead may have ended while it waited (killed, out of memory): the item
    // starts its own instead of failing on its first call.
    if (ready && HasEnded(ready->GetProcessID())) {
        try {
            ready->Quit();
        } catch (const std::exception&) {
            // It has ended: nothing to ask it.
        }
        ready.reset();
    }
    if (ready && ready->HasOpenProject()) {
        // Attached and opened exactly as below, only earlier.
        m_revo = std::move(ready);
    } else {
        // A program started before its document existed is only up: it is attached here.
        if (ready)
            m_revo = std::move(ready);
        m_revo->AttachModelData(m_pRevoLink, m_pModel ? m_pModel->GetSourceType() : 0);
        if (!m_revoDocument.isEmpty())
            m_revo->SetProjectFilePath(m_revoDocument);
    }
    // Kept for ReopenProject, which needs to know whether the item works on model 0.
    m_baseModelIndex = m_pRevoLink ? m_pRevoLink->GetModelProjectIndex() : 0;
    m_revo->Open();
    {
        // The number is published under the same mutex that SignalProcess and EndRevo take, so
        // neither sees it in the middle of a change.
        std::lock_guard lock(m_processMutex);
        m_processId.store(m_revo->GetProcessID());
    }
    int claimed = 2;
    // Moves the state from 2 to 3 only if it is still 2. A state set by another thread in the
    // meantime is not overwritten.
    m_state.compare_exchange_strong(claimed, 3);
    if (m_pControl)
        m_pControl->Notify();
}

void CEtlCalcSystem::EndRevo()
{
    {
        // From here on nobody may signal the pid: ending the process reaps it.
        std::lock_guard lock(m_processMutex);
        m_processId.store(0);
    }
    // Quit runs after the lock is released, so a thread that wants to signal is not held up while
    // the program ends. It finds the number 0 and leaves.
    if (m_revo)
        m_revo->Quit();
}

// Asks the program to end with SIGTERM, or kills it with SIGKILL when forced. The lock is held
// across the call so that EndRevo cannot reap the process in between. True means there was a
// process number, not that the program has ended.
bool CEtlCalcSystem::SignalProcess(bool force)
{
    std::lock_guard lock(m_processMutex);
    const int64_t pid = m_processId.load();
    if (pid <= 0)
        return false;
    // Our own child, not yet reaped (EndRevo clears the pid first): the number is still ours.
    ::kill(pid_t(pid), force ? SIGKILL : SIGTERM);
    return true;
}

uint64_t CEtlCalcSystem::GetPeakMemory() const
{
    // Only an item in state 3 reports a figure; one that is starting or reopening counts as 0 and
    // does not distort the maximum.
    if (m_state.load() != 3)
        return 0;
    std::lock_guard lock(m_processMutex);
    return CEtlAdmission::PeakMemoryOf(m_processId.load());
}

// The name is cached in the item, so it has to be read again when the model's target changes.
void CEtlCalcSystem::ResetTargetName()
{
    m_targetName = m_pModel ? m_pModel->GetTargetCavityName() : QString();
}

// The index is looked up by the cached name at each call, and is -1 without a cavity list.
int CEtlCalcSystem::GetTargetCavityIndex() const
{
    return m_pCavityList ? FindSubsystemIndex(m_targetName, *m_pCavityList) : -1;
}

int CEtlCalcSystem::GetRefModelIndex(bool current) const
{
    const int index = m_pRevoLink ? m_pRevoLink->GetModelProjectIndex() : 0;
    if (current)
        return index;
    // A model with ID 130 steps back by two and other models by one. Index 5 thus gives 3 or 4,
    // and index 1 with ID 130 is held at 0 instead of becoming -1.
    const int step = m_pModel && m_pModel->GetID() == 130 ? 2 : 1;
    return std::max(index - step, 0);
}

// Provides a model project that may be edited. Index 0 is the base model and is never handed out:
// even with reuse, a driver standing on 0 first gets a copy. The driver is moved to the new index
// only once the project is in hand, and on failure the user is told and false is returned.
bool CEtlCalcSystem::AddCalcModelProject(int* outIndex, std::unique_ptr<IEtlModelProject>& project, bool reuse)
{
    int index = reuse ? m_revo->GetModelIndex() : 0;
    if (outIndex)
        *outIndex = index;
    m_revo->Connect();
    if (index == 0) {
        if (!m_revo->CopyModelProject(0, kCalcModelName, false, &index)) {
            HarloUser().ShowMessage(kAddCalcModelFailed);
            return false;
        }
        // CopyModelProject has changed the index, so the caller's value from above is replaced.
        if (outIndex)
            *outIndex = index;
    }
    project = m_revo->GetModelProject(index);
    if (!project) {
        HarloUser().ShowMessage(kAddCalcModelFailed);
        return false;
    }
    m_revo->SetModelIndex(index);
    return true;
}

void CEtlCalcSystem::ReopenProject()
{
    m_revo->Connect();
    // The admission rule counts an item reopening its project as starting.
    m_state.store(2);
    m_revo->ReopenProject();
    m_state.store(3);
    if (m_pControl)
        m_pControl->Notify();
    // The driver goes back to the base model, so that the next AddCalcModelProject with reuse
    // makes a fresh copy of it.
    if (m_baseModelIndex == 0)
        m_revo->SetModelIndex(0);
}

// Builds the file name from the title, the SYSTEM, the model number and the flanking mark. Title
// Body, SYSTEM Dash and number 3 without flanking give Body[Dash]#3-woF.revo in the work folder.
QString CEtlCalcSystem::MakeWorkCopyName(bool withFlanking) const
{
    const QString folder = GetWorkFolder(m_kind);
    // Names the user typed must not lead the file out of the work folder.
    const QString title = CGfxUtil::RemoveInvalidCharacters(GetPathTitle(m_pRevoLink ? m_pRevoLink->GetProjectFile()
                                                                                     : QString()));
    const QString system = CGfxUtil::RemoveInvalidCharacters(m_pTargetSystem ? m_pTargetSystem->GetName() : QString());
    const int modelId = m_pModel ? m_pModel->GetModelId() : 0;
    return QStringLiteral("%1/%2[%3]#%4%5.revo")
        .arg(folder, title, system)
        .arg(modelId)
        .arg(withFlanking ? QStringLiteral("-wF") : QStringLiteral("-woF"));
}

// Copies the document into the work folder and moves the driver to the copy, so that later edits
// leave the source document alone. If the copy fails the user is told and the driver keeps its old
// path.
bool CEtlCalcSystem::MakeWorkCopy()
{
    const QString source = MakeProjectFilePath(m_revo->GetProjectFilePath(), m_pModel->GetSourceType(), 0);
    m_workCopyPath = MakeWorkCopyName(false);
    const QString folder = QFileInfo(GetWorkFolder(m_kind)).absoluteFilePath();
    // The target must lie directly in the work folder; a name that leads elsewhere is refused
    // before any file is touched.
    bool copied = QFileInfo(m_workCopyPath).absolutePath() == folder && QFileInfo(source).isFile();
    if (copied) {
        // The old copy is replaced only by a complete new one.
        const QString part = m_workCopyPath + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a part file left behind by an interrupted run would
        // block the copy.
        QFile::remove(part);
        copied = QFile::copy(source, part);
        if (copied) {
            // QFile::rename does not overwrite either, so the old copy has to go before the new
            // one can take its name.
            QFile::remove(m_workCopyPath);
            copied = QFile::rename(part, m_workCopyPath);
        }
        if (!copied)
            QFile::remove(part);
    }
    if (!copied) {
        HarloUser().ShowMessage(QString::fromUtf8(kCopyFailed).arg(source, m_workCopyPath));
        return false;
    }
    m_revo->SetProjectFilePath(m_workCopyPath);
    m_revo->Open();
    // Isolated in memory only: the copy keeps the model as it was. Every variant reopens it and
    // rebuilds its data from the base model project, which must then hold the full loss
    // factors, as it does for the modified models; a base model project saved isolated would
    // give the base model's variants its loss factors without the couplings out of the SYSTEM.
    IsolateSystem();
    return true;
}

// ---------------------------------------------------------------- values

int CEtlCalcSystem::GetBandCount() const
{
    return m_pModel ? m_pModel->GetFreqCount() : 0;
}

double CEtlCalcSystem::GetBandFreq(int band) const
{
    const COctaveManager* bands = m_pModel ? m_pModel->GetOctaveManager() : nullptr;
    // A band outside the range, or a model without bands, gives 0.0.
    return bands && band >= 0 && band < bands->GetFreqCount() ? bands->GetFreq(band) : 0.0;
}

QString CEtlCalcSystem::CavityName(int index) const
{
    const TAG_SUBSYSTEM* s = m_pCavityList ? m_pCavityList->GetAt(index) : nullptr;
    return s ? s->strName : QString();
}

// Matches subsystems across models by name, since an index is valid only within its own model.
// List 1 holds the plates and list 2 the cavities.
bool CEtlCalcSystem::IsInputOfAnotherModel(const QString& name, int list) const
{
    for (int m = 0; m_pProject && m < m_pProject->GetModelCount(); ++m) {
        const CHarloModelData* other = m_pProject->GetModel(m);
        const int at = other && other != m_pModel ? other->FindSubsystem(name, list) : -1;
        const TAG_SUBSYSTEM* there = at >= 0 ? other->GetSubsystemList(list).GetAt(at) : nullptr;
        if (there && there->nInput)
            return true;
    }
    return false;
}

QStringList CEtlCalcSystem::SourcesWithoutInput(const CZoArray<int>& members, int list, int except) const
{
    const TagSubsystemList* own = list == 1 ? m_pPlateList : m_pCavityList;
    QStringList missing;
    for (int i : members) {
        // The subsystem at index `except` is passed over. A name is reported once, and only if it
        // lacks input here while another model has it as an input.
        const TAG_SUBSYSTEM* s = i != except && own ? own->GetAt(i) : nullptr;
        if (s && !s->nInput && !s->strName.isEmpty() && !missing.contains(s->strName)
            && IsInputOfAnotherModel(s->strName, list))
            missing << s->strName;
    }
    return missing;
}

QString CEtlCalcSystem::NoInputText(const CZoArray<int>& members, int list, int except) const
{
    const TagSubsystemList* own = list == 1 ? m_pPlateList : m_pCavityList;
    // Collects the names of the members without repeats, as the fallback for when no other model
    // points to a likely source.
    QStringList all;
    for (int i : members) {
        const TAG_SUBSYSTEM* s = i != except && own ? own->GetAt(i) : nullptr;
        if (s && !s->strName.isEmpty() && !all.contains(s->strName))
            all << s->strName;
    }
    // The source a user meant is the one that is an input subsystem of another model.
    const QStringList elsewhere = SourcesWithoutInput(members, list, except);
    return MissingSourcesText(elsewhere.isEmpty() ? all : elsewhere, true);
}

// Chooses between three texts. A single name takes the singular text whatever `none` says; with
// several names `none` decides whether the text says that no source at all has input power. The
// final arg calls insert both texts in one pass, so a percent sign in a user's name is not taken
// for a marker.
QString CEtlCalcSystem::MissingSourcesText(const QStringList& names, bool none)
{
    QStringList named;
    for (const QString& name : names)
        named << QLatin1Char('"') + name + QLatin1Char('"');
    const QString how = QStringLiteral("give %1 with \"Edit Input Subsystems\" under \"Define SYSTEM\" for this model")
                            .arg(named.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    if (named.size() == 1)
        return QStringLiteral("not calculated: its source %1 has no input power in this model, since it is not one of "
                              "the model's input subsystems (%2).")
            .arg(named.front(), how);
    if (none)
        return QStringLiteral("not calculated: none of its sources (%1) has input power in this model, since none is "
                              "one of the model's input subsystems (%2).")
            .arg(named.join(QStringLiteral(", ")), how);
    return QStringLiteral("not calculated: its sources %1 have no input power in this model, since they are not "
                          "input subsystems of the model (%2).")
        .arg(named.join(QStringLiteral(", ")), how);
}

QString CEtlCalcSystem::PlateName(int index) const
{
    const TAG_SUBSYSTEM* s = m_pPlateList ? m_pPlateList->GetAt(index) : nullptr;
    return s ? s->strName : QString();
}

// Reads one loss factor per band, from the current model (index -1) or from the base model (index
// 0). If the measured values are wanted but cannot be read, the calculated ones are used.
bool CEtlCalcSystem::GetTdlf(EtlSpectrum& out, const QString& subsystem, bool preferExperimental,
                             bool useCurrentModel)
{
    out.assign(size_t(GetBandCount()), 0.0);
    const int index = useCurrentModel ? -1 : 0;
    QList<double> values;
    bool ok = preferExperimental && m_revo->GetTDlfArrayPreferExp(subsystem, &values, index);
    if (!ok) {
        values.clear();
        ok = m_revo->GetTDlfArray(subsystem, &values, index);
    }
    // The output has the model's band count in any case. Bands that were not delivered stay 0, and
    // a value that is not finite becomes 0 so that it cannot spoil an average.
    for (qsizetype b = 0; b < values.size() && b < qsizetype(out.size()); ++b)
        out[size_t(b)] = std::isfinite(values[b]) ? values[b] : 0.0;
    return ok;
}

namespace {

// Averages spectra by volume for cavities or by area for plates. Plates of area 2 and 1 with loss
// factors 0.03 and 0.06 give (0.06 + 0.06) / 3 = 0.04. An index without a subsystem adds neither
// value nor weight.
void WeightedMean(EtlSpectrum& out, int bands, const CZoArray<int>& indices, const TagSubsystemList* list,
                  bool byVolume, const std::function<void(EtlSpectrum&, const QString&)>& read)
{
    out.assign(size_t(bands), 0.0);
    double weights = 0.0;
    EtlSpectrum one;
    for (int index : indices) {
        const TAG_SUBSYSTEM* s = list ? list->GetAt(index) : nullptr;
        if (!s)
            continue;
        const double w = byVolume ? s->dMassOrVolume : s->dArea;
        read(one, s->strName);
        for (int b = 0; b < bands && b < int(one.size()); ++b)
            out[size_t(b)] += w * one[size_t(b)];
        // The weight counts even when the read delivered zeros, so a subsystem without values
        // lowers the mean.
        weights += w;
    }
    // Weights that sum to nothing leave no mean: zeros, never a division by zero.
    if (weights > 0.0) {
        for (double& v : out)
            v /= weights;
    } else {
        out.assign(size_t(bands), 0.0);
    }
}

} // namespace

void CEtlCalcSystem::GetCavityTdlfAverage(EtlSpectrum& out, const CZoArray<int>& cavities, bool preferExperimental,
                                          bool useCurrentModel)
{
    WeightedMean(out, GetBandCount(), cavities, m_pCavityList, true, [&](EtlSpectrum& one, const QString& name) {
        GetTdlf(one, name, preferExperimental, useCurrentModel);
    });
}

void CEtlCalcSystem::GetPanelTdlfAverage(EtlSpectrum& out, const CZoArray<int>& plates, bool preferExperimental,
                                         bool useCurrentModel)
{
    WeightedMean(out, GetBandCount(), plates, m_pPlateList, false, [&](EtlSpectrum& one, const QString& name) {
        GetTdlf(one, name, preferExperimental, useCurrentModel);
    });
}

// Converts a loss factor into the level 10 log10(2 pi f eta), with the function's data index as f.
// At 1000 and a loss factor of 0.01 the argument is 62.8 and the level about 18.0.
void CEtlCalcSystem::SetAbsorptionLevel(const EtlSpectrum& tdlf, CZoFunc* func)
{
    if (!func)
        return;
    for (int b = 0; b < func->GetDataCount(); ++b) {
        func->DataValue(b) = 0.0;
        const double eta = b < int(tdlf.size()) ? tdlf[size_t(b)] : 0.0;
        const double x = 6.28318530717959 * func->DataIndex(b) * eta;
        // The logarithm needs a positive argument; a band without a loss factor keeps the 0
        // written above.
        if (eta > 0.0 && x > 0.0)
            func->DataValue(b) = 10.0 * std::log10(x);
    }
}

CZoFunc* CEtlCalcSystem::GetOrAddFunc(const QString& name, int type, CZoFunc* parent) const
{
    // A null parent gives null, so a failed lookup passes through a chain of calls.
    return parent ? GetOrAddEtlFunc(name, type, parent, m_pModel ? m_pModel->GetOctaveManager() : nullptr) : nullptr;
}

// ---------------------------------------------------------------- progress and cancel

bool CEtlCalcSystem::IsAbortRequested() const
{
    // An item with a run control asks only that. Without one, the program's progress window
    // decides.
    if (m_pControl)
        return m_pControl->IsAborted();
    return CheckProgressCanceled(GetProgressDlg());
}

// Counts one step of progress and then reports whether to stop. True means cancelled, so callers
// end with a failure on true.
bool CEtlCalcSystem::StepAndCheckCancel()
{
    if (m_pControl) {
        m_pControl->Step();
        return m_pControl->IsAborted();
    }
    CProgressState* progress = GetProgressDlg();
    StepProgress(progress);
    return CheckProgressCanceled(progress);
}

// ---------------------------------------------------------------- part records

bool CEtlCalcSystem::ReadPartFields(const IEtlTrimLayer& layer, QString f[5]) const
{
    layer.GetTypeTokens(f);
    // The first two tokens become the group and the name of the record. A layer without either
    // cannot be listed as a part.
    return !f[0].isEmpty() && !f[1].isEmpty();
}

void CEtlCalcSystem::ClearPartLists()
{
    // The layer list holds the same parts as the head of the cavity-layer list.
    GetLayerParts().RemoveAll();
    GetCavityLayerParts().RemoveAll();
    GetLeakParts().RemoveAll();
    GetDampingParts().RemoveAll();
    GetLeakPanels().RemoveAll();
    GetPartRefAreas().RemoveAll();
}

// Searches only the cavities of this SYSTEM. An empty name never matches, so a face without a
// cavity is passed over by the loaders.
int CEtlCalcSystem::FindSystemCavity(const QString& name) const
{
    for (int c : m_cavities) {
        if (CavityName(c) == name && !name.isEmpty())
            return c;
    }
    return -1;
}

// Fills the part lists from the current model project, starting the program if needed. Unless
// forced, lists that already hold something are kept. False is returned only after a cancel.
bool CEtlCalcSystem::LoadPartsData(bool force)
{
    TagEtlPartsList& damping = GetDampingParts();
    // A damping list that starts with a shell-level entry is read again at every load.
    if (damping.GetSize() > 0 && damping.GetAt(0)->arrays[kFace].GetSize() > 0
        && damping.GetAt(0)->arrays[kFace][0] == -1) {
        damping.RemoveAll();
        if (!m_revo->HasOpenProject())
            StartRevo();
        std::unique_ptr<IEtlModelProject> project = m_revo->GetModelProject(-1);
        std::unique_ptr<IEtlTrimDb> db = project ? project->GetTrimDatabase() : nullptr;
        for (int panel : m_panels) {
            std::unique_ptr<IEtlTrims> trims = db ? db->GetTrims(PlateName(panel)) : nullptr;
            if (trims)
                LoadDampingParts(panel, *trims);
        }
        m_partsLoaded = true;
    }
    if (!force
        && (GetLayerParts().GetSize() > 0 || GetCavityLayerParts().GetSize() > 0 || GetLeakParts().GetSize() > 0
            || GetDampingParts().GetSize() > 0 || GetLeakPanels().GetSize() > 0 || GetPartRefAreas().GetSize() > 0))
        return true;

    ClearPartLists();
    m_partsLoaded = true;
    if (!m_revo->HasOpenProject())
        StartRevo();
    std::unique_ptr<IEtlModelProject> project = m_revo->GetModelProject(-1);
    std::unique_ptr<IEtlTrimDb> db = project ? project->GetTrimDatabase() : nullptr;
    for (int panel : m_panels) {
        if (IsAbortRequested()) {
            // The lists are emptied on a cancel; a half-read set would pass for a complete one at
            // the next call that is not forced.
            ClearPartLists();
            return false;
        }
        std::unique_ptr<IEtlTrims> trims = db ? db->GetTrims(PlateName(panel)) : nullptr;
        if (!trims)
            continue;
        LoadLeakParts(panel, *trims);
        LoadDampingParts(panel, *trims);
        LoadLayerParts(panel, *trims);
    }
    // This comes after the panel loop because the cavity-layer list begins with copies of the
    // finished layer parts. The reference areas below are built from the same layer list.
    if (db)
        LoadCavityLayerParts(*db);
    MakePartRefAreas();
    return true;
}

void CEtlCalcSystem::LoadLeakParts(int panel, IEtlTrims& trims)
{
    const long n = trims.GetLeakCount();
    for (long i = 0; i < n; ++i) {
        QString name;
        if (!trims.GetLeakName(i, &name))
            continue;
        // Leaks have no group, trim or face: the group is empty, the face is -1 and no trim is
        // stored.
        AddEntry(RecordOf(GetLeakParts(), QString(), name), panel, int(i), -1, -1, false);
    }
    // The panel is noted even if the name of a leak could not be read, because RemoveAllLeaks
    // visits only the panels in this list.
    if (n > 0)
        AddOnce(GetLeakPanels(), panel);
}

// Records the damping layers on the plate itself and in the trims of both its faces. Faces towards
// cavities outside the SYSTEM are skipped.
void CEtlCalcSystem::LoadDampingParts(int panel, IEtlTrims& trims)
{
    TagEtlPartsList& list = GetDampingParts();
    auto enter = [&](const IEtlTrimLayer& layer, int index, int trim, int face) {
        QString f[5];
        if (!ReadPartFields(layer, f))
            return;
        AddModelPartEntry(f[0], f[1], f[2], f[3], f[4]);
        AddEntry(RecordOf(list, f[0], f[1]), panel, index, trim, face);
    };
    const long shell = trims.GetDampingLayerCount();
    for (long i = 0; i < shell; ++i) {
        // Damping on the plate itself is stored with trim -1 and face -1. RemovePartDamping
        // recognises it by the trim, and LoadPartsData looks for the face value at the head of the
        // list.
        if (std::unique_ptr<IEtlTrimLayer> layer = trims.GetDampingLayer(i))
            enter(*layer, int(i), -1, -1);
    }
    for (long side = 0; side < 2; ++side) {
        std::unique_ptr<IEtlTrimFace> face = trims.GetTrimFace(side);
        if (!face)
            continue;
        const int cavity = FindSystemCavity(face->GetCavity());
        if (cavity < 0)
            continue;
        for (long j = 0; j < face->GetTrimCount(); ++j) {
            std::unique_ptr<IEtlTrim> trim = face->GetTrim(j);
            for (long i = 0; trim && i < trim->GetDampingLayerCount(); ++i) {
                if (std::unique_ptr<IEtlTrimLayer> layer = trim->GetDampingLayer(i))
                    enter(*layer, int(i), int(j), cavity);
            }
        }
    }
}

// Records each layer by plate, layer, trim and cavity. The positions are entered in ascending
// order within a trim, and RemovePartLayers relies on that when it walks the entries backwards.
void CEtlCalcSystem::LoadLayerParts(int panel, IEtlTrims& trims)
{
    TagEtlPartsList& list = GetLayerParts();
    for (long side = 0; side < 2; ++side) {
        std::unique_ptr<IEtlTrimFace> face = trims.GetTrimFace(side);
        if (!face)
            continue;
        const int cavity = FindSystemCavity(face->GetCavity());
        if (cavity < 0)
            continue;
        for (long j = 0; j < face->GetTrimCount(); ++j) {
            std::unique_ptr<IEtlTrim> trim = face->GetTrim(j);
            for (long i = 0; trim && i < trim->GetLayerCount(); ++i) {
                std::unique_ptr<IEtlTrimLayer> layer = trim->GetLayer(i);
                QString f[5];
                if (!layer || !ReadPartFields(*layer, f))
                    continue;
                AddModelPartEntry(f[0], f[1], f[2], f[3], f[4]);
                AddEntry(RecordOf(list, f[0], f[1]), panel, int(i), int(j), cavity);
            }
        }
    }
}

// Adds the layers of plates that face the SYSTEM's cavities without being among its panels. Such a
// plate is read once, for the first cavity under which it is met.
void CEtlCalcSystem::LoadCavityLayerParts(IEtlTrimDb& db)
{
    TagEtlPartsList& layers = GetLayerParts();
    TagEtlPartsList& list = GetCavityLayerParts();
    // The cavity-layer list starts with the layer parts themselves: an entry found for one of
    // them belongs to both lists, as one record shared by the two would hold it.
    const int shared = layers.GetSize();
    for (int i = 0; i < shared; ++i)
        list.Add(CopyRecord(*layers.GetAt(i)));
    CZoArray<int> met;
    for (int c : m_cavities) {
        CZoArray<int> faces;
        m_pModel->GetFacesOfCavity(c, faces);
        for (int s : faces) {
            if (Contains(met, s))
                continue;
            met.Add(s);
            // The layers of the SYSTEM's own panels came in with the copies above; reading them
            // again would enter them twice.
            if (Contains(m_panels, s))
                continue;
            std::unique_ptr<IEtlTrims> trims = db.GetTrims(PlateName(s));
            if (!trims)
                continue;
            const long side = trims->FindTrimFace(CavityName(c));
            if (side < 0)
                continue;
            std::unique_ptr<IEtlTrimFace> face = trims->GetTrimFace(side);
            for (long j = 0; face && j < face->GetTrimCount(); ++j) {
                std::unique_ptr<IEtlTrim> trim = face->GetTrim(j);
                for (long i = 0; trim && i < trim->GetLayerCount(); ++i) {
                    std::unique_ptr<IEtlTrimLayer> layer = trim->GetLayer(i);
                    QString f[5];
                    if (!layer || !ReadPartFields(*layer, f))
                        continue;
                    AddModelPartEntry(f[0], f[1], f[2], f[3], f[4]);
                    int at = -1;
                    AddEntry(RecordOf(list, f[0], f[1], &at), s, int(i), int(j), c);
                    // With 3 shared records, a match at position 1 also extends the layer part at
                    // 1, while position 3 is a record new to this list and stays out of the layer
                    // list.
                    if (at < shared)
                        AddEntry(layers.GetAt(at), s, int(i), int(j), c);
                }
            }
        }
    }
}

// Makes one record per layer part with a 1 or 0 for each panel, in the order of m_panels. For
// panels 4, 7 and 9, a part found only on 7 gives 0, 1, 0.
void CEtlCalcSystem::MakePartRefAreas()
{
    TagPartRefAreaList& areas = GetPartRefAreas();
    const TagEtlPartsList& layers = GetLayerParts();
    for (int i = 0; i < layers.GetSize(); ++i) {
        const TAG_ETLPARTS* part = layers.GetAt(i);
        auto* area = new TAG_PARTREFAREA;
        area->strPartName = part->strText1;
        area->strText2 = part->strText2;
        for (int panel : m_panels)
            area->subsystems.Add(Contains(part->arrays[kPlate], panel) ? 1 : 0);
        areas.Add(area);
    }
}

// ---------------------------------------------------------------- removal from a model project

bool CEtlCalcSystem::IsRemovablePart(const QString& f1, const QString& f3) const
{
    // A part can be kept in two ways: through its whole group, or through a pair of group and
    // third field. The pair lists run in parallel.
    if (m_keptGroups.GetIndex(f1) >= 0)
        return false;
    for (int i = 0; i < m_keptPairGroups.GetCount() && i < m_keptPairNumbers.GetCount(); ++i) {
        if (m_keptPairGroups.GetAt(i) == f1 && m_keptPairNumbers.GetAt(i) == f3)
            return false;
    }
    return true;
}

namespace {

bool Removable(const CEtlCalcSystem& item, const IEtlTrimLayer& layer)
{
    // The array has six places because GetTypeFields fills a longer set than the five tokens of
    // ReadPartFields. Only the first and third fields decide here.
    QString f[6];
    layer.GetTypeFields(f);
    return item.IsRemovablePart(f[0], f[2]);
}

} // namespace

// Deletes what may be removed from one trim and returns how many layers are left. The loops run
// from the end, because a deletion shifts the positions behind it.
int CEtlCalcSystem::StripTrim(IEtlTrim& trim, bool withDamping)
{
    const bool userDefined = trim.IsUserDefined();
    if (!userDefined) {
        for (long i = trim.GetLayerCount() - 1; i >= 0; --i) {
            std::unique_ptr<IEtlTrimLayer> layer = trim.GetLayer(i);
            if (layer && Removable(*this, *layer))
                trim.DeleteLayer(i);
        }
    }
    if (withDamping) {
        for (long i = trim.GetDampingLayerCount() - 1; i >= 0; --i) {
            std::unique_ptr<IEtlTrimLayer> layer = trim.GetDampingLayer(i);
            if (layer && Removable(*this, *layer))
                trim.DeleteDampingLayer(i);
        }
    }
    // The layers of a user-defined trim are not touched, and it counts as one layer. An ordinary
    // trim with 1 kept layer and 2 dampings returns 3.
    const long layers = userDefined ? 1 : trim.GetLayerCount();
    return int(layers + trim.GetDampingLayerCount());
}

// Empties the trims but does not delete them, so the trim positions stored in the part records
// stay valid.
void CEtlCalcSystem::StripFaceTrims(IEtlTrimFace& face, bool withDamping)
{
    for (long j = face.GetTrimCount() - 1; j >= 0; --j) {
        if (std::unique_ptr<IEtlTrim> trim = face.GetTrim(j))
            StripTrim(*trim, withDamping);
    }
}

// Strips both faces of a plate, and with damping also the layers on the plate itself. Both faces
// are marked as modified even if nothing was deleted.
void CEtlCalcSystem::StripShellTrims(IEtlTrims& trims, bool withDamping)
{
    std::unique_ptr<IEtlTrimFace> faces[2] = {trims.GetTrimFace(0), trims.GetTrimFace(1)};
    for (auto& face : faces) {
        if (face)
            StripFaceTrims(*face, withDamping);
    }
    if (withDamping) {
        for (long i = trims.GetDampingLayerCount() - 1; i >= 0; --i) {
            std::unique_ptr<IEtlTrimLayer> layer = trims.GetDampingLayer(i);
            if (layer && Removable(*this, *layer))
                trims.DeleteDampingLayer(i);
        }
    }
    for (auto& face : faces) {
        if (face)
            face->SetModifiedFlag(true);
    }
}

std::unique_ptr<IEtlTrimDb> CEtlCalcSystem::TrimDbOf(IEtlModelProject& project)
{
    return project.GetTrimDatabase();
}

// Reduces the SYSTEM's panels to the bare plates. Leaks go without exception, while layers and
// dampings that must be kept stay.
void CEtlCalcSystem::StripPanels(IEtlModelProject& project)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    for (int panel : m_panels) {
        std::unique_ptr<IEtlTrims> trims = db ? db->GetTrims(PlateName(panel)) : nullptr;
        if (!trims)
            continue;
        trims->DeleteAllLeaks();
        StripShellTrims(*trims, true);
    }
}

// Removes leaks and damping but leaves the sound-proof layers, so an evaluation afterwards shows
// the panels without their damping.
void CEtlCalcSystem::StripLeaksAndDamping(IEtlModelProject& project)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    for (int panel : m_panels) {
        std::unique_ptr<IEtlTrims> trims = db ? db->GetTrims(PlateName(panel)) : nullptr;
        if (!trims)
            continue;
        trims->DeleteAllLeaks();
        for (long i = trims->GetDampingLayerCount() - 1; i >= 0; --i) {
            std::unique_ptr<IEtlTrimLayer> layer = trims->GetDampingLayer(i);
            if (layer && Removable(*this, *layer))
                trims->DeleteDampingLayer(i);
        }
        for (long side = 0; side < 2; ++side) {
            std::unique_ptr<IEtlTrimFace> face = trims->GetTrimFace(side);
            if (!face)
                continue;
            bool hadDamping = false;
            for (long j = 0; j < face->GetTrimCount(); ++j) {
                std::unique_ptr<IEtlTrim> trim = face->GetTrim(j);
                if (!trim)
                    continue;
                // The count is taken before the deletions, as afterwards it could be 0. The face
                // is marked only if one of its trims had damping.
                hadDamping = hadDamping || trim->GetDampingLayerCount() > 0;
                for (long i = trim->GetDampingLayerCount() - 1; i >= 0; --i) {
                    std::unique_ptr<IEtlTrimLayer> layer = trim->GetDampingLayer(i);
                    if (layer && Removable(*this, *layer))
                        trim->DeleteDampingLayer(i);
                }
            }
            if (hadDamping)
                face->SetModifiedFlag(true);
        }
    }
}

// The counterpart of StripLeaksAndDamping: only the layers in the trims go, while damping and
// leaks stay.
void CEtlCalcSystem::StripPanelLayers(IEtlModelProject& project)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    for (int panel : m_panels) {
        if (std::unique_ptr<IEtlTrims> trims = db ? db->GetTrims(PlateName(panel)) : nullptr)
            StripShellTrims(*trims, false);
    }
}

// Strips the plates around the given cavities, or only those among the SYSTEM's panels if
// panelsOnly is set. With wholeShells both faces lose their layers and damping; otherwise only the
// face towards the cavity loses its layers and the damping stays.
void CEtlCalcSystem::StripCavityFaces(IEtlModelProject& project, const CZoArray<int>& cavities, bool wholeShells,
                                      bool panelsOnly)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    if (!db)
        return;
    for (int c : cavities) {
        CZoArray<int> faces;
        m_pModel->GetFacesOfCavity(c, faces);
        for (int s : faces) {
            if (panelsOnly && !Contains(m_panels, s))
                continue;
            std::unique_ptr<IEtlTrims> trims = db->GetTrims(PlateName(s));
            if (!trims)
                continue;
            if (wholeShells) {
                StripShellTrims(*trims, true);
                continue;
            }
            const long side = trims->FindTrimFace(CavityName(c));
            if (side < 0)
                continue;
            std::unique_ptr<IEtlTrimFace> face = trims->GetTrimFace(side);
            if (!face)
                continue;
            for (long j = 0; j < face->GetTrimCount(); ++j) {
                if (std::unique_ptr<IEtlTrim> trim = face->GetTrim(j))
                    StripTrim(*trim, false);
            }
            face->SetModifiedFlag(true);
        }
    }
}

// Moves the cursor to a trim and reuses the objects it already holds. Entries of the same panel
// and cavity share one face, and consecutive entries of the same trim share one trim object, so a
// run of deletions works on the same object.
bool CEtlCalcSystem::FindPartTrim(IEtlTrimDb& db, int panel, int cavity, long trimIndex, TrimCursor& cursor)
{
    if (panel != cursor.panel || cavity != cursor.cavity || !cursor.face) {
        // A change of panel or cavity drops everything the cursor held, so that no trim of the
        // former face is used by mistake.
        cursor = TrimCursor{};
        cursor.panel = panel;
        cursor.cavity = cavity;
        cursor.trims = db.GetTrims(PlateName(panel));
        if (!cursor.trims)
            return false;
        const long side = cursor.trims->FindTrimFace(CavityName(cavity));
        cursor.face = side >= 0 ? cursor.trims->GetTrimFace(side) : nullptr;
        if (!cursor.face)
            return false;
    }
    if (trimIndex != cursor.trimIndex || !cursor.trim) {
        cursor.trimIndex = trimIndex;
        cursor.trim = cursor.face->GetTrim(trimIndex);
    }
    return cursor.trim != nullptr;
}

// Serves damping on the plate itself, which needs no face. After a failed lookup the cursor holds
// nothing, so the next call for that panel tries again.
IEtlTrims* CEtlCalcSystem::FindPanelTrims(IEtlTrimDb& db, int panel, TrimCursor& cursor)
{
    if (panel != cursor.panel || !cursor.trims) {
        cursor = TrimCursor{};
        cursor.panel = panel;
        cursor.trims = db.GetTrims(PlateName(panel));
    }
    return cursor.trims.get();
}

// Removes one part from the faces towards the given cavities and reports the panels concerned.
// Entries are handled from last to first: for a part at layers 1 and 3 of a trim, 3 goes first and
// 1 is still the right position.
void CEtlCalcSystem::RemovePartLayers(IEtlModelProject& project, const TAG_ETLPARTS& part,
                                      const CZoArray<int>& cavities, CZoArray<int>& touchedPanels)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    if (!db)
        return;
    TrimCursor cursor;
    const int n = part.arrays[kPlate].GetSize();
    for (int k = n - 1; k >= 0; --k) {
        // An array shorter than the plate array yields -1, so an incomplete entry is not read past
        // its end.
        const int cavity = k < part.arrays[kFace].GetSize() ? part.arrays[kFace][k] : -1;
        const int trimIndex = k < part.arrays[kTrim].GetSize() ? part.arrays[kTrim][k] : -1;
        const int layerIndex = k < part.arrays[kLayer].GetSize() ? part.arrays[kLayer][k] : -1;
        if (!Contains(cavities, cavity))
            continue;
        const int panel = part.arrays[kPlate][k];
        if (!FindPartTrim(*db, panel, cavity, trimIndex, cursor))
            continue;
        if (!cursor.trim->IsUserDefined()) {
            std::unique_ptr<IEtlTrimLayer> layer = cursor.trim->GetLayer(layerIndex);
            if (layer && Removable(*this, *layer)) {
                cursor.trim->DeleteLayer(layerIndex);
                cursor.face->SetModifiedFlag(true);
            }
        }
        // The panel counts as touched once its trim is found, even if the layer was kept or the
        // trim is user-defined.
        AddOnce(touchedPanels, panel);
    }
}

// Removes one damping part from the plates and their trims, again from the last entry to the first
// so that the stored positions stay right.
void CEtlCalcSystem::RemovePartDamping(IEtlModelProject& project, const TAG_ETLPARTS& part,
                                       CZoArray<int>& touchedPanels)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    if (!db)
        return;
    TrimCursor shellCursor;
    // The two cursors are separate, so entries on the plate itself do not reset the position
    // reached in the trims.
    TrimCursor trimCursor;
    const int n = part.arrays[kPlate].GetSize();
    for (int k = n - 1; k >= 0; --k) {
        const int panel = part.arrays[kPlate][k];
        const int layerIndex = k < part.arrays[kLayer].GetSize() ? part.arrays[kLayer][k] : -1;
        const int trimIndex = k < part.arrays[kTrim].GetSize() ? part.arrays[kTrim][k] : -1;
        const int cavity = k < part.arrays[kFace].GetSize() ? part.arrays[kFace][k] : -1;
        // A negative trim marks damping on the plate itself, which belongs to no cavity and needs
        // no face to be marked.
        if (trimIndex < 0) {
            IEtlTrims* trims = FindPanelTrims(*db, panel, shellCursor);
            if (!trims)
                continue;
            std::unique_ptr<IEtlTrimLayer> layer = trims->GetDampingLayer(layerIndex);
            if (layer && Removable(*this, *layer))
                trims->DeleteDampingLayer(layerIndex);
            AddOnce(touchedPanels, panel);
            continue;
        }
        if (!FindPartTrim(*db, panel, cavity, trimIndex, trimCursor))
            continue;
        std::unique_ptr<IEtlTrimLayer> layer = trimCursor.trim->GetDampingLayer(layerIndex);
        if (layer && Removable(*this, *layer)) {
            trimCursor.trim->DeleteDampingLayer(layerIndex);
            trimCursor.face->SetModifiedFlag(true);
        }
        AddOnce(touchedPanels, panel);
    }
}

// Visits only the panels noted by LoadLeakParts, so the part lists must have been loaded before.
void CEtlCalcSystem::RemoveAllLeaks(IEtlModelProject& project)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    for (int panel : GetLeakPanels()) {
        if (std::unique_ptr<IEtlTrims> trims = db ? db->GetTrims(PlateName(panel)) : nullptr)
            trims->DeleteAllLeaks();
    }
}

// Leaves a single leak in the model so that its effect can be seen alone. Panels without it lose
// their leaks entirely; on the others those with a different name go.
void CEtlCalcSystem::KeepOnlyLeak(IEtlModelProject& project, const TAG_ETLPARTS& leak)
{
    std::unique_ptr<IEtlTrimDb> db = TrimDbOf(project);
    for (int panel : GetLeakPanels()) {
        std::unique_ptr<IEtlTrims> trims = db ? db->GetTrims(PlateName(panel)) : nullptr;
        if (!trims)
            continue;
        if (!Contains(leak.arrays[kPlate], panel)) {
            trims->DeleteAllLeaks();
        } else {
            for (long i = trims->GetLeakCount() - 1; i >= 0; --i) {
                QString name;
                // A leak whose name cannot be read stays, since it cannot be told from the one to
                // keep.
                if (trims->GetLeakName(i, &name) && name != leak.strText2)
                    trims->DeleteLeak(i);
            }
        }
        trims->SetModifiedFlag(0, true);
        trims->SetModifiedFlag(0, false);
    }
}

// ---------------------------------------------------------------- the list

CEtlCalcSystem* CEtlCalcSystemList::Add(std::unique_ptr<CEtlCalcSystem> item)
{
    // The position is the item's index in the list, so it must be set before the item is appended.
    // The returned pointer stays valid as the list grows, because the items are held by pointer;
    // it ends with RemoveAll.
    item->m_position = GetSize();
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

void CEtlCalcSystemList::RemoveAll()
{
    // Destroying an item first ends its thread and then its model program, so this call may take
    // time. Pointers from Add are invalid afterwards.
    m_items.clear();
}

int CEtlCalcSystemList::CountPending() const
{
    int n = 0;
    for (const auto& item : m_items) {
        const int state = item->m_state.load();
        // States 1 and 2 are those before the program is open. The states are atomic and may
        // change during the loop, so the count is only a snapshot.
        if (state == 1 || state == 2)
            ++n;
    }
    return n;
}

// Besides counting, this destroys threads that have finished, so a later call passes over their
// items at once.
int CEtlCalcSystemList::CountRunningThreads()
{
    int n = 0;
    for (const auto& item : m_items) {
        if (!item->m_pThread)
            continue;
        if (item->m_pThread->IsRunning()) {
            ++n;
        } else {
            item->m_pThread.reset();
        }
    }
    return n;
}

// Returns the largest figure of a single item and not the sum. It is 0 while no item is in state
// 3.
uint64_t CEtlCalcSystemList::GetMaxPeakMemory() const
{
    uint64_t most = 0;
    for (const auto& item : m_items)
        most = std::max(most, item->GetPeakMemory());
    return most;
}
