/*
 * Makes, finds, renames, saves and loads the CLF, DLF and input power functions of one data set,
 * and derives from them which subsystems are connected. The kind in m_kind ties these together:
 * creating functions sets it, UpdateConnectionInfo picks by it which children to look at, and
 * Export writes its title, by which Import chooses the function class to read. CLF and DLF
 * functions are found by a name formed from their subsystems, so function names serve as keys and
 * must follow every rename. The subclass at the end also remembers a source name, taken from the
 * subsystem table after an import.
 */
#include "model/CHSEAGeneralData.h"

#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoTextFile.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <algorithm>
#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(CHSEAGeneralData, CZoData)
IMPLEMENT_SERIAL(C1WInputPowerData, CHSEAGeneralData)

namespace {

constexpr uint16_t kOneWattSchema = 101;

QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

QString Text(int id, const QStringList& args)
{
    return RevoContext().FormatString(id, args);
}

// A bending-wave field or a cavity: the subsystems user data may name.
bool IsFlexuralOrCavity(const QString& name)
{
    return CGfxUtil::GetWaveType(name, 0) == CGfxUtil::kWaveFlexural;
}

// Starts at the parent, so an element is not its own project, and gives the nearest project above;
// null for an element outside a project.
const CHSEAProject* ProjectOf(const CMElement* e)
{
    for (const CMElement* p = e ? e->GetParent() : nullptr; p; p = p->GetParent())
        if (auto* project = DynamicDowncast<CHSEAProject>(p))
            return project;
    return nullptr;
}

} // namespace

CHSEAGeneralData::CHSEAGeneralData(const QString& name, CMElement* parent, int typeId, int bandType,
                                   double startFreq, double endFreq)
    : CZoData(name, parent, typeId, bandType, startFreq, endFreq)
{
    SetMergeOrder(0);
    // Directly below a model project the name is rebuilt from the given name and the creation
    // count, so sets given the same name can be told apart. Elsewhere the name stays as passed.
    if (parent && parent->GetID() == ElementType::ModelProject)
        SetName(Text(RevoStr::UserDataName, {name, QString::number(GetCreationCount())}));
}

CHSEAGeneralData::~CHSEAGeneralData() = default;

int CHSEAGeneralData::KindOfType(int typeId)
{
    switch (typeId) {
    case kClfDlfDataType:
        return kClfDlfMatrix;
    case ElementType::UserClfData:
        return kClfs;
    case ElementType::UserTdlfData:
        return kTotalDlfs;
    case ElementType::UserOtherData:
        return kIntrinsicDlfs;
    case ElementType::InputPowerData:
        return kInputPowers;
    default:
        return kNone;
    }
}

// These titles are part of the text format. Export writes them and Import compares the header line
// with them for equality, so each must stay letter for letter as it is or existing files no longer
// read.
QString CHSEAGeneralData::KindTitle(int kind)
{
    switch (kind) {
    case kClfDlfMatrix:
        return QStringLiteral("[CLFs/Total DLFs]");
    case kClfs:
        return QStringLiteral("[CLFs]");
    case kTotalDlfs:
        return QStringLiteral("[Total DLFs]");
    case kIntrinsicDlfs:
        return QStringLiteral("[Intrindic DLFs]");
    case kInputPowers:
        return QStringLiteral("[Input powers]");
    default:
        return QString();
    }
}

// Lists names that are not yet in the subsystem table, without making duplicates, then has the
// connection info made anew from the project's subsystems. Outside a project that second step is
// left out. Callers set m_kind first, since the connection update chooses its branch by it.
void CHSEAGeneralData::AfterFunctionAdded(const QStringList& names)
{
    for (const QString& name : names)
        if (GetSubsystemTable().GetIndex(name) < 0)
            GetSubsystemTable().Add(name);
    if (const CHSEAProject* project = ProjectOf(this))
        CreateConnectionInfo(project->GetSubsystemTable());
}

// --- functions -----------------------------------------------------------------------------------

CZoClfFunc* CHSEAGeneralData::CreateClfFunc(const QString& source, const QString& receiver, CZoData* data, bool refill)
{
    if (source == receiver)
        return nullptr;
    // The lookup accepts either order, so a function stored as (B, A) is reused for a request (A,
    // B). From here on the function's own order counts, not the order of the arguments.
    CZoClfFunc* f = GetClf(source, receiver, false);
    if (f && !refill)
        return f;
    if (!f) {
        f = new CZoClfFunc(Text(RevoStr::ClfFuncName, {source, receiver}), source, receiver, GetFreqCount(), this,
                           ElementType::ClfFunc);
        m_kind = kClfs;
        AfterFunctionAdded({source, receiver});
    }
    const int count = f->GetDataCount();
    // Both columns start at zero and are written back in full, so a refill without a data set, or
    // without such a pair in it, resets an existing function to 0. Bands beyond the other
    // function's count also become 0.
    std::vector<double> forward(size_t(count), 0.0);
    std::vector<double> backward(size_t(count), 0.0);
    if (data) {
        const CZoClfFunc* pair = data->ExtractClf(f->GetSubsystem(0), f->GetSubsystem(1));
        if (pair)
            for (int i = 0; i < count && i < pair->GetDataCount(); ++i) {
                // The other data set may hold the pair the other way round, so each column is
                // looked up by subsystem name. If this function holds (A, B) and the other one (B,
                // A), the values for A come from the other's column 1 and land in column 0 here.
                forward[size_t(i)] = pair->DataValue(i, pair->GetIndex(f->GetSubsystem(0)));
                backward[size_t(i)] = pair->DataValue(i, pair->GetIndex(f->GetSubsystem(1)));
            }
    }
    for (int i = 0; i < count; ++i) {
        f->DataValue(i, 0) = forward[size_t(i)];
        f->DataValue(i, 1) = backward[size_t(i)];
        f->DataIndex(i) = GetFreq(i);
    }
    return f;
}

CZoDlfFunc* CHSEAGeneralData::CreateTotalDlfFunc(const QString& subsystem, CZoData* data, bool refill)
{
    // An existing function is returned with its values untouched unless a refill is asked for;
    // then it is overwritten in place, so pointers to it stay good.
    CZoDlfFunc* f = FindTotalDlfFunc(subsystem);
    if (f && !refill)
        return f;
    if (!f)
        f = new CZoDlfFunc(Text(RevoStr::TotalDlfName, {subsystem}), subsystem, GetFreqCount(), this,
                           ElementType::TotalDlf);
    const int count = f->GetDataCount();
    std::vector<double> values(size_t(count), 0.0);
    // A failed extraction may have written part of the buffer, so it is wiped and the function
    // gets zeros instead of a mixture.
    if (data && !data->ExtractTotalDlf(subsystem, values.data(), count))
        std::fill(values.begin(), values.end(), 0.0);
    for (int i = 0; i < count; ++i) {
        f->DataValue(i) = values[size_t(i)];
        f->DataIndex(i) = GetFreq(i);
    }
    // The kind follows the function made or refilled last, and Export puts all functions of the
    // set under that one title.
    m_kind = kTotalDlfs;
    AfterFunctionAdded({subsystem});
    return f;
}

CZoDlfFunc* CHSEAGeneralData::CreateIntrinsicDlfFunc(const QString& subsystem, CZoData* data, bool refill)
{
    // Works like the total DLF case but under another name pattern and element type, so a
    // subsystem can have one function of each without the lookups mixing them up.
    CZoDlfFunc* f = FindIntrinsicDlfFunc(subsystem);
    if (f && !refill)
        return f;
    if (!f)
        f = new CZoDlfFunc(Text(RevoStr::IntrinsicDlfName, {subsystem}), subsystem, GetFreqCount(), this,
                           ElementType::IntrinsicDlf);
    const int count = f->GetDataCount();
    std::vector<double> values(size_t(count), 0.0);
    if (data && !data->ExtractIntrinsicDlf(subsystem, values.data(), count))
        std::fill(values.begin(), values.end(), 0.0);
    for (int i = 0; i < count; ++i) {
        f->DataValue(i) = values[size_t(i)];
        f->DataIndex(i) = GetFreq(i);
    }
    m_kind = kIntrinsicDlfs;
    AfterFunctionAdded({subsystem});
    return f;
}

CZoPowerFunc* CHSEAGeneralData::CreateInputPowerFunc(const QString& subsystem, int inputKind)
{
    // The input kind is the index into this table, so the order of the rows is tied to the values
    // callers pass.
    static constexpr struct {
        int type;
        int nameId;
    } kInputs[] = {
        {ElementType::InputPowerFunc, RevoStr::InputPowerFuncName},
        {ElementType::EnergyFunc, RevoStr::TargetEnergyFuncName},
        {ElementType::InputFuncKind2, RevoStr::TargetPressureFuncName},
        {ElementType::InputFuncKind3, RevoStr::TargetVelocityFuncName},
    };
    if (inputKind < 0 || inputKind > 3)
        return nullptr;
    // The subsystem is listed before the search, so it gets into the table even when the function
    // already exists. No connection update follows, as input powers connect nothing.
    if (GetSubsystemTable().GetIndex(subsystem) < 0)
        GetSubsystemTable().Add(subsystem);
    const QString name = Text(kInputs[inputKind].nameId, {subsystem});
    // The name pattern differs by input kind, so one subsystem may have a function for each of the
    // four. An existing one is returned with its values kept.
    if (auto* existing = DynamicDowncast<CZoPowerFunc>(FindOne(name, -1, true)))
        return existing;
    auto* f = new CZoPowerFunc(name, subsystem, GetFreqCount(), this, kInputs[inputKind].type);
    for (int i = 0; i < f->GetDataCount(); ++i) {
        // A new input starts at 1 in every band instead of the 0 used for loss factors.
        f->DataValue(i) = 1.0;
        f->DataIndex(i) = GetFreq(i);
    }
    m_kind = kInputPowers;
    return f;
}

// The first name must be a bending field or cavity in every case. If the second one is too, the
// result is a CLF function whatever the type of this data set; otherwise the element type decides
// which function the first name gets.
CMElement* CHSEAGeneralData::AddUserFunction(const QString& name1, const QString& name2)
{
    if (!IsFlexuralOrCavity(name1))
        return nullptr;
    if (IsFlexuralOrCavity(name2))
        return CreateClfFunc(name1, name2, nullptr, false);
    switch (GetID()) {
    case ElementType::UserTdlfData:
        return CreateTotalDlfFunc(name1);
    case ElementType::InputPowerData:
        return CreateInputPowerFunc(name1, kInputPower);
    case ElementType::UserOtherData:
        return CreateIntrinsicDlfFunc(name1);
    default:
        return nullptr;
    }
}

// The search goes by the function name built from the two subsystems, first as asked and then
// reversed. A function whose name does not follow the pattern is not found, even if its subsystems
// match.
CZoClfFunc* CHSEAGeneralData::GetClf(const QString& source, const QString& receiver, bool noReverse) const
{
    if (auto* f = DynamicDowncast<CZoClfFunc>(FindOne(Text(RevoStr::ClfFuncName, {source, receiver}), -1, true)))
        return f;
    if (noReverse)
        return nullptr;
    return DynamicDowncast<CZoClfFunc>(FindOne(Text(RevoStr::ClfFuncName, {receiver, source}), -1, true));
}

// After a hit in reversed order the caller's names are exchanged, so that source matches column 0
// and receiver column 1. Asking for (B, A) when (A, B) is stored leaves source as A and receiver
// as B. Without a hit the names stay as they were.
CZoClfFunc* CHSEAGeneralData::FindClfSwap(QString& source, QString& receiver, bool noReverse) const
{
    CZoClfFunc* f = GetClf(source, receiver, noReverse);
    if (f && f->GetSubsystem(0) == receiver && f->GetSubsystem(1) == source && source != receiver)
        std::swap(source, receiver);
    return f;
}

double CHSEAGeneralData::ExtractClf(const QString& source, const QString& receiver, int band)
{
    const CZoClfFunc* f = GetClf(source, receiver, false);
    if (!f || band < 0 || band >= f->GetDataCount())
        return kNoValue;
    // Each function holds both directions, one column per subsystem, and the source's column is
    // the one from source to receiver. Swapping the two arguments therefore finds the same
    // function but reads the other column.
    const int side = f->GetIndex(source);
    return side < 0 ? kNoValue : f->DataValue(band, side);
}

bool CHSEAGeneralData::ExtractClf(const QString& source, const QString& receiver, double* out, int count)
{
    const CZoClfFunc* f = GetClf(source, receiver, false);
    // Asking for more bands than the function has is refused as a whole. Each false return comes
    // before the first write, so the caller's buffer is then unchanged.
    if (!f || count > f->GetDataCount())
        return false;
    const int side = f->GetIndex(source);
    if (side < 0)
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = f->DataValue(i, side);
    return true;
}

CZoDlfFunc* CHSEAGeneralData::FindTotalDlfFunc(const QString& subsystem) const
{
    return DynamicDowncast<CZoDlfFunc>(FindOne(Text(RevoStr::TotalDlfName, {subsystem}), -1, true));
}

CZoDlfFunc* CHSEAGeneralData::FindIntrinsicDlfFunc(const QString& subsystem) const
{
    return DynamicDowncast<CZoDlfFunc>(FindOne(Text(RevoStr::IntrinsicDlfName, {subsystem}), -1, true));
}

CZoPowerFunc* CHSEAGeneralData::FindInputPowerFunc(const QString& subsystem) const
{
    // Compares the stored subsystem instead of a name, because the name depends on the input kind.
    // With several kinds for one subsystem, the first child wins.
    for (CMElement* child : GetChildren())
        if (auto* f = DynamicDowncast<CZoPowerFunc>(child); f && f->GetSubsystem() == subsystem)
            return f;
    return nullptr;
}

CZoMatFunc* CHSEAGeneralData::GetClfDlfMatrix() const
{
    return FindMatrixChild(kClfDlfMatrixType);
}

// Renames the subsystem in the table, in the children's own subsystem fields and in their names.
// The last part is what keeps GetClf and the DLF lookups working, since they search by names built
// from the new subsystem name. The result speaks of the children only: it is false when just the
// set's name or its table changed.
bool CHSEAGeneralData::ReplaceSubsystemName(const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return false;
    SetName(QString(GetName()).replace(oldName, newName));
    const int k = GetSubsystemTable().GetIndex(oldName);
    if (k >= 0)
        GetSubsystemTable().SetAt(k, newName);
    bool changed = false;
    for (CMElement* child : GetChildren()) {
        if (auto* f = DynamicDowncast<CZoClfFunc>(child)) {
            QString a = f->GetSubsystem(0);
            QString b = f->GetSubsystem(1);
            if (a == oldName || b == oldName) {
                // Both sides are set in one call, so the one that does not match is passed back as
                // it was.
                f->SetSubsystems(a == oldName ? newName : a, b == oldName ? newName : b);
                changed = true;
            }
        } else if (auto* d = DynamicDowncast<CZoDlfFunc>(child); d && d->GetSubsystem() == oldName) {
            d->SetSubsystem(newName);
            changed = true;
        } else if (auto* p = DynamicDowncast<CZoPowerFunc>(child); p && p->GetSubsystem() == oldName) {
            p->SetSubsystem(newName);
            changed = true;
        } else if (auto* m = DynamicDowncast<CZoMatFunc>(child)) {
            CZoSubsystemTable rows = m->GetRowTable();
            CZoSubsystemTable cols = m->GetColTable();
            const int r = rows.GetIndex(oldName);
            const int c = cols.GetIndex(oldName);
            if (r >= 0 || c >= 0) {
                // Rename in place: SetTables would match entries by the old names and drop them.
                if (r >= 0)
                    rows.SetAt(r, newName);
                if (c >= 0)
                    cols.SetAt(c, newName);
                m->RenameTables(rows, cols);
                changed = true;
            }
        } else {
            // Other element types, and DLF or power functions of other subsystems, skip the name
            // change below.
            continue;
        }
        child->SetName(QString(child->GetName()).replace(oldName, newName));
    }
    return changed;
}

// --- connections ---------------------------------------------------------------------------------

int CHSEAGeneralData::PlainIndex(const QString& name) const
{
    // The wave mark is stripped before the search, so a marked and an unmarked name of one
    // subsystem give the same connection index; negative when it is not listed.
    return GetConnectionTable().GetIndex(Plain(name));
}

// Marks, per band, the directions in which the children hold a value. Pairs the project's model
// connects get the analytical code, other pairs the other code; without a project every pair
// counts as other. Subsystems missing from the connection table are passed over. The result is
// false when the kind has nothing to mark or the matrix is absent.
bool CHSEAGeneralData::UpdateConnectionInfo()
{
    const CHSEAProject* project = ProjectOf(this);
    auto connected = [&](const QString& a, const QString& b) {
        return project && project->AreConnected(Plain(a), Plain(b));
    };
    const int bands = GetFreqCount();
    switch (m_kind) {
    case kClfDlfMatrix: {
        const CZoMatFunc* m = GetClfDlfMatrix();
        if (!m)
            return false;
        // The index i is used as a row and as a column below, so it must stay inside both counts.
        const int count = std::min(m->GetRowSubsystemCount(), m->GetColSubsystemCount());
        const int points = std::min(bands, m->GetDataCount());
        // Partners k >= i of subsystem i either way, ascending: a pair without a coupling holds 0.
        std::vector<int> partners;
        for (int i = 0; i < count; ++i) {
            const int p = PlainIndex(m->GetColSubsystem(i));
            if (p < 0)
                continue;
            partners.clear();
            // Only partners from i upwards are taken, so each pair is handled once. With couplings
            // (1, 3) and (3, 1), subsystem 1 collects 3 twice, from its row and from its column,
            // and the sort and unique steps leave one; at subsystem 3 the partner 1 is dropped as
            // already done.
            for (int32_t c : m->GetRowCouplings(i))
                if (const int k = m->GetCouplingCol(c); k >= i && k < count)
                    partners.push_back(k);
            for (int32_t c : m->GetColCouplings(i))
                if (const int k = m->GetCouplingRow(c); k >= i && k < count)
                    partners.push_back(k);
            std::sort(partners.begin(), partners.end());
            partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
            for (int k : partners) {
                const int q = PlainIndex(m->GetColSubsystem(k));
                if (q < 0)
                    continue;
                const uint8_t code = connected(m->GetColSubsystem(i), m->GetColSubsystem(k)) ? kConnAnalytical : kConnOther;
                // The matrix stores only couplings that exist, so either direction may be missing;
                // a negative index then means there is nothing to mark that way.
                const int ik = m->FindCoupling(i, k);
                const int ki = m->FindCoupling(k, i);
                for (int band = 0; band < points; ++band) {
                    if (ik >= 0 && m->GetCouplingValues(ik)[band] > 0.0)
                        SetConnection(p, q, band, code);
                    if (ki >= 0 && m->GetCouplingValues(ki)[band] > 0.0)
                        SetConnection(q, p, band, code);
                }
            }
        }
        return true;
    }
    case kClfs:
        for (CMElement* child : GetChildren()) {
            const auto* f = DynamicDowncast<CZoClfFunc>(child);
            if (!f)
                continue;
            const int p = PlainIndex(f->GetSubsystem(0));
            const int q = PlainIndex(f->GetSubsystem(1));
            if (p < 0 || q < 0)
                continue;
            const uint8_t code = connected(f->GetSubsystem(0), f->GetSubsystem(1)) ? kConnAnalytical : kConnOther;
            for (int band = 0; band < std::min(bands, f->GetDataCount()); ++band) {
                // The magnitude is compared with a small limit, so a negative CLF also counts as a
                // connection while numerical dust does not. Column 0 marks first to second, column
                // 1 the way back.
                if (std::fabs(f->DataValue(band, 0)) >= kConnectionLimit)
                    SetConnection(p, q, band, code);
                if (std::fabs(f->DataValue(band, 1)) >= kConnectionLimit)
                    SetConnection(q, p, band, code);
            }
        }
        return true;
    case kTotalDlfs:
    case kIntrinsicDlfs:
        for (CMElement* child : GetChildren()) {
            const auto* f = DynamicDowncast<CZoDlfFunc>(child);
            if (!f)
                continue;
            const int p = PlainIndex(f->GetSubsystem());
            if (p < 0)
                continue;
            // A DLF concerns one subsystem, so it marks the diagonal entry, and only in bands
            // where it is above 0.
            for (int band = 0; band < std::min(bands, f->GetDataCount()); ++band)
                if (f->DataValue(band) > 0.0)
                    SetConnection(p, p, band, kConnAnalytical);
        }
        return true;
    // Input powers link no subsystems, so there is nothing to update.
    default:
        return false;
    }
}

// --- text ----------------------------------------------------------------------------------------

bool CHSEAGeneralData::Export(CZoTextFile& file)
{
    if (!CZoData::Export(file))
        return false;
    // Import reads one line before the title and drops it, so the line break ahead of the title
    // belongs to the format.
    if (!file.WriteString(QStringLiteral("\n%1\n").arg(KindTitle(m_kind))))
        return false;
    for (CMElement* child : GetChildren())
        if (auto* f = DynamicDowncast<CZoFuncElement>(child))
            if (!f->Export(file))
                return false;
    return true;
}

bool CHSEAGeneralData::Import(CZoTextFile& file)
{
    if (!CZoData::Import(file))
        return false;
    QString line;
    QString header;
    // The first line read is the separator and is not looked at; the second must be a section
    // title.
    if (!file.ReadString(line) || !file.ReadString(header)) {
        file.SetError(QStringLiteral("%1, line %2: the file ends before the section of the data (it was cut short)")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber()));
        return false;
    }
    const int bands = GetFreqCount();
    // The title decides which class the loop below creates, so one loop serves all sections. The
    // new functions have no parent and belong to the loop until the section is accepted.
    std::function<CZoFuncElement*()> make;
    if (header == KindTitle(kClfDlfMatrix)) {
        // Sized by the text's name list: a short file may name more than memory holds.
        const uint64_t names = uint64_t(GetSubsystemTable().GetCount());
        QString tooLarge;
        // The number of values grows with the square of the names: 50,000 names mean 2,500,000,000
        // entries per band, beyond a 32-bit integer, hence the 64-bit product. The check must come
        // before the matrix is first constructed, as that is when memory is taken.
        if (!CZoFuncElement::CheckSize(uint64_t(bands), names * names,
                                       QStringLiteral("the matrix of %1 subsystems").arg(names), tooLarge)) {
            file.SetError(QStringLiteral("%1, line %2: %3").arg(file.GetFileName()).arg(file.GetLineNumber()).arg(tooLarge));
            return false;
        }
    }
    if (header == KindTitle(kClfDlfMatrix))
        make = [&] { return new CZoMatFunc(QString(), GetSubsystemTable(), GetSubsystemTable(), bands, nullptr, kClfDlfMatrixType); };
    else if (header == KindTitle(kClfs))
        make = [&] { return new CZoClfFunc(QString(), QString(), QString(), bands, nullptr, ElementType::ClfFunc); };
    else if (header == KindTitle(kTotalDlfs))
        make = [&] { return new CZoDlfFunc(QString(), QString(), bands, nullptr, ElementType::TotalDlf); };
    else if (header == KindTitle(kIntrinsicDlfs))
        make = [&] { return new CZoDlfFunc(QString(), QString(), bands, nullptr, ElementType::IntrinsicDlf); };
    else if (header == KindTitle(kInputPowers))
        make = [&] { return new CZoPowerFunc(QString(), QString(), bands, nullptr, ElementType::InputPowerFunc); };
    else {
        file.SetError(QStringLiteral("%1, line %2: unknown section \"%3\"")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber())
                          .arg(header.left(64)));
        return false;
    }
    std::vector<std::unique_ptr<CZoFuncElement>> read;
    for (;;) {
        std::unique_ptr<CZoFuncElement> f(make());
        // A failed read ends the loop both at the normal end of the section and at a malformed
        // block; the file's error state, looked at after the loop, tells the two apart. The
        // function that failed is discarded here.
        if (!f->Import(file))
            break;
        // The frequencies come from this set's band table, as for functions made by the Create
        // methods.
        for (int i = 0; i < bands && i < f->GetDataCount(); ++i)
            f->DataIndex(i) = GetFreq(i);
        if (f->GetID() == ElementType::InputPowerFunc && !CheckInputPowers(*f, file))
            return false;
        read.push_back(std::move(f));
    }
    // A malformed block keeps nothing of the section.
    if (file.HasError())
        return false;
    // The section must be whole: a file cut between two functions reads without a malformed
    // block, so what a complete file always holds is checked here.
    auto incomplete = [&](const QString& what) {
        file.SetError(QStringLiteral("%1, line %2: %3 (the file ends early)")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber())
                          .arg(what));
        return false;
    };
    // The matrix section has a fixed number of blocks, and input powers can be held against the
    // subsystem table. CLF and DLF sections carry no expected count, so they get no such check.
    if (header == KindTitle(kClfDlfMatrix) && read.size() != 1)
        return incomplete(QStringLiteral("one matrix expected, %1 found").arg(read.size()));
    if (header == KindTitle(kInputPowers)) {
        const CZoSubsystemTable& inputs = GetSubsystemTable();
        for (int i = 0; i < inputs.GetCount(); ++i) {
            // Each listed subsystem needs its own power function; extra functions or a different
            // order are accepted.
            const bool found = std::any_of(read.begin(), read.end(), [&](const auto& f) {
                const auto* power = DynamicDowncast<CZoPowerFunc>(f.get());
                return power && power->GetSubsystem() == inputs.GetAt(i);
            });
            if (!found)
                return incomplete(QStringLiteral("input \"%1\" has no power").arg(inputs.GetAt(i).left(64)));
        }
    }
    // Ownership passes to the element tree only here, after every check, so a failed import leaves
    // no functions of the section behind. What the base class read earlier is not undone.
    for (auto& f : read)
        AddChild(f.release());
    return true;
}

bool CHSEAGeneralData::CheckInputPowers(const CZoFuncElement& f, CZoTextFile& file)
{
    // A negative power gives negative energies, and one near the largest double overflows them.
    const std::vector<double>& values = f.GetValues();
    for (size_t i = 0; i < values.size(); ++i) {
        const double w = values[i];
        // The test is written as what is allowed, so a NaN, which fails both comparisons, is
        // refused like a negative or too large power. The field number in the message counts from
        // 1 with the name first, so the value of band index 0 is field 2.
        if (w >= 0.0 && w <= kMaxInputPower)
            continue;
        // The value line holds the subsystem's name first, then one value per band.
        file.SetError(QStringLiteral("%1, line %2, field %3: the input power %4 W of \"%5\" is not between 0 and %6 W")
                          .arg(file.GetFileName())
                          .arg(file.GetLineNumber())
                          .arg(i + 2)
                          .arg(w, 0, 'g', 9)
                          .arg(f.GetName().left(64))
                          .arg(kMaxInputPower, 0, 'g', 3));
        return false;
    }
    return true;
}

void CHSEAGeneralData::Serialize(CArchive& ar)
{
    CZoData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        ar << int32_t(m_kind);
        return;
    }
    const uint16_t schema = ar.ReadSchema(kSchema, "CHSEAGeneralData");
    int32_t kind = 0;
    ar >> kind;
    // Schemas up to 100 hold a standard data list after the kind. It has to be read here even if
    // nobody needs it, or whatever follows in the archive would be read from the wrong position.
    if (schema <= 100) {
        CZoStdDataList list;
        list.Serialize(ar);
        GetZoStdDataList() = std::move(list);
    }
    m_kind = kind;
}

CClassAllowList CHSEAGeneralData::AllowedChildClasses() const
{
    // Naming the common function base admits CLF, DLF, power and matrix functions alike.
    return CClassAllowList{RUNTIME_CLASS(CZoFuncElement)};
}

// --- one-watt input powers -----------------------------------------------------------------------

C1WInputPowerData::C1WInputPowerData(const QString& name, CMElement* parent, int typeId, int bandType,
                                     double startFreq, double endFreq)
    : CHSEAGeneralData(name.isEmpty() ? QStringLiteral("1W Input Power Data") : name, parent, typeId, bandType,
                       startFreq, endFreq)
{
}

bool C1WInputPowerData::Import(CZoTextFile& file)
{
    if (!CHSEAGeneralData::Import(file)) {
        // A failed import also drops the earlier source name, so it cannot be taken for that of
        // the new file.
        m_sourceName.clear();
        return false;
    }
    // The first name in the table just read becomes the source; later names do not affect it.
    m_sourceName = GetSubsystemTable().GetAt(0);
    return true;
}

void C1WInputPowerData::Serialize(CArchive& ar)
{
    // The base part comes first both ways, followed by this class's own schema number, which is
    // counted apart from the base's.
    CHSEAGeneralData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kOneWattSchema);
        ar << m_sourceName;
        return;
    }
    ar.ReadSchema(kOneWattSchema, "C1WInputPowerData");
    QString name;
    ar >> name;
    m_sourceName = name;
}
