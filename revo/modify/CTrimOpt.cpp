/*
 * Computes, for the shells whose trims face the target cavities, two limiting sound levels at the
 * first target: one with the trims' insulation set to zero, one with a fibre layer thickened until
 * the level stops changing. Run drives it: settings and shells are read, each input gets a result
 * with its functions, then one pass per limit works on copies of the base project. The levels and
 * the added fibre mass go into per-shell columns on the base results, where a non-zero mass marks
 * a shell as finished. Before holds what a cancelled run needs to undo its changes, and EndRun
 * drops it once Run has returned.
 */
#include "modify/CTrimOpt.h"

#include "modify/CTrimOptFunc.h"
#include "modify/ModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CDBFunc.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "gfx/COctaveManager.h"
#include "modeldb/CModelData.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

/// Set by the running optimiser, read by the dialogs' thread while a worker runs.
std::atomic<const CTrimOpt*> g_running{nullptr};

/// The fibre's mass per area and mm of thickness: 50 kg/m^3 with mm turned into m.
constexpr double kFibreMassPerMm = 0.05;

// Takes the name by value because the wave sign is removed in place. Shell names carry a "-F" that
// CollectShells appends, while trim sets are looked up without it, so names pass through here
// before a lookup.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

QString Number(double v)
{
    return QString::asprintf("%g", v);
}

/// Descendants of `root` of class T named `name`, in tree order.
template <class T>
T* FindNamed(const CMElement* root, const QString& name)
{
    // Depth-first: a child is tested before its own descendants, and the first match wins. The
    // root itself is not tested.
    for (CMElement* child : root->GetChildren()) {
        if (auto* t = DynamicDowncast<T>(child); t && child->GetName() == name)
            return t;
        if (T* deeper = FindNamed<T>(child, name))
            return deeper;
    }
    return nullptr;
}

// Applied areas are fractions of the shell, so the result is a mass per shell area. Trims of 4
// kg/m^2 on 0.5 and 2 kg/m^2 on 0.25 of the shell give 2 + 0.5 = 2.5, which GetShellTrimMass
// multiplies by the area of the set.
double TrimMapMass(const CZoTrimMap& map, bool withoutDR)
{
    double mass = 0.0;
    for (int i = 0; i < map.GetTrimCount(); ++i) {
        const CZoTrim* t = map.GetTrim(i);
        double layers = 0.0;
        for (const auto& l : t->GetLayers())
            if (!(withoutDR && l->m_bDR))
                layers += l->GetSurfaceMass();
        mass += layers * t->GetAppliedArea();
    }
    return mass;
}

IRevoUserInteraction& UI()
{
    return RevoContext().UserInteraction();
}

} // namespace

// What a run changes, as it stood before the run: a cancelled run puts it back.
struct CTrimOpt::Before {
    /// A followed result that stood before the run: its children (by life id) and the values of
    /// its trim optimisation functions.
    struct Kept {
        CHSEAResultData* result = nullptr;
        // Children whose life id is not in this set were added by the run, and PutBack deletes
        // them.
        std::set<quint64> children;
        // Pairs the live function with a copy of its content. PutBack assigns the copy back into
        // the same object, so pointers to the function stay valid.
        std::vector<std::pair<CZoUnfixVecFunc*, std::unique_ptr<CZoUnfixVecFunc>>> values;
    };
    std::vector<Kept> kept;
    std::vector<CHSEAResultData*> made; ///< the followed results the run made
    /// The one-watt cache of the base model's hybrid data before the run solved a result of its
    /// own on it.
    CSEAModelData* solved = nullptr;
    CSEAModelData::WorkCache cache;
    bool modified = false; ///< the document's mark before the run
};

/// The running mark of one run: held by the running optimiser only.
struct CTrimOpt::Guard {
    explicit Guard(const CTrimOpt* owner) { g_running = owner; }
    // Clears the mark whoever set it, so a Guard may be built only after IsRunning has returned
    // false. Being a destructor, it covers every return path of Run.
    ~Guard() { g_running = nullptr; }
};

// Without a base project or its analytical data the constructor stops early and leaves bands,
// trims and flags unset. Entry points such as Run and AreAllShellsDone therefore test m_base and
// m_baseAnalytical first.
CTrimOpt::CTrimOpt(ITrimOptDocument* document) : m_document(document)
{
    m_base = RevoContext().GetModelProject(0);
    m_baseAnalytical = m_base ? m_base->GetASEAData(true) : nullptr;
    if (!m_baseAnalytical)
        return;
    m_bands = &m_baseAnalytical->GetOctaveManager();
    m_baseTrims = m_baseAnalytical->GetTrimDatabase();
    // One flag per band of the base data, all off at first. The passes solve and record only bands
    // whose flag is set.
    m_bandFlags.assign(size_t(m_bands->GetFreqCount()), 0);
}

CTrimOpt::~CTrimOpt() = default;

bool CTrimOpt::IsRunning()
{
    return g_running != nullptr;
}

void CTrimOpt::SetModelList(const CMElementList& inputs)
{
    m_inputs = inputs;
}

void CTrimOpt::SetTargetCavities(const CZoSubsystemTable& cavities)
{
    m_targets = cavities;
}

// The first target is the cavity whose SPL is followed. Further targets only decide which shells
// and which trim maps take part.
QString CTrimOpt::GetTargetCavity() const
{
    return m_targets.GetCount() > 0 ? m_targets.GetAt(0) : QString();
}

// The log stands beside the document: /a/b/model.x gives /a/b/TrimOpt.log. A document without a
// path gives an empty string, which CalcAllILInf treats as a failure.
QString CTrimOpt::GetLogPath() const
{
    const QString doc = m_document ? m_document->GetDocumentPath() : QString();
    return doc.isEmpty() ? QString() : QFileInfo(doc).absolutePath() + QStringLiteral("/TrimOpt.log");
}

QString CTrimOpt::CancelledText()
{
    return QStringLiteral("cancelled by the user");
}

// Returns a copy taken under the lock, so a reader in another thread gets a title and counts that
// belong together.
CTrimOpt::Progress CTrimOpt::GetProgress() const
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    return m_progress;
}

// The count stops at the total. The passes call this before they decide whether to skip a shell,
// so skipped shells advance the progress too.
void CTrimOpt::BeginLimitModel(const QString& title)
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    if (m_progress.begun < m_progress.total)
        ++m_progress.begun;
    m_progress.title = title;
}

// Returns false so that callers can write "return Fail(...)". The first reason is kept as the last
// error, since later ones are usually its consequences; an open log receives each of them.
bool CTrimOpt::Fail(const QString& why)
{
    if (m_lastError.isEmpty())
        m_lastError = why;
    if (m_log.isOpen())
        Log(QStringLiteral("Stopped: %1\n").arg(why));
    return false;
}

void CTrimOpt::Log(const QString& text)
{
    if (!m_log.isOpen())
        return;
    // The log keeps the program's text line ends.
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_log.write(crlf.toUtf8());
    // Flushed after each piece so that the file can be followed while a long search is still
    // running.
    m_log.flush();
}

// --- settings and shells ------------------------------------------------------------------------------

void CTrimOpt::LoadSettings()
{
    // Defaults come first and are replaced only by text that parses to a positive, finite value. A
    // missing or malformed setting therefore leaves 10 mm, 0.0001 and 20 steps in force.
    m_step = 10.0;
    m_tolerance = 0.0001;
    m_iterationLimit = 20;
    m_singleShell = 0;
    m_singleShellName.clear();
    QString text;
    bool ok = false;
    if (m_document && m_document->GetSetting(ModifyStr::RegTrimOptStep, text))
        if (const double v = text.trimmed().toDouble(&ok); ok && v > 0.0 && std::isfinite(v))
            m_step = v;
    if (m_document && m_document->GetSetting(ModifyStr::RegTrimOptTolerance, text))
        if (const double v = text.trimmed().toDouble(&ok); ok && v > 0.0 && std::isfinite(v))
            m_tolerance = v;
    if (m_document && m_document->GetSetting(ModifyStr::RegTrimOptIterations, text))
        if (const int v = text.trimmed().toInt(&ok); ok && v > 0)
            m_iterationLimit = v;
    // Text that is not a number converts to 0, which means all shells.
    if (m_document && m_document->GetSetting(ModifyStr::RegTrimOptSingleShell, text))
        m_singleShell = text.trimmed().toInt();
    if (m_document && m_document->GetSetting(ModifyStr::RegTrimOptShellName, text))
        m_singleShellName = text;
}

// A set is listed once if at least one target lies on one of its faces, however many targets do.
// Without base trims the list stays empty.
void CTrimOpt::CollectShells()
{
    m_shells.Clear();
    for (int i = 0; m_baseTrims && i < m_baseTrims->GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* set = m_baseTrims->GetTrimSet(i);
        for (int t = 0; t < m_targets.GetCount(); ++t) {
            const QString name = set->GetName() + QStringLiteral("-F");
            if (set->GetFace(Plain(m_targets.GetAt(t))) >= 0 && m_shells.GetIndex(name) < 0)
                m_shells.Add(name);
        }
    }
}

// Without the single-shell setting this gives all collected shells; with it, the named shell, or
// the first one if no name is set. Only a name that was not collected clears ok: an empty list is
// not an error here.
QStringList CTrimOpt::ShellsToWork(bool& ok) const
{
    ok = true;
    QStringList shells;
    if (!m_singleShell) {
        for (int i = 0; i < m_shells.GetCount(); ++i)
            shells << m_shells.GetAt(i);
    } else if (m_singleShellName.isEmpty()) {
        if (m_shells.GetCount() > 0)
            shells << m_shells.GetAt(0);
    } else if (m_shells.GetIndex(m_singleShellName) >= 0) {
        shells << m_singleShellName;
    } else {
        ok = false;
    }
    return shells;
}

// Finds the shell's trim set in the given project, not in the base, so the limit passes change
// only their copy. Null when the project, its analytical data or its trim database is missing.
CZoTrimMapSet* CTrimOpt::TrimSet(CHSEAProject* project, const QString& shell) const
{
    CASEAModelData* data = project ? project->GetASEAData(false) : nullptr;
    CZoTrimDatabase* trims = data ? data->GetTrimDatabase() : nullptr;
    return trims ? trims->GetTrimSet(Plain(shell)) : nullptr;
}

// Two targets can lead to the same map, so duplicates are dropped. Otherwise CreateILInfModel
// would add two fibre layers to each trim of that map.
std::vector<CZoTrimMap*> CTrimOpt::TargetMaps(CZoTrimMapSet* set) const
{
    std::vector<CZoTrimMap*> maps;
    for (int t = 0; set && t < m_targets.GetCount(); ++t) {
        CZoTrimMap* map = set->GetTrimMap(set->GetFace(Plain(m_targets.GetAt(t))));
        if (map && std::find(maps.begin(), maps.end(), map) == maps.end())
            maps.push_back(map);
    }
    return maps;
}

// Counts only the maps that face a target. The const_cast is there because TargetMaps takes a
// mutable set; the maps are only read here.
double CTrimOpt::GetShellTrimMass(const QString& shell, bool withoutDR) const
{
    const CZoTrimMapSet* set = m_baseTrims ? m_baseTrims->GetTrimSet(Plain(shell)) : nullptr;
    if (!set)
        return 0.0;
    double mass = 0.0;
    for (CZoTrimMap* map : TargetMaps(const_cast<CZoTrimMapSet*>(set)))
        mass += TrimMapMass(*map, withoutDR) * set->GetArea();
    return mass;
}

// --- what a cancelled run puts back ---------------------------------------------------------------------

void CTrimOpt::KeepBefore(CHSEAResultData* result)
{
    if (!m_before)
        return;
    // Older plain functions become ones with marks first, as showing them does: from here on the
    // run changes the functions in place.
    GetIL0Func(result);
    GetILInfFunc(result);
    Before::Kept kept;
    // Taken after the conversion above, so the converted functions count as children that were
    // already there and PutBack does not delete them.
    kept.result = result;
    for (const CMElement* child : result->GetChildren())
        kept.children.insert(child->GetLifeId());
    for (CZoUnfixVecFunc* func : {static_cast<CZoUnfixVecFunc*>(GetIL0Func(result)),
                                  static_cast<CZoUnfixVecFunc*>(GetILInfFunc(result)), GetMassFunc(result)}) {
        if (!func)
            continue;
        auto values = std::make_unique<CZoUnfixVecFunc>();
        *values = *func;
        kept.values.emplace_back(func, std::move(values));
    }
    m_before->kept.push_back(std::move(kept));
}

// Undoes the run in steps: limit models go first, then kept results get their old values and lose
// new children, then results made by the run are deleted and the work cache is restored. Does
// nothing without a Before.
void CTrimOpt::PutBack()
{
    if (!m_before)
        return;
    // RemoveLimitModel takes the model out of m_limitModels, which is what ends this loop.
    while (!m_limitModels.empty())
        RemoveLimitModel(m_limitModels.back());
    for (Before::Kept& kept : m_before->kept) {
        for (auto& [func, values] : kept.values)
            *func = *values;
        // Collected first and deleted afterwards, because deleting a child changes the list being
        // walked.
        std::vector<CMElement*> added;
        for (CMElement* child : kept.result->GetChildren())
            if (!kept.children.count(child->GetLifeId()))
                added.push_back(child);
        for (CMElement* child : added) {
            // Listeners are told while the child still exists.
            RevoContext().NotifyElementRemoving(0, child);
            kept.result->DeleteChild(child);
        }
    }
    for (CHSEAResultData* result : m_before->made) {
        RevoContext().NotifyElementRemoving(0, result);
        m_base->DeleteChild(result);
    }
    if (m_before->solved)
        m_before->solved->RestoreWorkFolder(std::move(m_before->cache));
    // Some of these pointers may refer to results deleted just above.
    m_results.clear();
    // Comes last so that the steps above cannot leave the document marked differently from before
    // the run.
    RevoContext().RestoreDocumentModified(m_before->modified);
}

// --- result data and their functions ----------------------------------------------------------------

CHSEAResultData* CTrimOpt::FindResultData(const CMElement* input) const
{
    // The result is tied to its input by name alone, so FindResultData and PrepareResultData must
    // format the name in the same way.
    const QString name = RevoContext().FormatString(RevoStr::HybridResultName, {input->GetName()});
    return FindNamed<CHSEAResultData>(m_base, name);
}

// Finds the function by its formatted name, converts a plain one, or creates it when asked. A
// created function covers the shells collected for this run; ShellColumn adds others later.
CTrimOptFunc* CTrimOpt::SplFunc(CHSEAResultData* result, int nameId, bool create)
{
    if (!result)
        return nullptr;
    const QString name = ModifyFormat(nameId, {Plain(GetTargetCavity())});
    CMElement* found = result->FindOneChild(name);
    if (auto* f = DynamicDowncast<CTrimOptFunc>(found))
        return f;
    if (auto* plain = DynamicDowncast<CZoVecFunc>(found)) {
        // An older plain vector function of that name becomes one with marks.
        auto* f = new CTrimOptFunc(name, plain->GetSubsystemTable(), plain->GetDataCount(), nullptr, plain->GetID());
        for (int b = 0; b < plain->GetDataCount(); ++b) {
            f->DataIndex(b) = plain->DataIndex(b);
            for (int s = 0; s < plain->GetSubsystemCount(); ++s)
                f->DataValue(b, s) = plain->DataValue(b, s);
        }
        // The old function goes before the new one is added, so two children of the same name
        // never stand under the result. That is also why the new one was built without a parent.
        result->DeleteChild(plain, true);
        result->AddChild(f);
        return f;
    }
    if (!create)
        return nullptr;
    // The IL=0 function takes the bands of the base analytical data, the other one those of the
    // result. Their lengths can differ, so the copying loops check both ends.
    const bool il0 = nameId == ModifyStr::IL0SplName;
    const int points = il0 ? m_bands->GetFreqCount() : result->GetFreqCount();
    // The result is passed as parent, so no AddChild follows.
    auto* f = new CTrimOptFunc(name, m_shells, points, result, ElementType::CavitySpl);
    for (int b = 0; b < points; ++b)
        f->DataIndex(b) = il0 ? m_bands->GetFreq(b) : result->GetFreq(b);
    return f;
}

// Does not create the function, but can still replace an older plain one; a pointer to the old one
// taken earlier is then no longer valid.
CTrimOptFunc* CTrimOpt::GetIL0Func(CHSEAResultData* result)
{
    return SplFunc(result, ModifyStr::IL0SplName, false);
}

CTrimOptFunc* CTrimOpt::GetILInfFunc(CHSEAResultData* result)
{
    return SplFunc(result, ModifyStr::ILInfSplName, false);
}

CZoUnfixVecFunc* CTrimOpt::GetMassFunc(CHSEAResultData* result)
{
    if (!result)
        return nullptr;
    const QString name = ModifyFormat(ModifyStr::AddedMassName, {Plain(GetTargetCavity())});
    return DynamicDowncast<CZoUnfixVecFunc>(result->FindOneChild(name));
}

// Returns the shell's column and adds it if missing, filled in every band. SPL functions are
// filled with kNoData, but the mass function with 0.0, because IsShellDone reads a zero mass as
// not yet computed.
int CTrimOpt::ShellColumn(CZoUnfixVecFunc* func, const QString& shell, double fill)
{
    // Functions keep the shells of the run that made them: a shell of a later run is added.
    int column = func->GetIndex(shell);
    if (column >= 0)
        return column;
    CZoSubsystemTable table = func->GetSubsystemTable();
    table.Add(shell);
    func->SetSubsystemTable(table);
    // The index is asked for again after the table has been replaced, since the new column exists
    // only from then on.
    column = func->GetIndex(shell);
    for (int b = 0; b < func->GetDataCount(); ++b)
        func->DataValue(b, column) = fill;
    return column;
}

// Gives every input a result, found or newly solved, with both SPL functions and the mass
// function. Existing results are recorded by KeepBefore before anything is added to them, new ones
// in Before::made.
bool CTrimOpt::PrepareResultData()
{
    m_results.clear();
    CHSEAModelData* hybrid = m_base->GetHSEAData();
    for (CMElement* input : m_inputs) {
        CHSEAResultData* result = FindResultData(input);
        if (result)
            KeepBefore(result);
        if (!result) {
            if (!hybrid)
                return Fail(QStringLiteral("the base model project has no hybrid data"));
            const QString name = RevoContext().FormatString(RevoStr::HybridResultName, {input->GetName()});
            // Marked only once, ahead of the first solve. A second mark would record a cache that
            // the run itself had already changed.
            if (m_before && !m_before->solved) {
                m_before->solved = hybrid;
                m_before->cache = hybrid->MarkWorkFolder();
            }
            COctaveManagerEx bands(hybrid->GetOctaveManager());
            // The unique_ptr stays the owner until the solve succeeds. On failure the project only
            // detaches the result, which is why DeleteChild gets false there, and the unique_ptr
            // frees it.
            auto made = std::make_unique<CHSEAResultData>(hybrid, name, nullptr, &bands);
            m_base->AddChild(made.get());
            const bool ok = made->SetInputPower(DynamicDowncast<CZoData>(input), 0)
                && made->Update(hybrid, 1, 0, 0) != 0;
            if (!ok) {
                // A load case that cannot be solved leaves nothing behind.
                m_base->DeleteChild(made.get(), false);
                return Fail(QStringLiteral("the load case \"%1\" could not be solved").arg(input->GetName()));
            }
            // From here the project is the owner; the run keeps a plain pointer.
            result = made.release();
            if (m_before)
                m_before->made.push_back(result);
            RevoContext().NotifyElementAdded(0, result);
        }
        // Tested before the functions are created, so a result without an SPL at the target gets
        // none of them.
        if (!result->GetSPLData(GetTargetCavity(), 1))
            return Fail(QStringLiteral("the load case \"%1\" gives no SPL at \"%2\"").arg(input->GetName(),
                                                                                            GetTargetCavity()));
        m_results.push_back(result);
        SplFunc(result, ModifyStr::IL0SplName, true);
        SplFunc(result, ModifyStr::ILInfSplName, true);
        // An existing mass function keeps its values, so shells finished by an earlier run can be
        // skipped.
        if (!GetMassFunc(result)) {
            auto* mass = new CZoUnfixVecFunc(ModifyFormat(ModifyStr::AddedMassName, {Plain(GetTargetCavity())}),
                                             m_shells, result->GetFreqCount(), result, ElementType::TrimOptAddedMass);
            for (int b = 0; b < result->GetFreqCount(); ++b)
                mass->DataIndex(b) = result->GetFreq(b);
        }
    }
    return true;
}

// A shell is done when, in every followed result, its mass is non-zero in each selected band. With
// bands 2 and 3 selected and masses 1.5 and 0, it is not done. A missing function or column also
// means not done.
bool CTrimOpt::IsShellDone(const QString& shell)
{
    for (CHSEAResultData* result : m_results) {
        const CZoUnfixVecFunc* mass = GetMassFunc(result);
        const int column = mass ? mass->GetIndex(shell) : -1;
        if (column < 0)
            return false;
        for (size_t b = 0; b < m_bandFlags.size() && int(b) < mass->GetDataCount(); ++b)
            if (m_bandFlags[b] && mass->DataValue(int(b), column) == 0.0)
                return false;
    }
    return true;
}

// Fills m_shells and m_results itself, because IsShellDone works on them and no run need have come
// before. The first input without a result settles the answer as false.
bool CTrimOpt::AreAllShellsDone()
{
    if (!m_base || !m_baseAnalytical)
        return false;
    LoadSettings();
    // A single-shell run computes its shell again even if it has values, so it never counts as
    // done.
    if (m_singleShell)
        return false;
    CollectShells();
    m_results.clear();
    for (CMElement* input : m_inputs) {
        CHSEAResultData* result = FindResultData(input);
        if (!result)
            return false;
        m_results.push_back(result);
    }
    for (int i = 0; i < m_shells.GetCount(); ++i)
        if (!IsShellDone(m_shells.GetAt(i)))
            return false;
    return true;
}

// --- work results -------------------------------------------------------------------------------------

struct CTrimOpt::WorkResult {
    // Not owned, but it must outlive this object: the destructor asks the model to delete the
    // result.
    CHSEAProject* model = nullptr;
    CHSEAResultData* result = nullptr;
    ~WorkResult()
    {
        if (model && result)
            model->DeleteChild(result, true);
    }
};

// Makes a nameless result in the limit model with the bands and input power of the followed
// result, so both are driven by the same load. Null when something needed is missing; the
// unique_ptr then removes a result already made.
std::unique_ptr<CTrimOpt::WorkResult> CTrimOpt::MakeWorkResult(CHSEAProject* model, CHSEAResultData* followed) const
{
    CHSEAModelData* hybrid = model ? model->GetHSEAData() : nullptr;
    if (!hybrid || !followed)
        return nullptr;
    COctaveManagerEx bands(followed->GetOctaveManager());
    auto work = std::make_unique<WorkResult>();
    work->model = model;
    work->result = new CHSEAResultData(hybrid, QString(), model, &bands);
    const CZoVecFunc* from = followed->GetInputPowerData();
    CZoVecFunc* to = work->result->GetInputPowerData();
    if (!from || !to)
        return nullptr;
    for (int s = 0; s < to->GetSubsystemCount(); ++s) {
        // Columns are matched by subsystem name, not position, because the copy's table need not
        // have the order of the followed one. Subsystems unknown to the followed result keep their
        // initial power.
        const int c = from->GetIndex(to->GetSubsystem(s));
        for (int b = 0; c >= 0 && b < to->GetDataCount() && b < from->GetDataCount(); ++b)
            to->DataValue(b, s) = from->DataValue(b, c);
    }
    return work;
}

// Bands beyond the end of the flags are switched off. Returns false when the update reports 0.
bool CTrimOpt::SolveWork(CHSEAResultData* work, CHSEAProject* model, const std::vector<int>& flags) const
{
    for (int b = 0; b < int(work->GetBandFlags().size()); ++b)
        work->SetBandFlag(b, b < int(flags.size()) ? flags[size_t(b)] : 0);
    return work->Update(model->GetHSEAData(), 0, 0, -1) != 0;
}

// Leaves the list before the project is removed, so a later PutBack does not try to remove it
// again.
void CTrimOpt::RemoveLimitModel(CHSEAProject* model)
{
    m_limitModels.erase(std::remove(m_limitModels.begin(), m_limitModels.end(), model), m_limitModels.end());
    if (model && m_document)
        m_document->RemoveModelProject(model);
}

// --- IL=0 ---------------------------------------------------------------------------------------------

CHSEAProject* CTrimOpt::CreateIL0Model(const QString& shell, const QString& cavity)
{
    if (!m_base || !m_baseAnalytical || !m_document)
        return nullptr;
    // Lets a caller that has set no targets name the cavity directly; the name then stays as the
    // first target.
    if (m_targets.GetCount() == 0)
        m_targets.Add(cavity);
    CRevoWaitCursor wait(UI());
    CHSEAProject* copy = m_document->CopyModelProject(0, ModifyFormat(ModifyStr::IL0ModelName, {Plain(shell)}));
    if (!copy)
        return nullptr;
    // Recorded at once, so that a cancel at a later point finds the copy and removes it.
    m_limitModels.push_back(copy);
    CZoTrimMapSet* set = TrimSet(copy, shell);
    const std::vector<CZoTrimMap*> maps = TargetMaps(set);
    // Stays false when no trim map faces a target. The copy would then equal the base, so it is
    // removed and null is returned.
    bool any = false;
    for (CZoTrimMap* map : maps) {
        any = true;
        for (int i = 0; i < map->GetTrimCount(); ++i) {
            CZoTrim* t = map->GetTrim(i);
            if (!t->GetIL())
                continue;
            // The trim keeps its mass and absorption and insulates nothing.
            t->GetIL()->SetAllValues(0.0);
            t->SetILFromLayers(false);
            t->SetKind(0);
        }
        map->SetModifiedFlag(1);
    }
    CASEAModelData* data = copy->GetASEAData(false);
    bool ok = any && data;
    if (ok) {
        for (int b = 0; b < int(m_bandFlags.size()); ++b)
            data->SetBandFlag(b, m_bandFlags[size_t(b)]);
        // The trim properties are computed first because the hybrid model is built on them; if
        // they fail, the build is not tried.
        ok = data->CalcTrimProperties() && m_document->BuildHybridModel(copy);
    }
    if (!ok) {
        RemoveLimitModel(copy);
        return nullptr;
    }
    return copy;
}

bool CTrimOpt::CalcIL0ForShell(const QString& shell)
{
    CHSEAProject* model = CreateIL0Model(shell, GetTargetCavity());
    if (!model)
        return Fail(QStringLiteral("the IL=0 model of \"%1\" could not be made").arg(shell));
    for (CHSEAResultData* result : m_results) {
        if (!m_singleShell && IsShellDone(shell))
            continue;
        // In a single-shell run the model is left in place here, and PutBack removes it through
        // m_limitModels.
        if (WasCancelled()) {
            if (!m_singleShell)
                RemoveLimitModel(model);
            return Fail(CancelledText());
        }
        std::unique_ptr<WorkResult> work = MakeWorkResult(model, result);
        const CDBFunc* spl = work && SolveWork(work->result, model, m_bandFlags)
            ? work->result->GetSPLData(GetTargetCavity(), 1)
            : nullptr;
        CTrimOptFunc* f = SplFunc(result, ModifyStr::IL0SplName, true);
        if (!spl || !f) {
            work.reset(); // before the model it stands in goes
            if (!m_singleShell)
                RemoveLimitModel(model);
            return Fail(QStringLiteral("the IL=0 model of \"%1\" could not be solved").arg(shell));
        }
        // Only this shell's column is written, so values of other shells from earlier runs stay.
        const int column = ShellColumn(f, shell, DBFuncTable::kNoData);
        for (int b = 0; b < f->GetDataCount() && b < spl->GetDataCount(); ++b)
            f->DataValue(b, column) = spl->DataValue(b);
    }
    // A single-shell run that succeeds leaves its model in the document.
    if (!m_singleShell)
        RemoveLimitModel(model);
    return true;
}

bool CTrimOpt::CalcAllIL0()
{
    bool ok = true;
    const QStringList shells = ShellsToWork(ok);
    if (!ok)
        return Fail(QStringLiteral("\"%1\" is not a shell with trims towards the targets").arg(m_singleShellName));
    {
        std::lock_guard<std::mutex> lock(m_progressMutex);
        // Each shell counts twice, once for this pass and once for the IL=inf pass: 5 shells give
        // a total of 10.
        m_progress = Progress{0, 2 * int(shells.size()), QString()};
    }
    for (const QString& shell : shells) {
        if (WasCancelled())
            return Fail(CancelledText());
        BeginLimitModel(ModifyFormat(ModifyStr::IL0ModelName, {Plain(shell)}));
        if (!m_singleShell && IsShellDone(shell))
            continue;
        // Written as a negated comparison so that a NaN mass is skipped as well. DR layers are
        // left out here but counted in the IL=inf pass, so a shell with nothing but DR layers is
        // worked only there.
        if (!(GetShellTrimMass(shell, true) > 0.0))
            continue;
        if (!CalcIL0ForShell(shell))
            return false;
    }
    return true;
}

// --- IL=inf -------------------------------------------------------------------------------------------

CHSEAProject* CTrimOpt::CreateILInfModel(const QString& shell)
{
    CRevoWaitCursor wait(UI());
    CHSEAProject* copy = m_document->CopyModelProject(0, QStringLiteral("IL=inf [%1]").arg(Plain(shell)));
    if (!copy)
        return nullptr;
    m_limitModels.push_back(copy);
    CZoTrimMapSet* set = TrimSet(copy, shell);
    CASEAModelData* data = copy->GetASEAData(false);
    const CModelData* geometry = data ? data->GetModelData(false) : nullptr;
    CHSEAModelData* baseHybrid = m_base->GetHSEAData();
    if (!set || !geometry || !baseHybrid) {
        RemoveLimitModel(copy);
        return nullptr;
    }
    // A template: each trim gets its own copy. The layer is appended last, which IterateThickness
    // relies on when it sets the thickness.
    CZoTrimLayer fibre(CZoTrimLayer::fibre);
    fibre.m_dDensity = kFibreDensity;
    fibre.m_dFlowRes = kFibreFlowResistivity;
    CZoTrimLayer::SetNewLayerProperties(fibre);
    const std::vector<CZoTrimMap*> maps = TargetMaps(set);
    for (CZoTrimMap* map : maps) {
        for (int i = 0; i < map->GetTrimCount(); ++i)
            map->GetTrim(i)->AddLayer(new CZoTrimLayer(fibre));
        const double total = map->GetTotalTrimArea();
        // The uncovered part of the shell gets a trim of its own with just the fibre. Trims
        // covering 0.7 of the area leave one of 0.3, so the fibre then covers the whole face.
        if (total < 1.0) {
            auto* t = new CZoTrim;
            t->SetBasePlateProps(*geometry, Plain(shell));
            t->AddLayer(new CZoTrimLayer(fibre));
            t->SetAppliedArea(1.0 - total);
            map->AddTrim(t);
        }
        map->SetModifiedFlag(1);
    }
    for (CZoTrimMap* map : maps) {
        // Picks the map on the other side of the shell. If its trim count differs and it does not
        // cover the shell, its bare part gets a trim without fibre, to match the area added on
        // this side.
        CZoTrimMap* other = set->GetTrimMap(set->GetTrimMap(0) == map ? 1 : 0);
        if (!other || other->GetTrimCount() == map->GetTrimCount())
            continue;
        const double total = other->GetTotalTrimArea();
        if (total < 1.0) {
            auto* t = new CZoTrim;
            t->SetBasePlateProps(*geometry, Plain(shell));
            t->SetAppliedArea(1.0 - total);
            other->AddTrim(t);
            other->SetModifiedFlag(1);
        }
    }
    // The hybrid data start from those of the base instead of a full build, which CheckConvergence
    // does later for converged bands only. The copy is passed as parent, and IterateThickness
    // reads them through it.
    auto* hybrid = new CHSEAModelData(baseHybrid, copy);
    hybrid->CreateConnectionInfo(copy->GetSubsystemTable());
    return copy;
}

// Compares the SPL of this step with that of the step before, which the shell's IL=inf column
// holds. A band that changes too little is switched off in converging and solved once more with a
// full build; the others store the new SPL for the next step. Returns false only on failure, not
// when nothing has converged.
bool CTrimOpt::CheckConvergence(const QString& shell, CHSEAResultData* result, CHSEAResultData* work,
                                CHSEAProject* model, std::vector<int>& converging, double thickness)
{
    (void)thickness;
    const std::unique_ptr<CDBFunc> current(work->GetSPLData(GetTargetCavity(), 0)); // recomputed, ours
    CTrimOptFunc* inf = SplFunc(result, ModifyStr::ILInfSplName, true);
    if (!current || !inf)
        return Fail(QStringLiteral("no SPL at \"%1\" for \"%2\"").arg(GetTargetCavity(), shell));
    const int column = ShellColumn(inf, shell, DBFuncTable::kNoData);
    std::vector<int> converged(m_bandFlags.size(), 0);
    bool any = false;
    QString line;
    for (size_t b = 0; b < m_bandFlags.size(); ++b) {
        if (!m_bandFlags[b])
            continue;
        // Converged in an earlier step: the placeholder keeps the log columns aligned with the
        // header.
        if (!converging[b]) {
            line += QStringLiteral("\t---");
            continue;
        }
        const int band = int(b);
        if (band >= inf->GetDataCount() || band >= current->GetDataCount())
            continue;
        const double d = std::abs(inf->DataValue(band, column) - current->DataValue(band));
        // The tolerance is per mm of thickness. With a step of 10 and a tolerance of 0.0001, a
        // band converges when its SPL changes by less than 0.001.
        if (d / m_step < m_tolerance) {
            converging[b] = 0;
            converged[b] = 1;
            any = true;
        } else {
            inf->DataValue(band, column) = current->DataValue(band);
        }
        line += QStringLiteral("\t") + Number(d);
    }
    Log(line + QLatin1Char('\n'));
    if (!any)
        return true;
    // The bands that have just converged get the full hybrid build of their thickness.
    CASEAModelData* data = model->GetASEAData(false);
    for (size_t b = 0; b < converged.size(); ++b)
        data->SetBandFlag(int(b), converged[b]);
    if (!m_document->BuildHybridModel(model) || !SolveWork(work, model, converged))
        return Fail(QStringLiteral("the converged bands of \"%1\" could not be solved").arg(shell));
    const std::unique_ptr<CDBFunc> final(work->GetSPLData(GetTargetCavity(), 0));
    if (!final)
        return Fail(QStringLiteral("no SPL at \"%1\" for \"%2\"").arg(GetTargetCavity(), shell));
    // Replaces the value of the previous step by that of the full build, for the bands that
    // converged just now.
    for (size_t b = 0; b < converged.size(); ++b)
        if (converged[b] && int(b) < final->GetDataCount() && int(b) < inf->GetDataCount())
            inf->DataValue(int(b), column) = final->DataValue(int(b));
    return true;
}

// Thickens the fibre by m_step per round until all selected bands have converged or the limit is
// reached. With the defaults it tries 10, 20, and so on up to 200 mm. The caller must have put the
// SPL without fibre in the IL=inf column, since the first round is compared with it.
bool CTrimOpt::IterateThickness(const QString& shell, CHSEAResultData* result, CHSEAProject* model)
{
    std::unique_ptr<WorkResult> work = MakeWorkResult(model, result);
    if (!work)
        return Fail(QStringLiteral("no work result for \"%1\"").arg(shell));
    QString header = QStringLiteral("\n%1 (\u0394SPL\uFF09\nT(mm)").arg(shell);
    for (size_t b = 0; b < m_bandFlags.size(); ++b)
        if (m_bandFlags[b])
            header += QStringLiteral("\t%1Hz").arg(Number(m_bands->GetFreq(int(b))));
    Log(header + QLatin1Char('\n'));

    CZoTrimMapSet* set = TrimSet(model, shell);
    CASEAModelData* data = model->GetASEAData(false);
    CHSEAModelData* hybrid = model->GetHSEAData();
    CZoUnfixVecFunc* mass = GetMassFunc(result);
    if (!set || !data || !hybrid || !mass)
        return Fail(QStringLiteral("the IL=inf model of \"%1\" is incomplete").arg(shell));
    const int massColumn = ShellColumn(mass, shell, 0.0);
    const std::vector<CZoTrimMap*> maps = TargetMaps(set);
    // A working copy: bands are switched off here as they converge, while m_bandFlags keeps the
    // user's choice for the next result and shell.
    std::vector<int> converging = m_bandFlags;
    double thickness = 0.0;
    int n = 0;
    for (; n < m_iterationLimit; ++n) {
        if (std::none_of(converging.begin(), converging.end(), [](int f) { return f != 0; }))
            break;
        if (WasCancelled()) {
            Log(QStringLiteral("\n"));
            return Fail(CancelledText());
        }
        thickness += m_step;
        for (CZoTrimMap* map : maps) {
            for (int i = 0; i < map->GetTrimCount(); ++i) {
                CZoTrim* t = map->GetTrim(i);
                // The last layer is the fibre added by CreateILInfModel. Its thickness is set, not
                // increased, so the next result starts again at the first step on the same model.
                // The factor turns mm into m.
                if (t->GetLayerCount() > 0)
                    t->GetLayer(t->GetLayerCount() - 1)->m_dThickness = thickness * 0.001;
            }
            map->SetModifiedFlag(1);
        }
        // Starts a log row that CheckConvergence completes with the band differences. The failure
        // paths in between write a line end first, so the reason stands on a row of its own.
        Log(Number(thickness));
        // Set again in each round, because CheckConvergence leaves the flags of the analytical
        // data on the bands that had just converged.
        for (size_t b = 0; b < converging.size(); ++b)
            data->SetBandFlag(int(b), converging[b]);
        // A step whose trims cannot be computed ends the search: its SPLs would be stale.
        if (!data->CalcTrimProperties()) {
            Log(QStringLiteral("\n"));
            return Fail(QStringLiteral("the trims of \"%1\" could not be computed at %2 mm").arg(shell, Number(thickness)));
        }
        for (size_t b = 0; b < converging.size(); ++b)
            hybrid->SetBandFlag(int(b), converging[b]);
        if (!hybrid->UpdateFromBaseHybrid(m_baseAnalytical, m_base->GetHSEAData()) || !SolveWork(work->result, model, converging)) {
            Log(QStringLiteral("\n"));
            return Fail(QStringLiteral("the IL=inf model of \"%1\" could not be solved at %2 mm").arg(shell, Number(thickness)));
        }
        // The fibre lies on each face that looks at a target. A shell of 2 m^2 at 30 mm gives 2 *
        // 30 * 0.05 = 3 kg for one such target and 6 kg for two.
        double added = 0.0;
        for (int t = 0; t < m_targets.GetCount(); ++t)
            if (set->GetFace(Plain(m_targets.GetAt(t))) >= 0)
                added += set->GetArea() * thickness * kFibreMassPerMm;
        // Runs before the convergence check, so a band also gets the mass of the round in which it
        // converges and keeps it from then on. A band converging at 30 mm keeps the 30 mm mass
        // while others go on to 50.
        for (size_t b = 0; b < converging.size() && int(b) < mass->GetDataCount(); ++b)
            if (converging[b])
                mass->DataValue(int(b), massColumn) = added;
        if (!CheckConvergence(shell, result, work->result, model, converging, thickness))
            return false;
    }
    // Reaching the limit is logged but is no failure: the values of the last step stay, and their
    // non-zero mass makes the shell count as done.
    if (n >= m_iterationLimit && std::any_of(converging.begin(), converging.end(), [](int f) { return f != 0; }))
        Log(QStringLiteral("IL=inf calc. not converged (itn > %1)\n").arg(m_iterationLimit));
    return true;
}

// One model serves all followed results in turn. Each starts from its own base SPL and zero mass,
// and gets its old columns back if its search fails.
bool CTrimOpt::CalcILInfForShell(const QString& shell)
{
    CHSEAProject* model = CreateILInfModel(shell);
    if (!model)
        return Fail(QStringLiteral("the IL=inf model of \"%1\" could not be made").arg(shell));
    for (CHSEAResultData* result : m_results) {
        CTrimOptFunc* inf = SplFunc(result, ModifyStr::ILInfSplName, true);
        CZoUnfixVecFunc* mass = GetMassFunc(result);
        const std::unique_ptr<CDBFunc> spl(result->GetSPLData(GetTargetCavity(), 0)); // recomputed, ours
        if (!inf || !mass || !spl) {
            RemoveLimitModel(model);
            return Fail(QStringLiteral("no SPL at \"%1\"").arg(GetTargetCavity()));
        }
        // The shell's columns as they were, to be put back when the search fails.
        const int ic = ShellColumn(inf, shell, DBFuncTable::kNoData);
        const int mc = ShellColumn(mass, shell, 0.0);
        std::vector<double> infBefore, massBefore;
        for (int b = 0; b < inf->GetDataCount(); ++b)
            infBefore.push_back(inf->DataValue(b, ic));
        for (int b = 0; b < mass->GetDataCount(); ++b)
            massBefore.push_back(mass->DataValue(b, mc));
        // The SPL of the base model stands for zero thickness, so the first round measures what
        // the first step of fibre changes.
        for (int b = 0; b < inf->GetDataCount() && b < spl->GetDataCount(); ++b)
            inf->DataValue(b, ic) = spl->DataValue(b);
        for (int b = 0; b < mass->GetDataCount(); ++b)
            mass->DataValue(b, mc) = 0.0;
        // Only the columns of the result that failed are restored; results finished earlier in
        // this loop keep their new values unless a cancel puts everything back.
        if (!IterateThickness(shell, result, model)) {
            for (int b = 0; b < inf->GetDataCount(); ++b)
                inf->DataValue(b, ic) = infBefore[size_t(b)];
            for (int b = 0; b < mass->GetDataCount(); ++b)
                mass->DataValue(b, mc) = massBefore[size_t(b)];
            RemoveLimitModel(model);
            return false;
        }
    }
    // On failure the model was removed in either mode; after success a single-shell run keeps it.
    if (!m_singleShell)
        RemoveLimitModel(model);
    return true;
}

// Needs the log file before any shell is worked, so an unsaved document or an unwritable folder
// fails at once. After that, every way out of the loop passes the close at the end.
bool CTrimOpt::CalcAllILInf()
{
    const QString path = GetLogPath();
    if (path.isEmpty())
        return Fail(QStringLiteral("the document has no folder for TrimOpt.log: save it first"));
    m_log.setFileName(path);
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = QStringLiteral("%1: %2").arg(path, m_log.errorString());
        UI().ShowMessage(why, IRevoUserInteraction::kIconError);
        return Fail(why);
    }
    bool ok = true;
    const QStringList shells = ShellsToWork(ok);
    if (!ok)
        ok = Fail(QStringLiteral("\"%1\" is not a shell with trims towards the targets").arg(m_singleShellName));
    for (const QString& shell : shells) {
        if (!ok)
            break;
        if (WasCancelled()) {
            ok = Fail(CancelledText());
            break;
        }
        BeginLimitModel(QStringLiteral("IL=inf [%1]").arg(Plain(shell)));
        if (!m_singleShell && IsShellDone(shell))
            continue;
        if (!(GetShellTrimMass(shell, false) > 0.0))
            continue;
        ok = CalcILInfForShell(shell);
    }
    m_log.close();
    return ok;
}

// --- the run ------------------------------------------------------------------------------------------

bool CTrimOpt::EndRun(bool succeeded)
{
    // Run leaves m_before standing when it succeeds, so a late cancel can still be undone here.
    // After a cancelled run that had already failed, PutBack has been done and m_before is empty.
    if (succeeded && WasCancelled()) {
        // The user's cancel came while the run did its last steps: it is a cancel all the same.
        Fail(CancelledText());
        PutBack();
        succeeded = false;
    }
    m_before.reset();
    return succeeded;
}

// Checks the preconditions, then runs the three stages. The running mark lasts until it returns,
// while the undo data outlive a successful run and wait for EndRun.
bool CTrimOpt::Run()
{
    m_lastError.clear();
    if (!m_base || !m_baseAnalytical || !m_document)
        return Fail(QStringLiteral("there is no base model project"));
    // Must come before the Guard: a second Guard would clear the mark of the run in progress when
    // it is destroyed.
    if (IsRunning())
        return Fail(QStringLiteral("another trim optimisation is running"));
    if (m_targets.GetCount() == 0)
        return Fail(QStringLiteral("no target cavity"));
    Guard guard(this);
    LoadSettings();
    CollectShells();
    // Made before PrepareResultData, because KeepBefore records nothing without it.
    m_before = std::make_unique<Before>();
    m_before->modified = RevoContext().IsDocumentModified();
    // Forgets models left by an earlier single-shell run, so cancelling this run does not delete
    // them.
    m_limitModels.clear();
    // The order matters: both passes need m_results, and the IL=inf pass writes the masses by
    // which IsShellDone would make the IL=0 pass skip a shell.
    const bool ok = PrepareResultData() && CalcAllIL0() && CalcAllILInf();
    // Only a cancel undoes the run. After another failure, the shells finished so far keep their
    // values and can be skipped next time.
    if (!ok && WasCancelled()) {
        PutBack();
        m_before.reset();
    }
    if (!m_lastError.isEmpty() && !m_log.isOpen()) {
        // A failure before the IL=inf pass still leaves its reason in the log.
        const QString path = GetLogPath();
        if (!path.isEmpty()) {
            m_log.setFileName(path);
            if (m_log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                Log(QStringLiteral("Stopped: %1\n").arg(m_lastError));
                m_log.close();
            }
        }
    }
    return ok;
}
