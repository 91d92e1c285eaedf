/*
 * Keeps one SEA model's element tree together with its subsystem table, locks and history: it
 * finds data sets, imports and recalculates them, and stores or loads the whole. Lookups walk the
 * tree afresh on each call, and the geometry model, its subsystems and the trim database are
 * reached through the analytical data. When the model changes, UpdateSubsystemTables has to run so
 * that data sets carry a matching connection table. User data goes through ApplyUpdateLog, which
 * rebuilds connections before RecalcResults solves the dependent results. Saving to a file also
 * moves the history on, and loading branches on the stored schema number.
 */
#include "CHSEAProject.h"
#include "CHistoryClock.h"

#include "COutputResults.h"
#include "CASEAModelData.h"
#include "CCVPoint.h"
#include "CDBFunc.h"
#include "CHSEAGeneralData.h"
#include "CHSEAModelData.h"
#include "CHSEAResultData.h"
#include "CModelProtection.h"
#include "CProjectHistory.h"
#include "CSEAModelData.h"
#include "CUpdateLog.h"
#include "IRevoCalculators.h"
#include "IRevoProjectContext.h"
#include "IRevoUserInteraction.h"
#include "RevoStringIds.h"

#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystem.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimDatabase.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

IMPLEMENT_SERIAL(CHSEAProject, CMElement)

namespace {

// Schemas at which parts of the stored form were added.
constexpr uint16_t kSchemaPointSets = 7;
constexpr uint16_t kSchemaCalcVersion = 8;
constexpr uint16_t kSchemaLeakClfsCurrent = 9;
constexpr uint16_t kSchemaStampedHistory = 10;
constexpr uint16_t kSchemaHistoryPath = 11;
// Compared with ==, not >=: only files of exactly schema 12 carry this word, and loading must
// consume it to reach the history stored behind it.
constexpr uint16_t kSchemaDroppedWord = 12;
// Also an exact match: schema 13 alone stores a single lock object where schema 14 stores two.
constexpr uint16_t kSchemaOneLock = 13;
// Equal to kSchema in the header. A further change of the stored form needs a new constant here
// and kSchema raised with it.
constexpr uint16_t kSchemaTwoLocks = 14;

constexpr int kResultType = ElementType::ResultData;
/// Element type of a model project's analytical data.
constexpr int kAnalyticalDataType = 1;

/// The first data set of `type` below `place` in the order Find lists them (each element before
/// its children) that `accept` takes. The search stops there: many elements share the analytical
/// type, and listing them all on every lookup cost more than the lookups' work.
template <class Accept>
CSEAModelData* FirstDataBelow(const CMElement& place, int type, const Accept& accept)
{
    // Only elements below `place` are tested, never `place` itself. With children A (holding A1)
    // and B the order is A, A1, B, so a match in A1 wins over one in B.
    for (CMElement* child : place.GetChildren()) {
        if (child->GetID() == type)
            if (auto* data = DynamicDowncast<CSEAModelData>(child); data && accept(*data))
                return data;
        // Reached also for a child of the right type that `accept` refused, since its subtree may
        // still hold a match.
        if (CSEAModelData* found = FirstDataBelow(*child, type, accept))
            return found;
    }
    return nullptr;
}

} // namespace

CHSEAProject::CHSEAProject(const QString& name)
    : CMElement(name, nullptr, ElementType::ModelProject),
      m_panelProtection(std::make_unique<CPanelProtection>(this)),
      m_trimPartsProtection(std::make_unique<CTrimPartsProtection>(this))
{
    // Needs a working RevoContext(), as both the new history and its stamp take the application's
    // name from there.
    m_history = NewHistory();
    StampHistory(nullptr);
}

CHSEAProject::~CHSEAProject()
{
    // Children (data sets, results) go before the fields their destructors might look at.
    RemoveAll();
}

std::unique_ptr<CProjectHistory> CHSEAProject::NewHistory() const
{
    // Passes only the name and element type; version, path, dates and model name come from
    // StampHistory or UpdateHistoryOnSave.
    return std::make_unique<CProjectHistory>(RevoContext().GetApplicationName(), ElementType::ProjectHistory);
}

// --- copying and history ------------------------------------------------------------------------------

void CHSEAProject::CopyFrom(const CHSEAProject& other)
{
    // Copying onto itself would drop the project's own point sets below and hang its history under
    // itself as a further level.
    if (&other == this)
        return;
    RemoveAllCVPoints();
    m_calcVersion = other.m_calcVersion;
    if (other.m_history) {
        if (!m_history)
            m_history = NewHistory();
        // The duplicate serves twice: its values are assigned to this project's history, then it
        // becomes a child of that history, so the state taken over stays visible as an earlier
        // level. When `other` has no history, this project's own is left as it is.
        auto* copy = DynamicDowncast<CProjectHistory>(other.m_history->Duplicate(nullptr));
        if (copy) {
            m_history->Assign(*copy);
            m_history->AddChild(copy);
        }
        // Set after Assign, so that the history names this project and not the one it was copied
        // from.
        m_history->SetRevoModelName(GetName());
    }
    // Copied into the existing lock objects, so pointers handed out by GetPanelProtection and
    // GetTrimPartsProtection stay valid here.
    m_panelProtection->Copy(*other.m_panelProtection);
    m_trimPartsProtection->Copy(*other.m_trimPartsProtection);
}

void CHSEAProject::ResetProjectHistory()
{
    m_history = NewHistory();
    StampHistory(nullptr);
}

void CHSEAProject::SetCopyIndex(int64_t index)
{
    if (!m_history)
        m_history = NewHistory();
    m_history->SetCopyIndex(index);
}

int64_t CHSEAProject::GetCopyIndex() const
{
    // -1 stands for "no history"; SetCopyIndex, in contrast, creates one when it is missing.
    return m_history ? m_history->GetCopyIndex() : -1;
}

namespace {

std::function<QDateTime()>& HistoryClock()
{
    // Held in a function so that it is constructed on first use, whatever the order in which
    // static objects of other files are initialised.
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime CHistoryClock::Now()
{
    // An empty function means the system clock, in UTC.
    return HistoryClock() ? HistoryClock()() : QDateTime::currentDateTimeUtc();
}

std::function<QDateTime()> CHistoryClock::Set(std::function<QDateTime()> clock)
{
    // Returns the clock that was set before, so a caller can put it back when done; passing an
    // empty function restores the system clock.
    return std::exchange(HistoryClock(), std::move(clock));
}

void CHSEAProject::StampHistory(const QString* path)
{
    if (!m_history)
        m_history = NewHistory();
    const IRevoProjectContext& context = RevoContext();
    m_history->SetName(context.GetApplicationName());
    m_history->SetID(ElementType::ProjectHistory);
    m_history->SetAppVersion(context.GetFileVersion());
    const QFileInfo info(path ? *path : QString());
    // A null or empty path, or one where no file exists, takes the other branch, which sets both
    // dates to now and leaves the history's path name untouched.
    if (path && !path->isEmpty() && info.exists()) {
        m_history->SetPathName(*path);
        // Not every file system keeps a birth time; the last status change stands in for it.
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.metadataChangeTime();
        m_history->SetCreationDate(created);
        m_history->SetModifiedDate(info.lastModified());
    } else {
        const QDateTime now = CHistoryClock::Now();
        m_history->SetCreationDate(now);
        m_history->SetModifiedDate(now);
    }
    m_history->SetRevoModelName(GetName());
}

void CHSEAProject::UpdateHistoryOnSave(const QString& path)
{
    const IRevoProjectContext& context = RevoContext();
    // Only the file name without folder and last suffix counts: "a/door.v2.x" and "b/door.v2.y"
    // both give "door.v2" and stay on the same level, while saving as "door.v3.x" starts a new
    // one. An empty document path gives an empty name, so a save to a named file then starts a new
    // level as well.
    const QString current = QFileInfo(context.GetDocumentPath()).completeBaseName();
    const QString target = QFileInfo(path).completeBaseName();
    const QDateTime now = CHistoryClock::Now();
    if (!m_history || current != target) {
        std::unique_ptr<CProjectHistory> fresh = NewHistory();
        fresh->SetAppVersion(context.GetFileVersion());
        fresh->SetPathName(path);
        fresh->SetCreationDate(now);
        fresh->SetModifiedDate(now);
        if (m_history) {
            // The copy index names the model project within its document, whatever the file.
            if (m_history->HasCopyIndex())
                fresh->SetCopyIndex(m_history->GetCopyIndex());
            // release() hands the old history over to become a child of the new one, so levels
            // nest with the latest outermost.
            fresh->AddChild(m_history.release());
        }
        m_history = std::move(fresh);
    } else {
        // Same file name: the level is updated in place and keeps its creation date.
        m_history->SetAppVersion(context.GetFileVersion());
        m_history->SetPathName(path);
        m_history->SetModifiedDate(now);
    }
    m_history->SetRevoModelName(GetName());
}

// --- fields ---------------------------------------------------------------------------------------------

int CHSEAProject::FillSubsystemTable()
{
    // Cleared before the model is looked up, so a project without a model ends with an empty table
    // and not with names of an earlier one.
    m_subsystems.Clear();
    const CModelSubsystemSet* set = GetSubsystemSet();
    if (!set)
        return 0;
    for (const CMElement* e : set->GetAllSubsystemsList())
        m_subsystems.Add(e->GetName());
    return m_subsystems.GetCount();
}

CCVPoint* CHSEAProject::GetCVPoint(int i) const
{
    // The sign is tested before the cast; a negative index turned into size_t would become a huge
    // number.
    return i >= 0 && size_t(i) < m_cvPoints.size() ? m_cvPoints[size_t(i)].get() : nullptr;
}

CCVPoint* CHSEAProject::FindCVPoint(const QString& cavity) const
{
    for (const auto& p : m_cvPoints)
        if (p->GetName() == cavity)
            return p.get();
    return nullptr;
}

CCVPoint* CHSEAProject::GetOrAddCVPoint(const QString& cavity)
{
    if (CCVPoint* p = FindCVPoint(cavity))
        return p;
    // The vector holds pointers, so a CCVPoint handed out earlier stays valid when the vector
    // grows. It ends with RemoveAllCVPoints, CopyFrom or a load that replaces the sets.
    m_cvPoints.push_back(std::make_unique<CCVPoint>(cavity));
    return m_cvPoints.back().get();
}

void CHSEAProject::RemoveAllCVPoints()
{
    m_cvPoints.clear();
}

// --- lookups --------------------------------------------------------------------------------------------

CSEAModelData* CHSEAProject::GetASEADataBase(bool warn) const
{
    if (CSEAModelData* data = FirstDataBelow(*this, kAnalyticalDataType,
                                             [](const CSEAModelData& d) { return d.AsASEAData() != nullptr; }))
        return data;
    if (warn)
        RevoContext().Message(RevoStr::MsgNoAnalyticalData);
    return nullptr;
}

CASEAModelData* CHSEAProject::GetASEAData(bool warn) const
{
    CSEAModelData* data = GetASEADataBase(warn);
    // The lookup accepts only elements whose AsASEAData is not null, so a found element always
    // converts.
    return data ? data->AsASEAData() : nullptr;
}

CSEAModelData* CHSEAProject::GetHSEADataBase() const
{
    return FirstDataBelow(*this, ElementType::HybridData,
                          [](const CSEAModelData& d) { return d.AsHSEAData() != nullptr; });
}

CHSEAModelData* CHSEAProject::GetHSEAData() const
{
    CSEAModelData* data = GetHSEADataBase();
    return data ? data->AsHSEAData() : nullptr;
}

CModelData* CHSEAProject::GetModelData(bool warn) const
{
    const CASEAModelData* data = GetASEAData(warn);
    // `warn` goes to both steps: if the analytical data is missing this lookup reports it,
    // otherwise the data set is asked to report a missing geometry model.
    return data ? data->GetModelData(warn) : nullptr;
}

CModelSubsystem* CHSEAProject::GetSubsystem(const QString& name, int flag1, int flag2) const
{
    const CModelData* model = GetModelData(false);
    return model ? model->GetSubsystem(name, flag1, flag2) : nullptr;
}

CModelSubsystemSet* CHSEAProject::GetSubsystemSet() const
{
    const CModelData* model = GetModelData(false);
    return model ? model->GetSubsystemSet() : nullptr;
}

int CHSEAProject::GetWaveType(QString& name, bool append) const
{
    return GetWaveType(GetSubsystemSet(), name, append);
}

int CHSEAProject::GetWaveType(const CModelSubsystemSet* set, QString& name, bool append)
{
    // An exact lookup: a name that already carries a mark must not get a second one.
    const CModelSubsystem* sub = set ? set->GetSubsystem(name) : nullptr;
    // Unknown names return before the append, so the caller's text is unchanged whenever the
    // result is -1.
    if (!sub)
        return -1;
    // Kinds below 5 are shells: "Roof" of kind 4 becomes "Roof-F", of kind 5 "Roof-".
    const int kind = sub->GetSubsystemType();
    if (append)
        name += kind < 5 ? QStringLiteral("-F") : QStringLiteral("-");
    return kind;
}

int CHSEAProject::GetWaveType(const QString& name) const
{
    // The other overload takes a reference it may append to; the copy lets a const name use it.
    QString copy = name;
    return GetWaveType(copy, false);
}

bool CHSEAProject::GetFreqInfo(int& domainType, double& startFreq, double& endFreq) const
{
    const CModelData* model = GetModelData(false);
    if (!model) {
        domainType = -1;
        startFreq = 0.0;
        endFreq = 0.0;
        return false;
    }
    domainType = model->GetFreqDomainType();
    startFreq = model->GetStartFreq();
    endFreq = model->GetEndFreq();
    return true;
}

CSEAModelData* CHSEAProject::FindModelDataBySerial(int serial, bool warn) const
{
    // Looks at direct children only, unlike the analytical and hybrid lookups, which search the
    // whole subtree.
    for (CMElement* child : GetChildren())
        if (auto* data = DynamicDowncast<CSEAModelData>(child); data && data->GetSerialNumber() == serial)
            return data;
    if (warn)
        RevoContext().Message(RevoStr::MsgNoDataSetOfSerial, {QString::number(serial)});
    return nullptr;
}

int CHSEAProject::FindResultDataOf(const CZoData* data, CMElementList& out) const
{
    // Emptied first, so a null `data` also leaves the caller with an empty list rather than old
    // entries.
    out.Clear();
    if (!data)
        return 0;
    CMElementList all;
    Find(RUNTIME_CLASS(CHSEAResultData), all, true);
    for (CMElement* e : all) {
        auto* result = static_cast<CHSEAResultData*>(e);
        // A result belongs to `data` through the serial number it stores, not through its place in
        // the tree. This is why serial numbers must not be given out twice.
        if (result->GetID() == kResultType && result->GetBaseSerialNumber() == data->GetSerialNumber())
            out.Add(result);
    }
    return out.GetSize();
}

CHSEAGeneralData* CHSEAProject::FindGeneralData(const QString& name) const
{
    for (CMElement* child : GetChildren())
        if (child->GetName() == name)
            if (auto* data = DynamicDowncast<CHSEAGeneralData>(child))
                return data;
    return nullptr;
}

CMElement* CHSEAProject::FindAdditionalClfData() const
{
    CMElementList list;
    Find(ElementType::UserClfData, list, true);
    for (CMElement* e : list)
        if (e->GetName().startsWith(QLatin1String(kAdditionalPrefix)))
            return e;
    return nullptr;
}

CZoLeak* CHSEAProject::FindLeak(const QString& text) const
{
    // For "Set<Leak>" the bracket is at 3 and the size is 9: the set name is the first 3
    // characters, the leak name the 4 (9 - 3 - 2) from position 4. The last character is dropped
    // unread. "S<" is too short and gives null; "S<>" passes with an empty leak name.
    const int open = text.indexOf(QLatin1Char('<'));
    if (open < 0 || text.size() < open + 2)
        return nullptr;
    const QString setName = text.left(open);
    const QString leakName = text.mid(open + 1, text.size() - open - 2);
    const CSEAModelData* data = GetASEADataBase(false);
    const CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr;
    const CZoTrimMapSet* set = db ? db->GetTrimSet(setName) : nullptr;
    return set ? set->GetLeak(leakName) : nullptr;
}

bool CHSEAProject::AreConnected(const QString& name1, const QString& name2) const
{
    CASEAModelData* data = GetASEAData(false);
    return data && data->IsConnectedInAnyBand(name1, name2);
}

bool CHSEAProject::IsProtected() const
{
    return m_panelProtection->IsLocked() || m_trimPartsProtection->IsLocked();
}

std::unique_ptr<CMElementList> CHSEAProject::GetMergeList() const
{
    const int n = GetChildCount();
    // One slot more than there are children: slot 0 is for the SEA data set, slots 1 to n for
    // merge orders. With three children, an SEA set of order 1 and others of orders 3 and 2, the
    // list is the SEA set, order 2, order 3.
    std::vector<CMElement*> positions(static_cast<size_t>(n) + 1, nullptr);
    for (CMElement* child : GetChildren()) {
        auto* data = DynamicDowncast<CZoData>(child);
        if (!data)
            continue;
        const int k = data->GetMergeOrder();
        if (DynamicDowncast<CSEAModelData>(child)) {
            // For SEA data sets a positive order only means "takes part"; the first such child
            // gets the front slot, which ApplyUserData relies on, and later ones are left out.
            if (k > 0 && !positions[0])
                positions[0] = child;
        } else if (k >= 1 && k <= n) {
            // When two data sets share an order, the later child replaces the earlier. Orders
            // outside 1 to n are left out.
            positions[size_t(k)] = child;
        }
    }
    auto list = std::make_unique<CMElementList>();
    for (CMElement* e : positions)
        if (e)
            list->Add(e);
    return list;
}

// --- project-wide operations ------------------------------------------------------------------------------

CASEAModelData* CHSEAProject::ImportASEAData(const QString& path, CMElement* source, bool copyTrim, int readText,
                                             int keep, int modelBands)
{
    (void)keep; // every caller passes 0, and the model file is read whole either way
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    CRevoWaitCursor wait(ui);
    // A model that is refused leaves the numbering of data sets as it was.
    CZoData::CCreationScope scope;
    // Created after the scope, so that its serial number is covered if the import is refused.
    auto* data = new CASEAModelData(this);
    if (!data->ImportModel(path, source, readText != 0, modelBands != 0)) {
        DeleteChild(data, true);
        return nullptr;
    }
    // From here on the import counts as done; the failure path above returns before this, with the
    // new child deleted.
    scope.Commit();
    if (source && copyTrim) {
        const CZoTrimDatabase* db = nullptr;
        if (const auto* sourceData = DynamicDowncast<CSEAModelData>(source))
            db = sourceData->GetTrimDatabase();
        else if (const auto* project = DynamicDowncast<CHSEAProject>(source))
            db = project->GetASEADataBase(false) ? project->GetASEADataBase(false)->GetTrimDatabase() : nullptr;
        else
            db = DynamicDowncast<CZoTrimDatabase>(source->FindOne(RUNTIME_CLASS(CZoTrimDatabase), true));
        if (db) {
            // The source keeps its own database and marks; the copy is what this model gets.
            CZoTrimDatabase copy;
            copy = *db;
            data->SetTrimDatabase(&copy, data->GetModelData(false));
        }
    }
    // Runs before the initial cavity data is made, so the new data set already has its connection
    // table by then.
    UpdateSubsystemTables();
    data->CreateInitialCavityIDlfData();
    return data;
}

int CHSEAProject::UpdateSubsystemTables()
{
    CSEAModelData* analytical = GetASEADataBase(false);
    if (!analytical)
        return 0;
    FillSubsystemTable();
    // A data set that has the table already keeps its connection bytes (a load must not lose
    // them); those of SEA data sets follow their matrix, whatever the file held.
    auto hand = [this](CZoData* data) {
        // The lambda compares against the table just refilled, so FillSubsystemTable must come
        // first. A user data set with an equal table is skipped; one whose names differ gets its
        // connections rebuilt.
        if (!(data->GetConnectionTable() == m_subsystems) || DynamicDowncast<CSEAModelData>(data))
            data->CreateConnectionInfo(m_subsystems);
    };
    // The analytical data is handled on its own because the lookup may find it deeper than the
    // direct children the loop visits; the loop leaves it out to avoid doing it twice.
    hand(analytical);
    for (CMElement* child : GetChildren())
        if (auto* data = DynamicDowncast<CZoData>(child); data && data != analytical)
            hand(data);
    return GetChildCount();
}

bool CHSEAProject::ApplyUserData(CMElementList* list)
{
    if (!list || list->GetSize() < 2)
        return false;
    // The first entry is the target and the rest are the updates, the order GetMergeList produces.
    auto* data = DynamicDowncast<CSEAModelData>(list->GetAt(0));
    if (!data)
        return false;
    CUpdateLog log(data);
    log.AddUpdatesFromList(*list); // what could be logged before a set that cannot is applied
    return ApplyUpdateLog(data, &log);
}

bool CHSEAProject::ApplyUpdateLog(CSEAModelData* data, CUpdateLog* log)
{
    if (!data || !log)
        return false;
    CRevoWaitCursor wait(RevoContext().UserInteraction());
    // Zero or less counts as failure: the user gets a message, and neither connections nor results
    // are recomputed.
    if (data->ApplyUpdateLog(log) <= 0) {
        RevoContext().Message(RevoStr::MsgUserDataNotApplied);
        return false;
    }
    // Connections and, for hybrid data, the eta matrix are brought up to date before the results
    // are solved from them.
    data->UpdateConnectionInfo();
    if (CHSEAModelData* hybrid = data->AsHSEAData())
        hybrid->CheckEtaMatrix(true, 0);
    RecalcResults(data, 0);
    return true;
}

void CHSEAProject::RecalcResults(CSEAModelData* data, int mode)
{
    if (!data)
        return;
    // Done even when no result depends on the data set, since the cached solutions are outdated
    // either way.
    data->ClearWorkFolder();
    CMElementList results;
    if (FindResultDataOf(data, results) == 0)
        return;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    if (mode == 0)
        ui.SetProgressRange(0, results.GetSize());
    CRevoProgressScope progressScope(ui, mode == 0);
    for (CMElement* e : results) {
        auto* result = static_cast<CHSEAResultData*>(e);
        if (!result->GetRecalcFlag()) {
            if (mode != -1)
                ui.SetStatusText(QStringLiteral("Skip..."));
            continue;
        }
        if (mode != -1) {
            ui.SetStatusText(QStringLiteral("Recalc [%1]...").arg(result->GetName()));
            ui.StepProgress();
        }
        // Result bands are numbered separately from those of the data set: if MapBand(0) is 3,
        // flag 0 of the result takes flag 3 of the data. The flags are set before Update solves
        // the result again.
        for (int i = 0; i < int(result->GetBandFlags().size()); ++i)
            result->SetBandFlag(i, data->GetBandFlag(result->MapBand(i)));
        result->Update(data, 0, 0, mode == 0 ? -1 : mode);
    }
    progressScope.End();
}

CMElement* CHSEAProject::MakeCavityACData(CSEAModelData* data, const QString& cavity, CMElement* leftover, bool byPart)
{
    IRevoCalculators* calc = RevoCalculators();
    if (!data || cavity.isEmpty() || !GetASEAData(false) || !calc)
        return nullptr;
    // A leftover that is not a CZoUnfixVecFunc is passed on as null, the same as giving none.
    return calc->CalcCavityData(*this, *data, cavity, IRevoCalculators::kAbsorption,
                                DynamicDowncast<CZoUnfixVecFunc>(leftover), byPart);
}

CMElement* CHSEAProject::MakeCavityILData(CSEAModelData* data, const QString& cavity, bool byPart)
{
    IRevoCalculators* calc = RevoCalculators();
    if (!data || cavity.isEmpty() || !GetASEAData(false) || !calc)
        return nullptr;
    return calc->CalcCavityData(*this, *data, cavity, IRevoCalculators::kInsertionLoss, nullptr, byPart);
}

CMElement* CHSEAProject::MakeCavityTLData(CSEAModelData* data, const QString& cavity, int method, int tlKind)
{
    IRevoCalculators* calc = RevoCalculators();
    // Here the data set itself must be analytical; for absorption and insertion loss any SEA data
    // set will do as long as the project holds analytical data.
    if (!data || !data->AsASEAData() || cavity.isEmpty() || !calc || (method != 0 && method != 1))
        return nullptr;
    return calc->CalcCavityTL(*this, *data, cavity, method, tlKind);
}

bool CHSEAProject::RunOutput(int kind, const QString& definitionPath, const QString& outputPath)
{
    // Only the definition file is checked here, before anything is set up; a folder of that name
    // is refused too.
    if (!QFileInfo(definitionPath).isFile())
        return false;
    COutputResults run;
    run.SetModelProject(this);
    run.SetDefinitionPath(definitionPath);
    run.SetOutputPath(outputPath);
    switch (kind) {
    case IRevoCalculators::kEnergyRatioOutput:
        return run.RunEnergyRatio();
    case IRevoCalculators::kTotalDlfOutput:
        return run.RunTotalDlf();
    case IRevoCalculators::kTwoPlateClfOutput:
        return run.RunTwoPlateClf();
    default:
        return false;
    }
}

bool CHSEAProject::RunEnergyRatioOutput(const QString& definitionPath, const QString& outputPath)
{
    return RunOutput(IRevoCalculators::kEnergyRatioOutput, definitionPath, outputPath);
}

bool CHSEAProject::RunTotalDlfOutput(const QString& definitionPath, const QString& outputPath)
{
    return RunOutput(IRevoCalculators::kTotalDlfOutput, definitionPath, outputPath);
}

bool CHSEAProject::RunTwoPlateClfOutput(const QString& definitionPath, const QString& outputPath)
{
    return RunOutput(IRevoCalculators::kTwoPlateClfOutput, definitionPath, outputPath);
}

// --- serialisation ----------------------------------------------------------------------------------------

CClassAllowList CHSEAProject::AllowedChildClasses() const
{
    // What the program itself puts there: data sets and results, and the comparisons of all
    // results of a model ("All Results"). A file cannot plant anything else in a model project.
    return CClassAllowList{RUNTIME_CLASS(CZoData), RUNTIME_CLASS(CMultiDBFunc)};
}

void CHSEAProject::Serialize(CArchive& ar)
{
    // The base class goes first in both directions; on loading, the table and leak updates further
    // down need the data sets to be in the tree already.
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << int32_t(CZoData::GetCreationCount());
        ar.WriteCount(m_cvPoints.size());
        for (const auto& p : m_cvPoints)
            ar.WriteObject(p.get());
        ar << m_calcVersion;
        ar.WriteObject(m_panelProtection.get());
        ar.WriteObject(m_trimPartsProtection.get());
        // Only a save to a file is a step of the history (a copy in memory is not).
        if (!ar.GetFilePath().isEmpty())
            UpdateHistoryOnSave(ar.GetFilePath());
        // Written after UpdateHistoryOnSave, so the file holds the step made by its own save. The
        // order of the writes above must match the reads below.
        ar.WriteObject(m_history.get());
        return;
    }

    const uint16_t schema = ar.ReadSchema(kSchema, "CHSEAProject");
    int32_t creationCount = 0;
    ar >> creationCount;
    // Checked before the count is raised: since it cannot go back, an oversized value would use up
    // the serial numbers for the rest of the program's run.
    if (creationCount < 0 || creationCount > CZoData::kMaxSerial)
        ar.Fail(QStringLiteral("model project \"%1\": data-set count %2").arg(GetName().left(64)).arg(creationCount));
    // Data sets made later must not take a stored serial number; the count never goes back.
    CZoData::RaiseCreationCount(creationCount);

    if (schema >= kSchemaPointSets) {
        // Collected aside and moved in at the end, so the project's present sets are replaced only
        // once the list has been read; null entries are skipped. Files below schema 7 leave the
        // sets as they are.
        std::vector<std::unique_ptr<CCVPoint>> points;
        const uint64_t count = ar.ReadCount(1);
        for (uint64_t i = 0; i < count; ++i)
            if (CCVPoint* p = ar.ReadObjectAs<CCVPoint>(CClassAllowList{RUNTIME_CLASS(CCVPoint)}))
                points.emplace_back(p);
        m_cvPoints = std::move(points);
    }
    if (schema >= kSchemaCalcVersion)
        ar >> m_calcVersion;

    UpdateSubsystemTables();
    // Files before schema 9 hold leak CLFs of an older calculation: they are made again now, so
    // that what is shown and solved after loading is what this program computes.
    if (schema < kSchemaLeakClfsCurrent)
        if (CASEAModelData* data = GetASEAData(true))
            data->UpdateLeakClfs(1);

    if (schema == kSchemaDroppedWord) {
        int32_t dropped = 0;
        ar >> dropped;
    } else if (schema == kSchemaOneLock) {
        std::unique_ptr<CModelProtection> lock(
            ar.ReadObjectAs<CModelProtection>(CClassAllowList{RUNTIME_CLASS(CModelProtection)}));
        // The single lock of schema 13 goes to the panel lock; the trim-part lock keeps its state.
        if (lock)
            m_panelProtection->Copy(*lock);
    } else if (schema >= kSchemaTwoLocks) {
        std::unique_ptr<CPanelProtection> panel(
            ar.ReadObjectAs<CPanelProtection>(CClassAllowList{RUNTIME_CLASS(CPanelProtection)}));
        std::unique_ptr<CTrimPartsProtection> trim(
            ar.ReadObjectAs<CTrimPartsProtection>(CClassAllowList{RUNTIME_CLASS(CTrimPartsProtection)}));
        // The objects are replaced here, not copied into, so lock pointers fetched before a load
        // must be fetched again.
        if (panel)
            m_panelProtection = std::move(panel);
        if (trim)
            m_trimPartsProtection = std::move(trim);
    }
    // Locks read from the archive were not constructed with this project, unlike those of the
    // constructor, so they are tied to it here.
    m_panelProtection->Attach(this);
    m_trimPartsProtection->Attach(this);

    const QString path = ar.GetFilePath();
    m_history.reset();
    if (schema >= kSchemaStampedHistory) {
        m_history.reset(ar.ReadObjectAs<CProjectHistory>(CClassAllowList{RUNTIME_CLASS(CProjectHistory)}));
        if (!m_history) {
            m_history = NewHistory();
            StampHistory(&path);
        } else if (schema >= kSchemaHistoryPath) {
            // From schema 11 the stored dates are kept and only the path follows the file, which
            // may have been moved or renamed. A load without a file path, such as a copy in
            // memory, keeps the stored path.
            if (!path.isEmpty())
                m_history->SetPathName(path);
        } else {
            // Schema 10 holds a history object, but it is stamped again from the file being
            // loaded.
            StampHistory(&path);
        }
    } else {
        // Older files hold no such history here, so one is made with the file's own times, or with
        // the present time when there is no file.
        m_history = NewHistory();
        StampHistory(&path);
    }
}
