/*
 * Keeps an editable copy of an SEA data set and overlays global CLFs on it for one source at a
 * time. The eta matrix holds -density * CLF at (receiver row, source column) and density * total
 * DLF on the diagonal. Edits arrive as update records and change either this matrix or the global
 * CLF functions. For a solve, the matrix is copied to a work matrix and the global CLFs that apply
 * to the source are subtracted there, so the stored matrix stays free of them. Global CLFs also
 * mark connections and enter the solve stamp.
 */
#include "model/CHSEAModelData.h"

#include "model/CEtaMatrixCorrection.h"

#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoStringList.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CStampHash.h"
#include "model/CUpdateLog.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include <cmath>
#include <functional>

IMPLEMENT_SERIAL(CHSEAModelData, CSEAModelData)

namespace {

// Strips the wave mark, so that the wave fields of one subsystem compare equal and can be looked
// up in the connection table.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

bool IsFlexural(const QString& name)
{
    return CGfxUtil::GetWaveType(name, 1) == CGfxUtil::kWaveFlexural;
}

} // namespace

// These names are the lookup keys of the experimental children. With a changed text, children
// stored under the old name are no longer found.
const QString CHSEAModelData::kExpTDlfsName = QStringLiteral("Exp TDLFs");
const QString CHSEAModelData::kExpErsName = QStringLiteral("Exp ERs");
const QString CHSEAModelData::kExpCoherenceName = QStringLiteral("Exp Coherence");

CHSEAModelData::CHSEAModelData(CSEAModelData* source, CMElement* parent, int clfConstraint, int dlfConstraint,
                               int keepReciprocity, int symmetricCopy)
    : CSEAModelData(QString(), parent, ElementType::HybridData, -1, 0.0, 0.0),
      ClfConstraint(clfConstraint),
      DlfConstraint(dlfConstraint),
      KeepClfReciprocity(keepReciprocity),
      SymmetricCopy(symmetricCopy),
      m_names(std::make_unique<CZoStringList>())
{
    SetName(RevoContext().FormatString(RevoStr::UserDataName,
                                       {QStringLiteral("Hybrid SEA Model"), QString::number(GetCreationCount())}));
    SetModified(true);
    if (source)
        CopyFrom(source);
    ClfConstraint = 1;
    DlfConstraint = 1;
}

CHSEAModelData::~CHSEAModelData() = default;

// --- copy and storage ----------------------------------------------------------------------------

bool CHSEAModelData::CopyFrom(const CSEAModelData* source)
{
    // Values come first, then global CLFs, then connections; if the values cannot be copied,
    // nothing after them is touched.
    if (!CopyValuesFrom(source))
        return false;
    CopyGlobalClfData(source);
    if (source != this) {
        // The global CLFs first: their couplings count among the connections.
        TakeConnections(*source);
        if (!GetProject())
            MarkGlobalClfConnections(FindGlobalClfData());
    }
    // Fills the work matrix right away, so that it reflects the copied values and not those held
    // before.
    GetSourceEtaMatrix(QString());
    return true;
}

void CHSEAModelData::CopyGlobalClfData(const CSEAModelData* source)
{
    if (!source)
        return;
    // Global CLF data is preferred; user CLFs are looked up only when the source has none.
    CMElement* found = source->FindOne(ElementType::GlobalClfData, true);
    if (found == source)
        found = nullptr;
    CMElement* userClfs = found ? nullptr : source->FindOne(ElementType::UserClfData, true);

    // Loops because more than one global set may exist, and deletes through the parent because a
    // set can sit deeper than a direct child.
    while (CGClfData* own = FindGlobalClfData())
        own->GetParent()->DeleteChild(own, true);

    if (found && found->IsKindOf(RUNTIME_CLASS(CGClfData))) {
        found->Duplicate(this);
        return;
    }
    // Created even when there are no user CLFs to copy. An empty set is enough for
    // ApplyGlobalClfUpdate to add functions later, while without a set it refuses the record.
    auto* global = new CGClfData(this, GetFreqDomainType(), GetStartFreq(), GetEndFreq());
    // User CLFs stand in for global ones: they hold for every source, as functions directly
    // below the global CLF data do.
    if (userClfs)
        for (CMElement* child : userClfs->GetChildren())
            if (child->IsKindOf(RUNTIME_CLASS(CZoClfFunc)))
                child->Duplicate(global);
}

void CHSEAModelData::Serialize(CArchive& ar)
{
    CSEAModelData::Serialize(ar);
    if (ar.IsStoring()) {
        // The read branch below takes the fields in exactly this order: the name list, the four
        // option flags, then m_state. A new field needs a change in both branches and in the
        // schema.
        ar.WriteSchema(kHybridSchema);
        ar.WriteObject(m_names.get());
        ar << int32_t(ClfConstraint) << int32_t(DlfConstraint) << int32_t(KeepClfReciprocity)
           << int32_t(SymmetricCopy) << int32_t(m_state);
        return;
    }
    ar.ReadSchema(kHybridSchema, "CHSEAModelData");
    // The list and the numbers are read into locals before a member changes, so an exception
    // halfway leaves these members as they were.
    std::unique_ptr<CZoStringList> names(ar.ReadObjectAs<CZoStringList>(CClassAllowList{RUNTIME_CLASS(CZoStringList)}));
    int32_t values[5] = {};
    for (int32_t& v : values)
        ar >> v;
    // A missing list is replaced by an empty one, which keeps m_names non-null for the next store.
    m_names = names ? std::move(names) : std::make_unique<CZoStringList>();
    ClfConstraint = values[0];
    DlfConstraint = values[1];
    KeepClfReciprocity = values[2];
    SymmetricCopy = values[3];
    m_state = values[4];
}

CClassAllowList CHSEAModelData::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CMElement)};
}

// --- work matrix ---------------------------------------------------------------------------------

CGClfData* CHSEAModelData::FindGlobalClfData() const
{
    // Searches below the children and returns the first match in child order. An element with the
    // right type id but another class is passed over.
    for (CMElement* child : GetChildren()) {
        CMElement* found = child->FindOne(ElementType::GlobalClfData, true);
        if (auto* g = DynamicDowncast<CGClfData>(found))
            return g;
    }
    return nullptr;
}

// The matrix can differ between sources as soon as one CLF function exists at any depth below the
// global data; an empty global set does not count.
bool CHSEAModelData::HasSourceDependentMatrix() const
{
    const CGClfData* global = FindGlobalClfData();
    return global && global->FindOne(RUNTIME_CLASS(CZoClfFunc), true) != nullptr;
}

CZoMatFunc* CHSEAModelData::GetSourceEtaMatrix(const QString& source)
{
    CZoMatFunc* matrix = GetEtaMatrix();
    if (!matrix)
        return nullptr;
    // One work matrix is reused for all sources, so the returned pointer shows the last source
    // asked for. The full copy of the stored matrix below is what removes the previous source's
    // global CLFs; without it they would add up from call to call.
    CZoMatFunc* work = GetWorkMatrix();
    if (!work) {
        work = new CZoMatFunc(matrix->GetName(), matrix->GetRowTable(), matrix->GetColTable(), matrix->GetDataCount(),
                              nullptr, matrix->GetID());
        SetWorkMatrix(work);
    }
    *work = *matrix;
    ApplyGlobalClfs(source);
    return work;
}

// Contributions add up: functions directly below the global data (filtered by source), then the
// source's own group, then the common group. If a pair has a CLF of 0.001 directly and 0.002 in
// the common group, its entry falls by 0.003 times the density. The last two calls are unfiltered
// because choosing the group has already settled which source they belong to.
void CHSEAModelData::ApplyGlobalClfs(const QString& source)
{
    const CGClfData* global = FindGlobalClfData();
    if (!global || !GetWorkMatrix())
        return;
    ApplyGlobalClfGroup(global, source, true);
    if (const CGClfGroup* own = global->FindSrcGroup(source, true))
        ApplyGlobalClfGroup(own, source, false);
    if (const CGClfGroup* common = global->FindSrcGroup(CGClfGroup::CommonGroupName(), false))
        ApplyGlobalClfGroup(common, source, false);
}

// Subtracts density * CLF from the off-diagonal entries of the work matrix and leaves the diagonal
// alone. With a density of 50 and a CLF of 0.002 the entry falls by 0.1. Only direct children are
// read; nested groups are left to ApplyGlobalClfs.
void CHSEAModelData::ApplyGlobalClfGroup(const CMElement* group, const QString& source, bool filtered)
{
    CZoMatFunc* work = GetWorkMatrix();
    const CZoVecFunc* density = GetModalDensity();
    if (!work || !density || !group)
        return;
    const IRevoProjectContext& context = RevoContext();
    const QString plainSource = Plain(source);
    // With the filter on, a direction counts if it starts at the current source or at a subsystem
    // that is not an input. So when A and B are both inputs and A is the source, A -> B counts and
    // B -> A does not.
    auto applies = [&](const QString& from) {
        if (!filtered)
            return true;
        const QString plainFrom = Plain(from);
        return plainFrom == plainSource || !context.IsInputSubsystem(plainFrom);
    };
    for (const CMElement* child : group->GetChildren()) {
        const auto* f = DynamicDowncast<CZoClfFunc>(child);
        if (!f)
            continue;
        // Matrix and density are looked up separately by name, since their tables may be ordered
        // differently. A pair missing from either is skipped.
        const int a = work->GetColIndex(f->GetSubsystem(0));
        const int b = work->GetColIndex(f->GetSubsystem(1));
        const int da = density->GetIndex(f->GetSubsystem(0));
        const int db = density->GetIndex(f->GetSubsystem(1));
        if (a < 0 || b < 0 || da < 0 || db < 0)
            continue;
        const bool forward = applies(f->GetSubsystem(0));
        const bool backward = applies(f->GetSubsystem(1));
        const int bands = std::min({work->GetDataCount(), f->GetDataCount(), density->GetDataCount()});
        for (int band = 0; band < bands; ++band) {
            // A direction switched off by the filter starts as 0, but the step below raises it to
            // kMinClf when the other direction is non-zero. It is therefore tiny, not absent.
            double g1 = forward ? f->DataValue(band, 0) : 0.0;
            double g2 = backward ? f->DataValue(band, 1) : 0.0;
            // A coupling must exist both ways or the energy balance loses a path.
            if (g1 != 0.0 && g2 == 0.0)
                g2 = kMinClf;
            else if (g2 != 0.0 && g1 == 0.0)
                g1 = kMinClf;
            // Column a is the sending subsystem, so its density weights the entry in row b; the
            // next line does the same for the way back.
            work->DataValue(band, b, a) -= density->DataValue(band, da) * g1;
            work->DataValue(band, a, b) -= density->DataValue(band, db) * g2;
        }
    }
}

// Extends the base stamp with what ApplyGlobalClfs reads from the global data. If that method
// starts to depend on something else, it has to be added here too, or the change would leave the
// stamp as it was.
uint64_t CHSEAModelData::SolveInputStamp() const
{
    CStampHash hash;
    const uint64_t base = CSEAModelData::SolveInputStamp();
    hash.AddBytes(&base, sizeof base);
    const IRevoProjectContext& context = RevoContext();
    // Groups are found by name and the filter asks which subsystems are inputs: both count.
    const std::function<void(const CMElement*, int)> walk = [&](const CMElement* element, int depth) {
        for (const CMElement* child : element->GetChildren()) {
            // The depth tells a function directly below the global data from the same function
            // inside a group, where the filter works differently.
            hash.Add(depth);
            hash.Add(child->GetName());
            if (const auto* f = DynamicDowncast<CZoClfFunc>(child)) {
                for (int i = 0; i < 2; ++i) {
                    hash.Add(f->GetSubsystem(i));
                    hash.Add(context.IsInputSubsystem(Plain(f->GetSubsystem(i))) ? 1 : 0);
                }
                // The count goes in before the raw values, so that value lists of different
                // lengths stay distinct.
                hash.Add(int(f->GetValues().size()));
                hash.AddBytes(f->GetValues().data(), f->GetValues().size() * sizeof(double));
            }
            walk(child, depth + 1);
        }
    };
    if (const CGClfData* global = FindGlobalClfData())
        walk(global, 0);
    return hash.Value();
}

// --- connections ---------------------------------------------------------------------------------

bool CHSEAModelData::UpdateConnectionInfo()
{
    if (!CSEAModelData::UpdateConnectionInfo())
        return false;
    // Runs after the base update, because it adds its flag to the connections found there.
    return MarkGlobalClfConnections(FindGlobalClfData());
}

// Walks the groups recursively and flags each pair whose CLF reaches kMinClf in a band. It returns
// false only for a null group; results of nested groups are not passed up.
bool CHSEAModelData::MarkGlobalClfConnections(CMElement* group)
{
    if (!group)
        return false;
    const CZoSubsystemTable& plain = GetConnectionTable();
    // Iterates over a copy of the child list, so that a change to the list inside the loop cannot
    // invalidate the iteration.
    for (CMElement* child : std::vector<CMElement*>(group->GetChildren())) {
        auto* f = DynamicDowncast<CZoClfFunc>(child);
        if (!f) {
            MarkGlobalClfConnections(child);
            continue;
        }
        // Connections are kept per plain subsystem, so CLFs of different wave fields of one pair
        // mark the same entry.
        const int p = plain.GetIndex(Plain(f->GetSubsystem(0)));
        const int q = plain.GetIndex(Plain(f->GetSubsystem(1)));
        if (p < 0 || q < 0)
            continue;
        const int bands = std::min(f->GetDataCount(), GetFreqCount());
        for (int band = 0; band < bands; ++band) {
            // The two directions are tested separately. The flag is OR-ed in, which keeps what
            // other kinds of coupling have already set.
            if (std::fabs(f->DataValue(band, 0)) >= kMinClf)
                SetConnection(p, q, band, uint8_t(GetConnection(p, q, band) | kConnOther));
            if (std::fabs(f->DataValue(band, 1)) >= kMinClf)
                SetConnection(q, p, band, uint8_t(GetConnection(q, p, band) | kConnOther));
        }
        // The name depends on the connection in band 0, so it is set after the loop has updated
        // the flags.
        CGClfData::SetClfName(f, GetConnection(p, q, 0));
    }
    return true;
}

// --- edits ---------------------------------------------------------------------------------------

int CHSEAModelData::ApplyUpdateLog(CUpdateLog* log)
{
    // Returns 0 for no log, 1 for an empty one, otherwise the number of records applied. A log in
    // which every record is refused therefore also gives 0.
    if (!log)
        return 0;
    if (log->GetUpdateCount() == 0)
        return 1;
    int applied = 0;
    for (int i = 0; i < log->GetUpdateCount();) {
        // Refused records are taken out, and i stays because the next record moves into that
        // place. Of three records with the second refused, two remain in the log and the result is
        // 2.
        if (ApplyHybridUpdate(log->GetUpdate(i))) {
            ++applied;
            ++i;
        } else {
            log->RemoveUpdate(i);
        }
    }
    ClearWorkFolder();
    return applied;
}

bool CHSEAModelData::ApplyHybridUpdate(CUpdateRecord* record)
{
    bool ok = false;
    if (record) {
        // Each handler checks its own record and stores the old value in it. A null record or a
        // kind not listed here counts as refused.
        switch (record->m_kind) {
        case CUpdateRecord::kDirectClf:
        case CUpdateRecord::kDirectClf2:
            ok = ApplyClfUpdate(record);
            break;
        case CUpdateRecord::kGlobalClf:
            ok = ApplyGlobalClfUpdate(record);
            break;
        case CUpdateRecord::kTotalDlf:
            ok = ApplyTotalDlfUpdate(record);
            break;
        case CUpdateRecord::kMatrixEntry:
            ok = ApplyMatrixUpdate(record);
            break;
        default:
            break;
        }
    }
    if (ok)
        SetModified(true);
    ClearWorkFolder();
    return ok;
}

// A result of -1 has two meanings, told apart by *hasMirror: true means the mirrored name is
// missing from the table, false means the name has no mirrored counterpart and the edit stays
// one-sided.
int CHSEAModelData::SymmetricIndex(const QString& name, bool* hasMirror) const
{
    QString mirrored = name;
    *hasMirror = CGfxUtil::GetSymmetricSubsystem(mirrored);
    return *hasMirror ? GetSubsystemTable().GetIndex(mirrored) : -1;
}

bool CHSEAModelData::ApplyClfUpdate(CUpdateRecord* record)
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n)
        return false;
    const int s = M->GetColIndex(record->m_first);
    const int r = M->GetColIndex(record->m_second);
    // A subsystem has no coupling to itself; its diagonal entry holds the total DLF and is changed
    // through ApplyTotalDlfUpdate.
    if (s < 0 || r < 0 || s == r || record->m_band < 0 || record->m_band >= M->GetDataCount())
        return false;
    const int band = record->m_band;
    // The old value is read before the comparison, so the record carries it even when it is
    // refused for changing nothing.
    record->m_oldValue = ExtractClf(record->m_first, record->m_second, band);
    if (record->m_newValue == record->m_oldValue || !std::isfinite(record->m_newValue))
        return false;
    // Turns the CLF into a matrix entry: a density of 20 and a CLF of 0.005 give -0.1. The
    // diagonal is kept in the next call, so the total DLF stays and the intrinsic part takes up
    // the difference.
    const double value = -n->DataValue(band, s) * record->m_newValue;
    bool ok = SetCoupling(band, r, s, value, true);
    if (ok && SymmetricCopy) {
        bool sMirror = false;
        bool rMirror = false;
        const int ss = SymmetricIndex(record->m_first, &sMirror);
        const int rs = SymmetricIndex(record->m_second, &rMirror);
        if (sMirror && rMirror) {
            if (ss < 0 || rs < 0)
                return false;
            ok = SetCoupling(band, rs, ss, value, true);
        }
    }
    return ok;
}

// Edits a global CLF function instead of the matrix. The stored eta matrix is untouched; the
// change takes effect when GetSourceEtaMatrix next builds the work matrix.
bool CHSEAModelData::ApplyGlobalClfUpdate(CUpdateRecord* record)
{
    CGClfData* global = FindGlobalClfData();
    if (!global || record->m_band < 0 || !std::isfinite(record->m_newValue))
        return false;
    // Finds the pair's function or makes one, passing on whether the plain subsystems are
    // connected in band 0.
    auto pairFunc = [&](const QString& source, const QString& receiver) -> CZoClfFunc* {
        if (CZoClfFunc* f = global->FindClf(source, receiver, QString(), true))
            return f;
        return global->GetOrCreateClf(source, receiver, IsConnected(Plain(source), Plain(receiver), 0));
    };
    CZoClfFunc* f = pairFunc(record->m_first, record->m_second);
    if (!f || record->m_band >= f->GetDataCount())
        return false;
    // The function may be stored in the opposite order, so the column is taken from the position
    // of the source name and not assumed to be 0.
    const int side = f->GetIndex(record->m_first);
    record->m_oldValue = f->DataValue(record->m_band, side);
    if (record->m_newValue == record->m_oldValue)
        return false;
    f->DataValue(record->m_band, side) = record->m_newValue;
    if (SymmetricCopy) {
        QString source = record->m_first;
        QString receiver = record->m_second;
        // Both ends need a mirrored name, otherwise only the first function changes. The names are
        // replaced in place and then used for the lookup.
        if (CGfxUtil::GetSymmetricSubsystem(source) && CGfxUtil::GetSymmetricSubsystem(receiver)) {
            CZoClfFunc* mirrored = pairFunc(source, receiver);
            if (mirrored && record->m_band < mirrored->GetDataCount())
                mirrored->DataValue(record->m_band, mirrored->GetIndex(source)) = record->m_newValue;
        }
    }
    return true;
}

// Sets the diagonal entry through SetTotalDlf, which multiplies by the density and may also adjust
// the other waves of a plate.
bool CHSEAModelData::ApplyTotalDlfUpdate(CUpdateRecord* record)
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n)
        return false;
    const int s = M->GetColIndex(record->m_first);
    if (s < 0 || record->m_band < 0 || record->m_band >= M->GetDataCount())
        return false;
    // A total DLF that is not positive and finite would make the band's system unsolvable.
    if (!(record->m_newValue > 0.0) || !std::isfinite(record->m_newValue))
        return false;
    record->m_oldValue = ExtractTotalDlf(record->m_first, record->m_band);
    if (record->m_newValue == record->m_oldValue)
        return false;
    if (!SetTotalDlf(record->m_band, s, record->m_newValue))
        return false;
    if (SymmetricCopy) {
        bool mirror = false;
        const int ms = SymmetricIndex(record->m_first, &mirror);
        if (mirror) {
            if (ms < 0)
                return false;
            // The mirrored subsystem gets the same DLF, not the same matrix entry: SetTotalDlf
            // weights it with that subsystem's own density.
            return SetTotalDlf(record->m_band, ms, record->m_newValue);
        }
    }
    return true;
}

// Writes the value straight into row m_second, column m_first, with no density factor or sign
// change. Unlike ApplyClfUpdate it accepts equal names, which address the diagonal, and does not
// require the pair to be coupled already.
bool CHSEAModelData::ApplyMatrixUpdate(CUpdateRecord* record)
{
    CZoMatFunc* M = GetEtaMatrix();
    if (!M)
        return false;
    const int s = M->GetColIndex(record->m_first);
    const int r = M->GetColIndex(record->m_second);
    const int band = record->m_band;
    if (s < 0 || r < 0 || band < 0 || band >= M->GetDataCount() || !std::isfinite(record->m_newValue))
        return false;
    record->m_oldValue = M->DataValue(band, r, s);
    if (record->m_newValue == record->m_oldValue)
        return false;
    M->DataValue(band, r, s) = record->m_newValue;
    SetModified(true);
    if (SymmetricCopy) {
        bool sMirror = false;
        bool rMirror = false;
        const int ss = SymmetricIndex(record->m_first, &sMirror);
        const int rs = SymmetricIndex(record->m_second, &rMirror);
        if (sMirror && rMirror) {
            if (ss < 0 || rs < 0)
                return false;
            M->DataValue(band, rs, ss) = record->m_newValue;
        }
    }
    return true;
}

bool CHSEAModelData::IsPlateBlock(int s) const
{
    // Spreading by position alone would hit other plates and cavities in single-wave models.
    const CZoSubsystemTable& table = GetSubsystemTable();
    // The block ends at s, so two entries must come before it. For s = 6 the extensional wave has
    // to be at 4, the shear wave at 5 and the flexural wave at 6, all of one subsystem.
    if (s < 2 || s >= table.GetCount())
        return false;
    const QString& f = table.GetAt(s);
    const QString& e = table.GetAt(s - 2);
    const QString& sh = table.GetAt(s - 1);
    return CGfxUtil::GetWaveType(f, 1) == CGfxUtil::kWaveFlexural
        && CGfxUtil::GetWaveType(e, 1) == CGfxUtil::kWaveExtensional
        && CGfxUtil::GetWaveType(sh, 1) == CGfxUtil::kWaveShear && Plain(e) == Plain(f) && Plain(sh) == Plain(f);
}

// Changes an existing coupling entry and, for a pair of plates, optionally scales all nine wave
// couplings with it. With keepDiagonal the total DLF of the column stays; without it the column
// sum stays, and with it the intrinsic DLF.
bool CHSEAModelData::SetCoupling(int band, int row, int column, double value, bool keepDiagonal)
{
    CZoMatFunc* M = GetEtaMatrix();
    if (!M || band < 0 || band >= M->GetDataCount() || row < 0 || column < 0
        || row >= M->GetRowSubsystemCount() || column >= M->GetColSubsystemCount() || !std::isfinite(value))
        return false;
    // Coupling entries are negative, so a value of zero or above is no coupling. It leaves the
    // entry alone and counts as success, which StoreClfPair needs when only one direction has a
    // CLF.
    if (value >= 0.0)
        return true;
    const double old = M->DataValue(band, row, column);
    // An uncoupled pair is reported and refused, so this method cannot create a coupling. The test
    // also protects the division by `old` in the spread branch.
    if (old == 0.0) {
        RevoContext().Message(RevoStr::MsgNotCoupled,
                              {M->GetColSubsystem(column), M->GetRowSubsystem(row),
                               CGfxUtil::GetManipulatedFrequencyString(GetFreq(band))},
                              IRevoUserInteraction::kIconError);
        return false;
    }
    // Needs the constraint switched off and a flexural wave with its complete plate block at both
    // ends; otherwise the index arithmetic below would reach other subsystems.
    const bool spread = !ClfConstraint && IsFlexural(M->GetRowSubsystem(row)) && IsFlexural(M->GetColSubsystem(column))
        && IsPlateBlock(row) && IsPlateBlock(column);
    if (!spread) {
        M->DataValue(band, row, column) = value;
        // With old = -0.1 and value = -0.3 the diagonal grows by 0.2, so the column sum does not
        // change.
        if (!keepDiagonal)
            M->DataValue(band, column, column) -= value - old;
    } else {
        // Scales the 3 x 3 block by the ratio of the flexural entry: from -0.1 to -0.3 each entry
        // is tripled. Entries that are zero stay zero.
        const double ratio = value / old;
        for (int i = row - 2; i <= row; ++i) {
            for (int j = column - 2; j <= column; ++j) {
                const double before = M->DataValue(band, i, j);
                const double after = before * ratio;
                M->DataValue(band, i, j) = after;
                if (!keepDiagonal)
                    M->DataValue(band, j, j) -= after - before;
            }
        }
    }
    SetModified(true);
    return true;
}

bool CHSEAModelData::SetTotalDlf(int band, int s, double tdlf)
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n || band < 0 || band >= M->GetDataCount() || band >= n->GetDataCount() || s < 0
        || s >= M->GetColSubsystemCount())
        return false;
    // The density index is looked up by name, as the density table need not follow the matrix
    // columns.
    const int ns = n->GetIndex(M->GetColSubsystem(s));
    if (ns < 0)
        return false;
    // Must be written before the column sum below, which includes the diagonal.
    M->DataValue(band, s, s) = tdlf * n->DataValue(band, ns);
    if (!DlfConstraint && IsFlexural(M->GetColSubsystem(s)) && IsPlateBlock(s) && n->DataValue(band, ns) > 0.0) {
        double sum = 0.0;
        // The couplings are negative, so the sum over the column is density * intrinsic DLF. With
        // a density of 10 and a total DLF of 0.05 the diagonal is 0.5; couplings of -0.2 leave
        // 0.3, an intrinsic DLF of 0.03.
        for (int32_t k : M->GetColCouplings(s))
            sum += M->GetCouplingValues(k)[band];
        const double idlf = sum / n->DataValue(band, ns);
        // The extensional and shear waves take over the intrinsic DLF while their couplings stay.
        // With a density of 4 and couplings of -0.08 the diagonal becomes 0.03 * 4 + 0.08 = 0.2, a
        // total DLF of 0.05.
        for (int m = s - 2; m < s; ++m) {
            const int nm = n->GetIndex(M->GetColSubsystem(m));
            if (nm < 0)
                continue;
            double others = 0.0;
            for (int32_t k : M->GetColCouplings(m))
                if (M->GetCouplingRow(k) != m)
                    others += M->GetCouplingValues(k)[band];
            M->DataValue(band, m, m) = idlf * n->DataValue(band, nm) - others;
        }
    }
    SetModified(true);
    return true;
}

// A subsystem that is not in the model is skipped and still gives true; only a null function gives
// false. Bands without a positive finite value keep the DLF they had.
bool CHSEAModelData::StoreTotalDlfFunc(const CZoDlfFunc* dlf, int count)
{
    if (!dlf)
        return false;
    const int s = GetSubsystemTable().GetIndex(dlf->GetSubsystem());
    if (s < 0)
        return true;
    const int bands = std::min(count, dlf->GetDataCount());
    for (int band = 0; band < bands; ++band)
        if (dlf->DataValue(band) > 0.0 && std::isfinite(dlf->DataValue(band)))
            SetTotalDlf(band, s, dlf->DataValue(band));
    return true;
}

// Stores both directions of a pair. Column 0 of the function must be the CLF from a to b and
// column 1 the one from b to a.
bool CHSEAModelData::StoreClfPair(const CZoClfFunc* pair, int a, int b, int count, bool keepDiagonal)
{
    const CZoVecFunc* n = GetModalDensity();
    const CZoMatFunc* M = GetEtaMatrix();
    if (!pair || !n || !M || a < 0 || b < 0)
        return false;
    const int na = n->GetIndex(M->GetColSubsystem(a));
    const int nb = n->GetIndex(M->GetColSubsystem(b));
    if (na < 0 || nb < 0)
        return false;
    const int bands = std::min({count, pair->GetDataCount(), n->GetDataCount()});
    for (int band = 0; band < bands; ++band) {
        const double f = pair->DataValue(band, 0);
        const double g = pair->DataValue(band, 1);
        // Written as a negated comparison so that NaN is skipped along with zero and negative
        // values.
        if (!(f > 0.0) && !(g > 0.0))
            continue;
        double ba = -n->DataValue(band, na) * f;
        double ab = -n->DataValue(band, nb) * g;
        // Reciprocity means density * CLF is equal both ways, so both entries take the mean.
        // Densities 10 and 40 with CLFs 0.02 and 0.01 give -0.2 and -0.4, hence -0.3, which stands
        // for CLFs of 0.03 and 0.0075. A one-sided CLF is not averaged, since that would halve it.
        if (KeepClfReciprocity && f > 0.0 && g > 0.0)
            ba = ab = 0.5 * (ba + ab);
        // The first refused entry ends the call with false; bands stored before it keep their new
        // values.
        if (!SetCoupling(band, a, b, ab, keepDiagonal))
            return false;
        if (!SetCoupling(band, b, a, ba, keepDiagonal))
            return false;
    }
    return true;
}

bool CHSEAModelData::CheckEtaMatrix(bool showDialog, int mode)
{
    CEtaMatrixCorrection check(this);
    // A negative result is a failure. With 0, or with the dialog switched off, the matrix is
    // accepted without asking; otherwise the user has to confirm with OK.
    const int result = check.CheckAndCorrect();
    if (result < 0)
        return false;
    if (result == 0 || !showDialog)
        return true;
    return RevoContext().UserInteraction().ShowEtaMatrixCorrections(check, mode != 0) == IRevoUserInteraction::kIdOk;
}

// --- text ----------------------------------------------------------------------------------------

bool CHSEAModelData::Export(CZoTextFile& file)
{
    // The global CLFs follow the base text, and Import reads the two parts in the same order.
    if (!CSEAModelData::Export(file))
        return false;
    if (const CGClfData* global = FindGlobalClfData())
        return global->Export(file);
    return true;
}

bool CHSEAModelData::Import(CZoTextFile& file)
{
    if (!CSEAModelData::Import(file))
        return false;
    // Reads into a set without a parent first, so that a failed import leaves the present global
    // CLFs in place.
    auto global = std::make_unique<CGClfData>(nullptr, GetFreqDomainType(), GetStartFreq(), GetEndFreq());
    if (!global->Import(file))
        return false;
    // The text's global CLFs replace what the data set held.
    while (CGClfData* own = FindGlobalClfData())
        own->GetParent()->DeleteChild(own, true);
    // Ownership passes to this data set, which deletes the child from now on.
    AddChild(global.release());
    return true;
}

// --- experimental functions ------------------------------------------------------------------------

CZoVecFunc* CHSEAModelData::FindExpTDlfs() const
{
    return DynamicDowncast<CZoVecFunc>(FindOneChild(kExpTDlfsName));
}

CZoMatFunc* CHSEAModelData::FindExpErs() const
{
    return DynamicDowncast<CZoMatFunc>(FindOneChild(kExpErsName));
}

CZoMatFunc* CHSEAModelData::FindExpCoherence() const
{
    return DynamicDowncast<CZoMatFunc>(FindOneChild(kExpCoherenceName));
}

CZoVecFunc* CHSEAModelData::CreateExpTDlfs()
{
    // Removes every child of that name before making the new one, so pointers obtained earlier
    // from FindExpTDlfs are no longer valid after this call.
    while (CMElement* old = FindOneChild(kExpTDlfsName))
        DeleteChild(old, true);
    // Passing this set as the parent attaches the vector, so the caller must not delete the
    // returned pointer.
    auto* v = new CZoVecFunc(kExpTDlfsName, GetSubsystemTable(), GetFreqCount(), this, ElementType::TotalDlf);
    for (int i = 0; i < GetFreqCount(); ++i)
        v->DataIndex(i) = GetFreq(i);
    return v;
}

// Takes the diagonal of the matrix as total DLFs. The existing vector is replaced even when the
// matrix is null or has no columns.
int CHSEAModelData::SetExpTDlfs(const CZoMatFunc* matrix)
{
    CZoVecFunc* v = CreateExpTDlfs();
    if (!matrix || matrix->GetColSubsystemCount() == 0)
        return 0;
    const int bands = std::min(v->GetDataCount(), matrix->GetDataCount());
    for (int c = 0; c < matrix->GetColSubsystemCount(); ++c) {
        const QString& name = matrix->GetColSubsystem(c);
        // Column, row and target position are each found by name, because the three tables may
        // differ in order. A name missing from one of them is skipped.
        const int k = v->GetIndex(name);
        const int r = matrix->GetRowIndex(name);
        if (k < 0 || r < 0)
            continue;
        for (int band = 0; band < bands; ++band)
            v->DataValue(band, k) = matrix->DataValue(band, r, c);
    }
    // This is the number of columns in the matrix, including those skipped above.
    return matrix->GetColSubsystemCount();
}

// Carries the experimental DLFs of `base` over to this set by scaling them with the change in the
// calculated total DLF.
void CHSEAModelData::UpdateExpTDlfs(CHSEAModelData* base)
{
    if (!base)
        return;
    const CZoVecFunc* baseExp = base->FindExpTDlfs();
    const CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    const CZoMatFunc* bM = base->GetEtaMatrix();
    const CZoVecFunc* bn = base->GetModalDensity();
    // Checked before CreateExpTDlfs, so that missing input does not cost the set its existing
    // vector.
    if (!baseExp || !M || !n || !bM || !bn)
        return;
    CZoVecFunc* v = CreateExpTDlfs();
    for (int i = 0; i < v->GetSubsystemCount(); ++i) {
        const QString& name = v->GetSubsystem(i);
        // Each of the five tables is searched by name; a subsystem absent from one of them gets no
        // scaled value.
        const int e = baseExp->GetIndex(name);
        const int s = M->GetColIndex(name);
        const int ns = n->GetIndex(name);
        const int bs = bM->GetColIndex(name);
        const int bns = bn->GetIndex(name);
        if (e < 0 || s < 0 || ns < 0 || bs < 0 || bns < 0)
            continue;
        const int bands = std::min({v->GetDataCount(), baseExp->GetDataCount(), M->GetDataCount(), bM->GetDataCount()});
        for (int j = 0; j < bands; ++j) {
            const double a = GetTDlfValue(bM, bn, bs, j);
            const double b = GetTDlfValue(M, n, s, j);
            // With a calculated DLF of 0.02 in the base and 0.03 here, an experimental 0.04
            // becomes 0.03 / 0.02 * 0.04 = 0.06. Both DLFs must be positive and finite, which also
            // rules out a division by zero.
            if (a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b))
                v->DataValue(j, i) = b / a * baseExp->DataValue(j, e);
        }
    }
}
