/*
 * Holds the analytical SEA data of a model: a loss-factor matrix, modal densities and wave numbers
 * kept as typed children over one subsystem table and one set of bands. Copy and import replace
 * these three together and set the band flags back to 1. A work folder caches solved vectors, and
 * a stamp over the solver's inputs tells when they are out of date. Cavity-pair and one-watt
 * functions are found or made on request. While m_lookups is set, repeated searches for folders,
 * models and trim data are answered from it.
 */
#include "CSEAModelData.h"

#include "CHSEAProject.h"
#include "CHSEAResultData.h"
#include "CSEAModelLookups.h"
#include "CStampHash.h"
#include "IRevoProjectContext.h"
#include "RevoStringIds.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_SERIAL(CSEAModelData, CZoData)

namespace {

/// Schema of files whose keyed data followed the data-set part.
constexpr uint16_t kSchemaWithStdData = 20;

QString Text(int id, const QStringList& args = QStringList())
{
    return RevoContext().FormatString(id, args);
}

QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

std::vector<double> BandCentres(const CZoData& data)
{
    std::vector<double> freqs(static_cast<size_t>(data.GetFreqCount()));
    for (int b = 0; b < data.GetFreqCount(); ++b)
        freqs[size_t(b)] = data.GetFreq(b);
    return freqs;
}

// Deletes the direct children of a type that are of the class (an import or copy replaces them).
template <class T>
void DeleteTypedChildren(CMElement& parent, int typeId)
{
    // Runs from the last child down, since a deletion shifts the later ones and an upward loop
    // would skip the child that moves into the gap. Both the type id and the class must match, so
    // another kind of element with the same id survives.
    for (int i = parent.GetChildCount() - 1; i >= 0; --i) {
        CMElement* child = parent.GetChild(i);
        if (child->GetID() == typeId && DynamicDowncast<T>(child))
            parent.DeleteChild(i, true);
    }
}

} // namespace

CSEAModelData::CSEAModelData(const QString& name, CMElement* parent, int typeId, int domainType, double startFreq,
                             double endFreq)
    : CZoData(name, parent, typeId, domainType, startFreq, endFreq)
{
    SetAllBandFlags(1);
}

CSEAModelData::~CSEAModelData() = default;

// --- state -----------------------------------------------------------------------------------------

void CSEAModelData::SetWorkMatrix(CZoMatFunc* matrix)
{
    // Takes ownership of the matrix and deletes the one held before; null just drops the old one.
    m_workMatrix.reset(matrix);
}

int CSEAModelData::GetBandFlag(int band) const
{
    // A band outside the flags reads as 0, which CalcOneWattClf treats as switched off, so callers
    // need no range check of their own.
    return band >= 0 && size_t(band) < m_bandFlags.size() ? m_bandFlags[size_t(band)] : 0;
}

void CSEAModelData::SetBandFlag(int band, int flag)
{
    if (band >= 0 && size_t(band) < m_bandFlags.size())
        m_bandFlags[size_t(band)] = flag;
}

void CSEAModelData::SetAllBandFlags(int flag)
{
    // Sizes the flags to the present band count as well as setting them, so it has to run after
    // every change of the frequency range; SetBandFlag ignores bands beyond this size.
    m_bandFlags.assign(static_cast<size_t>(std::max(0, GetFreqCount())), flag);
}

CHSEAProject* CSEAModelData::GetProject() const
{
    // The search starts at the parent, so a data set that hangs under no project gives null.
    // Callers have to expect that, as temporary and detached data sets exist.
    for (CMElement* e = GetParent(); e; e = e->GetParent())
        if (auto* project = DynamicDowncast<CHSEAProject>(e))
            return project;
    return nullptr;
}

QString CSEAModelData::WaveFieldName(const QString& plainName) const
{
    QString name = plainName;
    const CHSEAProject* project = GetProject();
    if (project && m_lookups) {
        // The project's model is looked up once per scope, not for every name.
        if (!m_lookups->projectSetResolved) {
            // The separate resolved flag lets a null set be remembered too; testing the pointer
            // alone would repeat the search for each name in a project without a model.
            m_lookups->projectSet = project->GetSubsystemSet();
            m_lookups->projectSetResolved = true;
        }
        CHSEAProject::GetWaveType(m_lookups->projectSet, name, true);
    } else if (project) {
        project->GetWaveType(name, true);
    }
    return name;
}

// --- serialisation ----------------------------------------------------------------------------------

void CSEAModelData::Serialize(CArchive& ar)
{
    CZoData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        return;
    }
    const uint16_t schema = ar.ReadSchema(kSchema, "CSEAModelData");
    // Files of this one schema carry a further keyed list behind the schema number. It has to be
    // read here even if nobody needs its items, or whatever follows in the archive would be read
    // from the wrong place.
    if (schema == kSchemaWithStdData) {
        CZoStdDataList data;
        data.Serialize(ar);
        GetZoStdDataList() = std::move(data);
    }
    AfterLoad();
}

void CSEAModelData::AfterLoad()
{
    // Band flags are not written by Serialize, so a loaded data set starts with all bands on. The
    // cached vectors are given this data set's subsystem table, so that they name the same
    // subsystems as the matrix they were solved from.
    SetAllBandFlags(1);
    CMElement* folder = GetWorkFolder();
    for (CMElement* child : folder->GetChildren())
        if (auto* v = DynamicDowncast<CZoVecFunc>(child))
            v->SetSubsystemTable(GetSubsystemTable());
}

// --- copy -------------------------------------------------------------------------------------------

bool CSEAModelData::CopyFrom(const CSEAModelData* source)
{
    // The values come first because the connection step works on the subsystem table and matrix
    // they bring. Copying from itself succeeds without touching either.
    if (!CopyValuesFrom(source))
        return false;
    if (source != this)
        TakeConnections(*source);
    return true;
}

void CSEAModelData::TakeConnections(const CSEAModelData& source)
{
    // Inside a project the connections are built anew from the project's own subsystem names, as
    // the source may belong to another model. Without a project there is nothing to build from, so
    // the source's are taken over.
    if (const CHSEAProject* project = GetProject())
        CreateConnectionInfo(project->GetSubsystemTable());
    else
        CopyConnectionInfo(source);
}

bool CSEAModelData::CreateConnectionInfo(const CZoSubsystemTable& plainNames)
{
    // Both scopes have to outlive the base call and the update below, since the wave-field names
    // are looked up once per subsystem and would otherwise search the project each time.
    CSEAModelLookupScope lookups(*this);
    const CHSEAProject* project = GetProject();
    CModelSubsystemSet::CIndexScope index(project ? project->GetSubsystemSet() : nullptr);
    if (!CZoData::CreateConnectionInfo(plainNames))
        return false;
    // The update needs a project as well as the matrix and densities. A data set lacking one of
    // them still counts as a success, with the plain connection info of the base class.
    if (project && GetEtaMatrix() && GetModalDensity() && GetSubsystemCount() > 0)
        UpdateConnectionInfo();
    return true;
}

bool CSEAModelData::CopyValuesFrom(const CSEAModelData* source)
{
    if (!source)
        return false;
    if (source == this)
        return true;
    // Range and table are taken over before the functions, which are sized by them. The flags are
    // set at the end for the same reason: their number follows the new band count.
    SetFreqInfo(source->GetFreqDomainType(), source->GetStartFreq(), source->GetEndFreq());
    GetSubsystemTable() = source->GetSubsystemTable();
    // The old functions go even when the source has none of a type, so no matrix or vector of the
    // former subsystems stays beside the new table.
    DeleteTypedChildren<CZoMatFunc>(*this, ElementType::EtaMatrix);
    DeleteTypedChildren<CZoVecFunc>(*this, ElementType::ModalDensity);
    DeleteTypedChildren<CZoVecFunc>(*this, ElementType::WaveNumber);
    if (const CZoMatFunc* M = source->GetEtaMatrix())
        M->Duplicate(this);
    if (const CZoVecFunc* n = source->GetModalDensity())
        n->Duplicate(this);
    if (const CZoVecFunc* k = source->GetWaveNumber())
        k->Duplicate(this);
    SetAllBandFlags(1);
    SetModified(true);
    return true;
}

CZoMatFunc* CSEAModelData::GetSourceEtaMatrix(const QString&)
{
    return GetEtaMatrix();
}

int CSEAModelData::ApplyUpdate(CUpdateRecord*)
{
    return 0;
}

int CSEAModelData::ApplyUpdateLog(CUpdateLog*)
{
    return 0;
}

int CSEAModelData::CalcMassLawClfs(const QString&, const QString&, CModelData*, CZoCavity2Func*)
{
    // A 0 means that nothing was calculated: GetMassLawClfData tests this result and then hands
    // out null instead of the function.
    return 0;
}

int CSEAModelData::CalcLeakClfs(const QString&, const QString&, CModelData*, CZoCavity2Func*)
{
    return 0;
}

// --- text form --------------------------------------------------------------------------------------

bool CSEAModelData::Export(CZoTextFile& file)
{
    // The order after the data-set part (matrix, modal densities, wave numbers) is the one Import
    // reads, so a change here needs the same change there. The final error test catches a write
    // that failed without its Export reporting it.
    if (!CZoData::Export(file))
        return false;
    if (const CZoMatFunc* M = GetEtaMatrix(); M && !M->Export(file))
        return false;
    if (const CZoVecFunc* n = GetModalDensity(); n && !n->Export(file))
        return false;
    if (const CZoVecFunc* k = GetWaveNumber(); k && !k->Export(file))
        return false;
    return !file.HasError();
}

bool CSEAModelData::Import(CZoTextFile& file)
{
    // What the data-set part changes, to put back when a later part fails.
    const QString oldName = GetName();
    const int oldDomain = GetFreqDomainType();
    const double oldStart = GetStartFreq();
    const double oldEnd = GetEndFreq();
    const CZoSubsystemTable oldTable = GetSubsystemTable();
    // Returns false so that a failing step can end with "return restore()". It need not put
    // functions back: the old children are left alone until the text has been read and checked in
    // full.
    auto restore = [&] {
        SetName(oldName);
        SetFreqInfo(oldDomain, oldStart, oldEnd);
        GetSubsystemTable() = oldTable;
        return false;
    };

    if (!CZoData::Import(file))
        return restore();

    // A single-wave model keeps the flexural entries alone. This has to happen before the
    // functions are made, because their rows and columns are taken from the table. The loop runs
    // downwards as each deletion shifts the later entries.
    if (RevoContext().IsSingleWaveModel(false)) {
        CZoSubsystemTable& table = GetSubsystemTable();
        for (int i = table.GetCount() - 1; i >= 0; --i)
            if (CGfxUtil::GetWaveType(table.GetAt(i), 0) != CGfxUtil::kWaveFlexural)
                table.Delete(i);
    }

    const CZoSubsystemTable& table = GetSubsystemTable();
    const int bands = GetFreqCount();
    // The matrix is sized by the text's name list: a short file may name more than memory holds.
    QString tooLarge;
    // The factors are widened before they are multiplied: 50,000 names give 2,500,000,000 matrix
    // cells per band, which a 32-bit int cannot hold.
    if (!CZoFuncElement::CheckSize(uint64_t(bands), uint64_t(table.GetCount()) * uint64_t(table.GetCount()),
                                   QStringLiteral("the loss-factor matrix of %1 subsystems").arg(table.GetCount()),
                                   tooLarge)) {
        file.SetError(QStringLiteral("%1, line %2: %3").arg(file.GetFileName()).arg(file.GetLineNumber()).arg(tooLarge));
        return restore();
    }
    // The three functions are made without a parent and stay owned here, so each early return
    // below frees them and leaves the data set's own children in place.
    auto M = std::make_unique<CZoMatFunc>(Text(RevoStr::EtaMatrixName), table, table, bands, nullptr,
                                          ElementType::EtaMatrix);
    auto n = std::make_unique<CZoVecFunc>(Text(RevoStr::ModalDensityName), table, bands, nullptr,
                                          ElementType::ModalDensity);
    auto k = std::make_unique<CZoVecFunc>(Text(RevoStr::WaveNumberName), table, bands, nullptr,
                                          ElementType::WaveNumber);
    if (!M->Import(file) || !n->Import(file) || !k->Import(file))
        return restore();
    // Reading a function can leave it with another number of bands than the header announced.
    // Accepting that would break the loops that index functions by this data set's bands.
    if (M->GetDataCount() != bands || n->GetDataCount() != bands || k->GetDataCount() != bands) {
        file.SetError(QStringLiteral("%1, line %2: the functions do not have %3 bands")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber())
                          .arg(bands));
        return restore();
    }
    M->SetID(ElementType::EtaMatrix);
    n->SetID(ElementType::ModalDensity);
    k->SetID(ElementType::WaveNumber);
    const std::vector<double> freqs = BandCentres(*this);
    M->SetDataIndices(freqs);
    n->SetDataIndices(freqs);
    k->SetDataIndices(freqs);

    // From here on nothing can fail any more, so the old functions can go. They have to go before
    // the new ones are added, since DeleteTypedChildren matches by type and class and would delete
    // those too.
    DeleteTypedChildren<CZoMatFunc>(*this, ElementType::EtaMatrix);
    DeleteTypedChildren<CZoVecFunc>(*this, ElementType::ModalDensity);
    DeleteTypedChildren<CZoVecFunc>(*this, ElementType::WaveNumber);
    AddChild(M.release());
    AddChild(n.release());
    AddChild(k.release());
    SetAllBandFlags(1);
    LimitImportedCouplings();
    return true;
}

void CSEAModelData::LimitImportedCouplings()
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n)
        return;
    // The smallest common size is used, so that an index is valid in the matrix rows, its columns
    // and the density vector alike.
    const int count = std::min({M->GetRowSubsystemCount(), M->GetColSubsystemCount(), n->GetSubsystemCount()});
    const int bands = std::min(M->GetDataCount(), n->GetDataCount());
    std::vector<bool> bending(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        bending[size_t(i)] = CGfxUtil::GetWaveType(M->GetColSubsystem(i), 0) == CGfxUtil::kWaveFlexural;
    // The stored couplings, column by column as the diagonal sums take them.
    std::vector<int> order;
    for (int k = 0; k < M->GetCouplingCount(); ++k) {
        const int r = M->GetCouplingRow(k);
        const int s = M->GetCouplingCol(k);
        // Couplings between two flexural fields are left as imported, and so are the diagonal and
        // all cells outside the common size. A pair with at least one other wave type is a
        // candidate for the limit.
        if (r < count && s < count && r != s && !(bending[size_t(r)] && bending[size_t(s)]))
            order.push_back(k);
    }
    std::sort(order.begin(), order.end(), [M](int a, int b) {
        return M->GetCouplingCol(a) != M->GetCouplingCol(b) ? M->GetCouplingCol(a) < M->GetCouplingCol(b)
                                                            : M->GetCouplingRow(a) < M->GetCouplingRow(b);
    });
    for (const int k : order) {
        const int r = M->GetCouplingRow(k);
        const int s = M->GetCouplingCol(k);
        for (int f = 0; f < bands; ++f) {
            const double density = n->DataValue(f, s);
            if (density == 0.0)
                continue; // no loss factor can be read without a modal density
            // Off the diagonal the matrix holds minus the modal density of the column's subsystem
            // times the loss factor. A density of 2 and an entry of -0.5 thus mean a loss factor
            // of 0.25, and it is this factor that is compared with the limit.
            const double entry = std::as_const(*M).DataValue(f, r, s);
            if (-entry / density > kImportCouplingLimit) {
                auto diagonal = M->DataValue(f, s, s);
                diagonal -= entry;
                M->DataValue(f, r, s) = -density * kImportCouplingLimit;
                diagonal += density * kImportCouplingLimit;
            }
        }
    }
}

// --- matrix edits -----------------------------------------------------------------------------------

bool CSEAModelData::Disconnect(const QString& name1, const QString& name2)
{
    CZoMatFunc* M = GetEtaMatrix();
    if (name1 == name2 || !M)
        return false;
    const bool singleWave = RevoContext().IsSingleWaveModel(false);
    const CHSEAProject* project = GetProject();

    // Collects the matrix indices a subsystem stands for. The wave-field name is tried first and
    // the name as given second. One index later serves as both row and column, so a name whose two
    // positions differ is refused.
    auto covered = [&](const QString& plain, std::vector<int>& out) {
        QString field = WaveFieldName(plain);
        int index = M->GetColIndex(field);
        if (index < 0 && M->GetColIndex(plain) >= 0) { // a name given with its mark already
            field = plain;
            index = M->GetColIndex(plain);
        }
        if (index < 0 || M->GetRowIndex(field) != index)
            return false;
        out.push_back(index);
        const int kind = project ? project->GetWaveType(Plain(plain)) : -1;
        if (!singleWave && kind >= 0 && kind <= 4) {
            // In a multi-wave model, a subsystem of kind 0 to 4 also covers the two entries
            // directly before the one found: index 7 gives 7, 6 and 5, and index 1 gives just 1
            // and 0. This relies on a subsystem's wave fields standing next to each other in the
            // table.
            for (int back = 1; back <= 2 && index - back >= 0; ++back)
                out.push_back(index - back);
        }
        return true;
    };
    std::vector<int> first;
    std::vector<int> second;
    // Both names are resolved before the first write, so an unknown second name leaves the matrix
    // unchanged.
    if (!covered(name1, first) || !covered(name2, second))
        return false;
    for (int f = 0; f < M->GetDataCount(); ++f)
        for (int a : first)
            for (int b : second) {
                // The two lists can overlap when both names belong to one subsystem; skipping
                // equal indices keeps the diagonal from being overwritten.
                if (a == b)
                    continue;
                M->DataValue(f, a, b) = kMinClf;
                M->DataValue(f, b, a) = kMinClf;
            }
    return true;
}

// --- trim database ----------------------------------------------------------------------------------

CZoTrimDatabase* CSEAModelData::GetTrimDatabase() const
{
    // Just a database that was found is answered from the lookups. A miss is searched again, so
    // one that GetOrCreateTrimDatabase adds within the same scope is still seen.
    if (m_lookups && m_lookups->trims)
        return m_lookups->trims;
    auto* db = DynamicDowncast<CZoTrimDatabase>(FindOne(RUNTIME_CLASS(CZoTrimDatabase), true));
    if (m_lookups)
        m_lookups->trims = db;
    return db;
}

CZoTrimDatabase* CSEAModelData::GetOrCreateTrimDatabase(CModelData* model)
{
    if (!model)
        return nullptr;
    CZoTrimDatabase* db = GetTrimDatabase();
    if (!db)
        db = new CZoTrimDatabase(QStringLiteral("Trim Database"), this);
    // Runs for an existing database as well as for a new one, so this is no plain getter: callers
    // who just want to read use GetTrimDatabase.
    db->Reset(*model);
    db->setDefaultPlateLossFactorMass();
    return db;
}

void CSEAModelData::SetTrimDatabase(CZoTrimDatabase* database, CModelData* model)
{
    if (!database || !model)
        return;
    database->ResetModifiedFlag(1);
    CZoTrimDatabase* own = GetOrCreateTrimDatabase(model);
    if (own && own != database)
        *own = *database;
    // Has to follow the assignment, because the masses are read from this data set's own database
    // and not from the one passed in.
    CopyTrimMassToShells(model);
    SetModified(true);
}

CZoTrimDatabase* CSEAModelData::CopyTrimMassToShells(CModelData* model)
{
    CZoTrimDatabase* db = GetTrimDatabase();
    if (!db || !model)
        return db;
    for (int i = 0; i < db->GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* set = db->GetTrimSet(i);
        // A trim set is tied to its shell by name alone; a set whose shell the model does not hold
        // is passed over.
        if (CModelShell* shell = model->GetShell(set->GetName()))
            shell->SetMass(set->GetMass());
    }
    return db;
}

// --- folders and the one-watt cache -------------------------------------------------------------------

CMElement* CSEAModelData::GetDataFolder(int stringId)
{
    // A folder is created when the search finds none, so the result is not null and a mere lookup
    // can add an empty folder. Entries in the lookups are plain pointers, valid as long as the
    // folder stays in the tree.
    if (m_lookups)
        if (CMElement* e = m_lookups->folders.value(stringId, nullptr))
            return e;
    const QString name = Text(stringId);
    CMElement* e = FindOne(name, -1, true);
    if (!e)
        e = new CMElement(name, this, ElementType::Folder);
    if (m_lookups)
        m_lookups->folders.insert(stringId, e);
    return e;
}

CMElement* CSEAModelData::GetWorkFolder()
{
    // Unlike GetDataFolder this does not remember the folder, which RestoreWorkFolder may delete.
    // Code that must not create one calls FindOne itself, as FindWorkFunc does.
    const QString name = Text(RevoStr::WorkFolder);
    if (CMElement* e = FindOne(name, ElementType::Folder, true))
        return e;
    return new CMElement(name, this, ElementType::Folder);
}

CZoVecFunc* CSEAModelData::FindWorkFunc(const QString& name) const
{
    const CMElement* folder = FindOne(Text(RevoStr::WorkFolder), ElementType::Folder, true);
    return folder ? DynamicDowncast<CZoVecFunc>(folder->FindOneChild(name)) : nullptr;
}

CZoVecFunc* CSEAModelData::GetWorkFunc(const QString& name)
{
    if (CZoVecFunc* v = FindWorkFunc(name))
        return v;
    return MakeWorkFunc(name, GetWorkFolder());
}

CZoVecFunc* CSEAModelData::MakeWorkFunc(const QString& name, CMElement* folder)
{
    // Sized by the present table and bands. A later change of either does not resize the vector,
    // which is why StoreWorkFuncBand compares the sizes again.
    auto* v = new CZoVecFunc(name, GetSubsystemTable(), GetFreqCount(), folder, ElementType::OneWattEnergies);
    v->SetDataIndices(BandCentres(*this));
    return v;
}

void CSEAModelData::StoreWorkFuncBand(const QString& name, const CZoVecFunc* vector, int band)
{
    if (!vector)
        return;
    CZoVecFunc* target = GetWorkFunc(name);
    if (target == vector)
        return;
    // A band outside the range, such as -1, means the whole function: everything is assigned, not
    // one band.
    if (band < 0 || band >= GetFreqCount()) {
        *target = *vector;
        return;
    }
    if (band >= vector->GetDataCount() || band >= target->GetDataCount())
        return;
    // Values are matched by position and not by name, so both vectors need the same subsystem
    // order; surplus entries on either side are left alone.
    const int count = std::min(target->GetSubsystemCount(), vector->GetSubsystemCount());
    for (int i = 0; i < count; ++i)
        target->DataValue(band, i) = vector->DataValue(band, i);
}

void CSEAModelData::ClearWorkFolder()
{
    GetWorkFolder()->RemoveAll();
}

CSEAModelData::WorkCache CSEAModelData::TakeWorkFolder()
{
    // Moves the cached functions out without destroying them: each is detached first and then
    // owned by the cache. The emptied folder stays in the tree. RestoreWorkFolder puts the
    // functions back; if it is not called, they are freed with the cache.
    WorkCache cache;
    cache.stamp = m_workStamp;
    CMElement* folder = FindOne(Text(RevoStr::WorkFolder), ElementType::Folder, true);
    cache.hadFolder = folder != nullptr;
    while (folder && folder->GetChildCount() > 0) {
        CMElement* func = folder->GetChild(0);
        folder->DeleteChild(func, false);
        cache.taken.emplace_back(func);
    }
    return cache;
}

CSEAModelData::WorkCache CSEAModelData::MarkWorkFolder() const
{
    // The lighter counterpart of TakeWorkFolder: the functions stay usable in the folder and just
    // their life ids are noted. Ids are kept instead of addresses because the address of a deleted
    // function can be reused by a new one.
    WorkCache cache;
    cache.stamp = m_workStamp;
    const CMElement* folder = FindOne(Text(RevoStr::WorkFolder), ElementType::Folder, true);
    cache.hadFolder = folder != nullptr;
    for (const CMElement* func : folder ? folder->GetChildren() : std::vector<CMElement*>())
        cache.left.insert(func->GetLifeId());
    return cache;
}

void CSEAModelData::RestoreWorkFolder(WorkCache cache)
{
    CMElement* folder = FindOne(Text(RevoStr::WorkFolder), ElementType::Folder, true);
    // A folder that did not exist when the cache was made goes with everything in it. Otherwise
    // the functions missing from the noted ids go; after TakeWorkFolder no ids are noted, so that
    // is all of them, and the taken ones then return.
    if (folder && !cache.hadFolder) {
        folder->GetParent()->DeleteChild(folder);
        folder = nullptr;
    }
    if (folder) {
        // Collected first and deleted in a second loop, since deleting children while walking
        // their list would upset the walk.
        std::vector<CMElement*> added;
        for (CMElement* func : folder->GetChildren())
            if (!cache.left.count(func->GetLifeId()))
                added.push_back(func);
        for (CMElement* func : added)
            folder->DeleteChild(func);
    }
    if (cache.hadFolder) {
        folder = GetWorkFolder();
        for (std::unique_ptr<CMElement>& func : cache.taken)
            folder->AddChild(func.release());
    }
    // The stamp of what is left: solutions it no longer fits went with the rest (an empty cache
    // fits any stamp).
    m_workStamp = cache.stamp;
}

// Covers what a solution in the work folder depends on: band centres, the matrix with its names,
// coupling positions and values, and the modal densities. Wave numbers and band flags are not
// included, so changing just those gives the same stamp. An input added to the solver has to be
// added here too.
uint64_t CSEAModelData::SolveInputStamp() const
{
    CStampHash hash;
    hash.Add(GetFreqCount());
    for (int b = 0; b < GetFreqCount(); ++b)
        hash.Add(GetFreq(b));
    if (const CZoMatFunc* M = GetEtaMatrix()) {
        const int points = M->GetDataCount();
        const int couplings = M->GetCouplingCount();
        hash.Add(points);
        for (int b = 0; b < points; ++b)
            hash.Add(M->DataIndex(b));
        for (int c = 0; c < M->GetColSubsystemCount(); ++c)
            hash.Add(M->GetColSubsystem(c));
        for (int r = 0; r < M->GetRowSubsystemCount(); ++r)
            hash.Add(M->GetRowSubsystem(r));
        hash.Add(couplings);
        hash.AddBytes(M->GetCouplingRows(), size_t(couplings) * sizeof(int32_t));
        hash.AddBytes(M->GetCouplingCols(), size_t(couplings) * sizeof(int32_t));
        // The values of all couplings lie in one block starting at the first: 10 couplings over 20
        // points are 200 doubles. Without couplings there is no first one to ask for.
        if (couplings > 0)
            hash.AddBytes(M->GetCouplingValues(0), size_t(couplings) * size_t(points) * sizeof(double));
    }
    if (const CZoVecFunc* n = GetModalDensity()) {
        for (int i = 0; i < n->GetSubsystemCount(); ++i)
            hash.Add(n->GetSubsystem(i));
        hash.Add(int(n->GetValues().size()));
        hash.AddBytes(n->GetValues().data(), n->GetValues().size() * sizeof(double));
    }
    return hash.Value();
}

void CSEAModelData::DropStaleWorkFuncs()
{
    // Has to run before cached functions are reused. The new stamp is stored even when there was
    // nothing to clear, so that functions added afterwards are measured against the inputs they
    // were solved from.
    const uint64_t now = SolveInputStamp();
    if (m_workStamp == now)
        return;
    const CMElement* folder = FindOne(Text(RevoStr::WorkFolder), ElementType::Folder, true);
    if (folder && folder->GetChildCount() > 0)
        ClearWorkFolder();
    m_workStamp = now;
}

// --- cavity-pair functions ----------------------------------------------------------------------------

CZoCavity2Func* CSEAModelData::FindPairFunc(int folderId, int nameId, const QString& cavity1, const QString& cavity2)
{
    CMElement* folder = GetDataFolder(folderId);
    // Wave marks are stripped, so a cavity finds its function whether or not the caller's name
    // carries one. The order of the two cavities is part of the name.
    const QString name = Text(nameId, {Plain(cavity1), Plain(cavity2)});
    return DynamicDowncast<CZoCavity2Func>(m_lookups ? m_lookups->Child(folder, name) : folder->FindOneChild(name));
}

CZoCavity2Func* CSEAModelData::FindMassLawClfData(const QString& cavity1, const QString& cavity2)
{
    return FindPairFunc(RevoStr::MassLawClfFolder, RevoStr::MassLawClfName, cavity1, cavity2);
}

CZoCavity2Func* CSEAModelData::FindLeakClfData(const QString& cavity1, const QString& cavity2)
{
    return FindPairFunc(RevoStr::LeakClfFolder, RevoStr::LeakClfName, cavity1, cavity2);
}

CZoVecFunc* CSEAModelData::FindCavityFunc(const QString& cavity)
{
    CMElement* folder = GetDataFolder(RevoStr::CavityFuncFolder);
    return DynamicDowncast<CZoVecFunc>(folder->FindOneChild(Text(RevoStr::IntrinsicDlfName, {Plain(cavity)})));
}

CModelData* CSEAModelData::ProjectModel() const
{
    // A missing model is not remembered as such: null is looked up again at the next call, unlike
    // the first-project data below, which has flags for that.
    if (m_lookups && m_lookups->projectModel)
        return m_lookups->projectModel;
    CHSEAProject* project = GetProject();
    CModelData* model = project ? project->GetModelData(true) : nullptr;
    if (m_lookups)
        m_lookups->projectModel = model;
    return model;
}

namespace {

// Each is searched for in the first project's tree only when asked for, and once per scope.
void ResolveAdditionalClfs(CSEAModelLookups& lookups)
{
    if (lookups.additionalClfsResolved)
        return;
    const CHSEAProject* first = RevoContext().GetModelProject(0);
    lookups.additionalClfs = first ? first->FindAdditionalClfData() : nullptr;
    lookups.additionalClfsResolved = true;
}

void ResolveFirstProjectData(CSEAModelLookups& lookups)
{
    if (lookups.firstProjectDataResolved)
        return;
    const CHSEAProject* first = RevoContext().GetModelProject(0);
    lookups.firstProjectData = first ? first->GetASEADataBase(false) : nullptr;
    lookups.firstProjectDataResolved = true;
}

} // namespace

CMElement* CSEAModelData::FirstProjectAdditionalClfs() const
{
    // Data outside the document must not pick up values from whatever project happens to be open.
    // The project asked otherwise is number 0, which need not be the one this data set belongs to.
    if (m_outsideDocument)
        return nullptr;
    if (m_lookups) {
        ResolveAdditionalClfs(*m_lookups);
        return m_lookups->additionalClfs;
    }
    const CHSEAProject* first = RevoContext().GetModelProject(0);
    return first ? first->FindAdditionalClfData() : nullptr;
}

CSEAModelData* CSEAModelData::FirstProjectAnalyticalData() const
{
    if (m_outsideDocument)
        return nullptr;
    if (m_lookups) {
        ResolveFirstProjectData(*m_lookups);
        return m_lookups->firstProjectData;
    }
    const CHSEAProject* first = RevoContext().GetModelProject(0);
    return first ? first->GetASEADataBase(false) : nullptr;
}

CZoCavity2Func* CSEAModelData::GetMassLawClfData(const QString& cavity1, const QString& cavity2)
{
    CModelData* model = ProjectModel();
    if (!model)
        return nullptr;
    const QString c1 = Plain(cavity1);
    const QString c2 = Plain(cavity2);
    CZoCavity2Func* f = FindMassLawClfData(c1, c2);
    if (!f) {
        const QStringList plates = m_lookups ? m_lookups->PlatesBetween(*model, c1, c2)
                                             : model->GetPlatesBetweenCavities(c1, c2);
        // Without a plate between the cavities no function is made, so the folder does not fill up
        // with empty pairs.
        if (plates.isEmpty())
            return nullptr;
        CZoSubsystemTable table;
        for (const QString& p : plates)
            table.Add(p);
        f = new CZoCavity2Func(Text(RevoStr::MassLawClfName, {c1, c2}), c1, c2, table, GetFreqCount(),
                               GetDataFolder(RevoStr::MassLawClfFolder), ElementType::MassLawClf);
        f->SetDataIndices(BandCentres(*this));
        // The scope has to learn of the new child, as FindPairFunc asks the lookups and not the
        // folder while a scope is open; a second request could otherwise make a duplicate.
        if (m_lookups)
            m_lookups->ChildAdded(f->GetParent(), f);
    }
    // The values are calculated at each call, also for a function that already existed. On failure
    // the function stays in its folder, and just the returned pointer is null.
    return CalcMassLawClfs(c1, c2, model, f) ? f : nullptr;
}

CZoCavity2Func* CSEAModelData::GetLeakClfData(const QString& cavity1, const QString& cavity2)
{
    CModelData* model = ProjectModel();
    if (!model)
        return nullptr;
    const QString c1 = Plain(cavity1);
    const QString c2 = Plain(cavity2);
    CZoSubsystemTable table;
    // The leaks are gathered first because they decide what happens to the function: none left
    // deletes an existing one, and otherwise it gets the present list, as leaks may have changed
    // since it was made.
    GetLeaksBetweenCavities(c1, c2, model, table);
    CZoCavity2Func* f = FindLeakClfData(c1, c2);
    if (table.GetCount() == 0) {
        if (f) {
            // The lookups must forget the folder's children before the deletion, or they would
            // keep a pointer to the deleted function.
            if (m_lookups)
                m_lookups->ForgetChildren(f->GetParent());
            f->GetParent()->DeleteChild(f, true);
        }
        return nullptr;
    }
    if (f) {
        f->SetSubsystemTable(table);
    } else {
        f = new CZoCavity2Func(Text(RevoStr::LeakClfName, {c1, c2}), c1, c2, table, GetFreqCount(),
                               GetDataFolder(RevoStr::LeakClfFolder), ElementType::LeakClf);
        f->SetDataIndices(BandCentres(*this));
        if (m_lookups)
            m_lookups->ChildAdded(f->GetParent(), f);
    }
    return CalcLeakClfs(c1, c2, model, f) ? f : nullptr;
}

int CSEAModelData::GetLeaksBetweenCavities(const QString& cavity1, const QString& cavity2, CModelData* model,
                                           CZoSubsystemTable& out) const
{
    out.Clear();
    if (!model)
        return 0;
    // The leaks come from the data set that owns the model, which may be another one than this.
    // That is why the lookups, which serve this data set's trims, are used below just when the two
    // are the same.
    const auto* owner = DynamicDowncast<CSEAModelData>(model->GetParent());
    const CZoTrimDatabase* db = owner ? owner->GetTrimDatabase() : nullptr;
    if (!db)
        return 0;
    const QStringList plates = m_lookups ? m_lookups->PlatesBetween(*model, Plain(cavity1), Plain(cavity2))
                                         : model->GetPlatesBetweenCavities(Plain(cavity1), Plain(cavity2));
    for (const QString& plate : plates) {
        const CZoTrimMapSet* set = m_lookups && owner == this ? m_lookups->TrimSet(*db, plate) : db->GetTrimSet(plate);
        if (!set)
            continue;
        // One entry per leak and not per plate: two plates with 2 leaks and 1 leak give three
        // names, each made of the plate's and the leak's name.
        for (int i = 0; i < set->GetLeakCount(); ++i)
            out.Add(Text(RevoStr::LeakBetweenCavities, {plate, set->GetLeak(i)->GetName()}));
    }
    return out.GetCount();
}

std::unique_ptr<CZoSubsystemTable> CSEAModelData::GetCavityFaceTable(CModelData* model, const QString& cavity) const
{
    if (!model || !model->GetSubsystemSet())
        return nullptr;
    QString name = cavity;
    // The name is tried as given and then without its wave mark. The form the model knows is used
    // for everything that follows.
    if (!model->GetCavity(name))
        name = Plain(cavity);
    if (!model->GetCavity(name))
        return nullptr;
    auto table = std::make_unique<CZoSubsystemTable>();
    // An opening has no shell to be named after, so it appears by its number, for example "Face
    // 12".
    for (const CModelFace* face : model->GetFacesOfCavity(name))
        table->Add(face->IsOpening() ? QStringLiteral("Face %1").arg(face->GetNumber()) : face->GetShell());
    if (m_lookups) {
        // An update asks for every cavity: one pass over the junctions, not one per cavity.
        for (const QString& junction : m_lookups->UserJunctionsOf(*model, name))
            table->Add(junction);
    } else if (const CModelJunctionSet* junctions = model->GetJunctionSet()) {
        for (int i = 0; i < junctions->GetJunctionCount(); ++i) {
            const CModelJunction* j = junctions->GetJunction(i);
            if (j && j->GetJunctionKind() == CModelJunction::kindUserDefined
                && j->GetSubsystemTable().GetIndex(name) >= 0)
                table->Add(j->GetName());
        }
    }
    return table;
}

// --- one-watt CLFs -----------------------------------------------------------------------------------

bool CSEAModelData::CalcOneWattClf(const QString& source, const QString& receiver, CHSEAResultData* result,
                                   double* out, int count, bool solve, bool showProgress)
{
    if (!result || !out || count < 0 || count > GetFreqCount())
        return false;
    if (solve) {
        // The result takes over the band flags before it is solved, so that it works on the same
        // bands as this data set. With `solve` false the caller must pass a result already solved
        // with unit power at `source`.
        for (int b = 0; b < GetFreqCount(); ++b)
            result->SetBandFlag(b, GetBandFlag(b));
        if (!result->SetUnitInputPower(source) || !result->Update(this, showProgress ? 1 : 0, 0, 0))
            return false;
    }
    std::vector<double> tdlf(static_cast<size_t>(count));
    std::vector<double> ratio(static_cast<size_t>(count));
    if (!ExtractTotalDlf(receiver, tdlf.data(), count)
        || !result->GetEnergyRatioArray(source, receiver, ratio.data(), count, 0))
        return false;
    for (int b = 0; b < count; ++b) {
        // The coupling is the receiver's total loss factor times the energy ratio of the pair:
        // 0.02 and a ratio of 0.5 give 0.01.
        const double value = tdlf[size_t(b)] * ratio[size_t(b)];
        // A band without a finite ratio (no energy at the source) holds no coupling.
        out[b] = GetBandFlag(b) && std::isfinite(value) ? value : 0.0;
    }
    return true;
}

CZoClfFunc* CSEAModelData::MakeResultClfData(CMElement* data, const QString& name1, const QString& name2)
{
    auto* sea = DynamicDowncast<CSEAModelData>(data);
    if (!sea || name1.isEmpty() || name2.isEmpty())
        return nullptr;
    const CZoSubsystemTable& table = sea->GetSubsystemTable();
    if (table.GetIndex(name1) < 0 || table.GetIndex(name2) < 0)
        return nullptr;
    return sea->MakeOneWattClfFunc(name1, name2);
}

CZoClfFunc* CSEAModelData::MakeOneWattClfFunc(const QString& name1, const QString& name2)
{
    if (name1 == name2)
        return nullptr;
    const int bands = GetFreqCount();
    // The temporary result stays outside the project; it reads its modal densities from here.
    CHSEAResultData result(this, QStringLiteral("tmp"), nullptr, nullptr);
    result.SetDetachedBase(this);
    // The function may exist under either order of the names, so both are tried before a new one
    // is made. A reused one can therefore hold the pair the other way round.
    CZoClfFunc* f = DynamicDowncast<CZoClfFunc>(FindOne(Text(RevoStr::OneWattClfName, {name2, name1}), -1, true));
    if (!f)
        f = DynamicDowncast<CZoClfFunc>(FindOne(Text(RevoStr::OneWattClfName, {name1, name2}), -1, true));
    bool made = false;
    if (!f) {
        f = new CZoClfFunc(Text(RevoStr::OneWattClfName, {name1, name2}), name1, name2, bands, this,
                           ElementType::ClfFunc);
        made = true;
    }
    f->SetDataCount(bands);
    f->SetDataIndices(BandCentres(*this));
    std::vector<double> forward(static_cast<size_t>(bands));
    std::vector<double> backward(static_cast<size_t>(bands));
    // One temporary result serves both directions. The second call solves it again with the power
    // at the other subsystem, so the forward values must be copied out before it runs; a failed
    // first direction skips the second.
    const bool ok = CalcOneWattClf(name1, name2, &result, forward.data(), bands, true, true)
        && CalcOneWattClf(name2, name1, &result, backward.data(), bands, true, true);
    if (!ok) {
        // A failure removes the function even if it existed before, so no values of an earlier
        // state stay on show. One just made that has no parent is deleted directly, as no tree
        // would free it.
        if (f->GetParent()) {
            // A function from an earlier call may be shown in the project window.
            if (!made)
                RevoContext().NotifyElementRemoving(-1, f);
            f->GetParent()->DeleteChild(f, true);
        } else if (made) {
            delete f;
        }
        return nullptr;
    }
    // Each direction is stored in the column of its source. In a function found as (name2, name1),
    // name1 has index 1, so the forward values go to column 1. A name the function does not know
    // falls back to the order of the arguments.
    const int i1 = f->GetIndex(name1);
    const int i2 = f->GetIndex(name2);
    for (int b = 0; b < bands; ++b) {
        f->DataValue(b, i1 < 0 ? 0 : i1) = forward[size_t(b)];
        f->DataValue(b, i2 < 0 ? 1 : i2) = backward[size_t(b)];
    }
    return f;
}
