/*
 * Keeps coupling loss factor spectra for pairs of subsystems in a tree: directly under this
 * element, in a common group and in groups named after a subsystem. A lookup goes from the special
 * to the general: the named group or its mirrored counterpart, then the common group, then the
 * direct children. One function holds both directions of its pair, so callers name source and
 * receiver and the code picks the side of the source. New functions go into the common group, and
 * the whole tree can be written and read as bracketed text blocks.
 */
#include "model/CGClfData.h"

#include "model/CGClfGroup.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "element/CZoClfFunc.h"
#include "element/CZoData.h"
#include "element/CZoTextFile.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"

#include <algorithm>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CGClfData, CMElement)

namespace {

// Groups are named and looked up by this form, so names that differ only in their wave mark share
// one group. RemoveWaveSign changes its argument, hence the copy.
QString PlainName(const QString& name)
{
    QString plain = name;
    CGfxUtil::RemoveWaveSign(plain);
    return plain;
}

// Unlike group names, the pair is compared with its wave marks. A function stored as (A, B) also
// answers for (B, A), so callers must ask GetIndex for the side.
bool Matches(const CZoClfFunc* f, const QString& a, const QString& b)
{
    const QString s1 = f->GetSubsystem(0);
    const QString s2 = f->GetSubsystem(1);
    return (s1 == a && s2 == b) || (s1 == b && s2 == a);
}

// "[name]" without its brackets; false when the line is not bracketed.
bool StripBrackets(const QString& line, QString& name)
{
    if (line.size() < 2 || !line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
        return false;
    // Only the outer brackets go: "[a[1]]" gives "a[1]", and "[]" gives an empty name and still
    // succeeds.
    name = line.mid(1, line.size() - 2);
    return true;
}

} // namespace

CGClfData::CGClfData(CMElement* parent, int bandType, double startFreq, double endFreq)
    : CMElement(QStringLiteral("Global CLFs"), parent, ElementType::GlobalClfData),
      m_bandType(bandType),
      m_startFreq(startFreq),
      m_endFreq(endFreq)
{
}

// Existing functions keep their points and their band axis. Their length can then differ from the
// new bands, which is why the lookups test a band against the function's own count.
void CGClfData::SetBandInfo(int bandType, double startFreq, double endFreq)
{
    m_bandType = bandType;
    m_startFreq = startFreq;
    m_endFreq = endFreq;
}

// --- groups ---------------------------------------------------------------------------------

CGClfGroup* CGClfData::FindSrcGroup(const QString& source, bool symmetric) const
{
    if (source.isEmpty())
        return nullptr;
    const QString plain = PlainName(source);
    if (auto* g = DynamicDowncast<CGClfGroup>(FindOne(plain, ElementType::Folder, true)))
        return g;
    if (!symmetric)
        return nullptr;
    // The counterpart is tried only after the exact name has failed, so a subsystem with a group
    // of its own is never answered from the mirrored one.
    QString mirrored = source;
    if (!CGfxUtil::GetSymmetricSubsystem(mirrored))
        return nullptr;
    return DynamicDowncast<CGClfGroup>(FindOne(PlainName(mirrored), ElementType::Folder, true));
}

// Does not look for a group of the same name; GetCommonGroup and AddClfToGroup call FindSrcGroup
// first to avoid a second one.
CGClfGroup* CGClfData::CreateGroup(const QString& name)
{
    return new CGClfGroup(PlainName(name), this);
}

CGClfGroup* CGClfData::GetCommonGroup()
{
    if (CGClfGroup* g = FindSrcGroup(CGClfGroup::CommonGroupName(), false))
        return g;
    return CreateGroup(CGClfGroup::CommonGroupName());
}

// --- lookups --------------------------------------------------------------------------------

CZoClfFunc* CGClfData::FindPairIn(const CMElement* place, const QString& a, const QString& b)
{
    // Null is a normal argument here, because FindClf passes in the common group even when it has
    // not been made yet. Only direct children are searched, so a search of this element does not
    // reach into its groups.
    if (!place)
        return nullptr;
    for (CMElement* child : place->GetChildren()) {
        auto* f = DynamicDowncast<CZoClfFunc>(child);
        if (f && Matches(f, a, b))
            return f;
    }
    return nullptr;
}

CZoClfFunc* CGClfData::FindClf(const QString& source, const QString& receiver, const QString& groupName,
                               bool recurse) const
{
    if (!groupName.isEmpty()) {
        if (const CGClfGroup* g = FindSrcGroup(groupName, true)) {
            if (CZoClfFunc* f = FindPairIn(g, source, receiver))
                return f;
            // Without recurse, a group that exists but lacks the pair ends the search. A name that
            // has no group still goes on to the common group and the top level.
            if (!recurse)
                return nullptr;
        }
    }
    if (CZoClfFunc* f = FindPairIn(FindSrcGroup(CGClfGroup::CommonGroupName(), false), source, receiver))
        return f;
    return FindPairIn(this, source, receiver);
}

bool CGClfData::GetClfSpectrum(const QString& source, const QString& receiver, double* out, int count,
                               const QString& groupName) const
{
    // The whole output is preset, so a failed lookup and bands past the function's end both read
    // kNoValue. With count 30 and 21 bands in the function, out[21] to out[29] keep it.
    for (int i = 0; i < count; ++i)
        out[i] = kNoValue;
    const CZoClfFunc* f = FindClf(source, receiver, groupName, true);
    if (!f)
        return false;
    const int side = f->GetIndex(source);
    const int n = std::min(count, f->GetDataCount());
    for (int i = 0; i < n; ++i)
        out[i] = f->DataValue(i, side);
    return true;
}

double CGClfData::GetClfValue(const QString& source, const QString& receiver, int band,
                              const QString& groupName) const
{
    const CZoClfFunc* f = FindClf(source, receiver, groupName, true);
    if (!f || band < 0 || band >= f->GetDataCount())
        return kNoValue;
    return f->DataValue(band, f->GetIndex(source));
}

// --- edits ----------------------------------------------------------------------------------

CZoClfFunc* CGClfData::CreateClf(const QString& source, const QString& receiver, int connectionCode)
{
    // With equal names the two sides could not be told apart. The wave marks count in this test,
    // so two wave types of one subsystem do make a pair.
    if (source == receiver)
        return nullptr;
    const COctaveManager bands = GetBands();
    auto* f = new CZoClfFunc(QString(), source, receiver, bands.GetFreqCount(), nullptr, ElementType::ClfFunc);
    for (int b = 0; b < bands.GetFreqCount(); ++b)
        f->DataIndex(b) = bands.GetFreq(b);
    SetClfName(f, connectionCode);
    // No test for an existing pair is made before this; GetOrCreateClf looks first.
    GetCommonGroup()->AddChild(f);
    return f;
}

CZoClfFunc* CGClfData::GetOrCreateClf(const QString& source, const QString& receiver, int connectionCode,
                                      CZoData* data)
{
    if (source == receiver)
        return nullptr;
    // The empty group name limits the search to the common group and the top level. A pair held
    // only by another group is not found, and a common one is made beside it.
    CZoClfFunc* f = FindClf(source, receiver, QString(), true);
    if (!f)
        f = CreateClf(source, receiver, connectionCode);
    // Values are copied by band index, which makes sense only for equal band counts. f is not null
    // here, since CreateClf refuses only equal names and those were turned away above.
    if (data && data->GetFreqCount() == f->GetDataCount()) {
        const int count = f->GetDataCount();
        std::vector<double> forward(size_t(count), 0.0);
        std::vector<double> backward(size_t(count), 0.0);
        const int s = f->GetIndex(source);
        const int r = f->GetIndex(receiver);
        // A direction the data set cannot give is left as it was rather than filled with junk.
        if (count > 0 && data->ExtractClf(source, receiver, forward.data(), count))
            for (int b = 0; b < count; ++b)
                f->DataValue(b, s) = forward[size_t(b)];
        if (count > 0 && data->ExtractClf(receiver, source, backward.data(), count))
            for (int b = 0; b < count; ++b)
                f->DataValue(b, r) = backward[size_t(b)];
    }
    return f;
}

void CGClfData::SetClfName(CZoClfFunc* func, int connectionCode)
{
    if (!func)
        return;
    // One test chooses both the ID and the name, so the two agree. The names are taken in the
    // function's stored order, which may be the reverse of a caller's source and receiver.
    const bool connected = connectionCode == 0x01 || connectionCode == 0x11;
    func->SetID(connected ? ElementType::ConnectionPlain : ElementType::ConnectionOther);
    func->SetName(RevoContext().FormatString(connected ? RevoStr::ClfConnectionName : RevoStr::ClfOtherName,
                                             QStringList{func->GetSubsystem(0), func->GetSubsystem(1)}));
}

bool CGClfData::AddClfToGroup(CZoClfFunc* func, const QString& groupName, bool keepExisting)
{
    if (!func)
        return false;
    // Mirroring is off, or the function could land in the group of the counterpart subsystem.
    CGClfGroup* group = FindSrcGroup(groupName, false);
    if (!group)
        group = CreateGroup(groupName);
    if (CZoClfFunc* existing = FindPairIn(group, func->GetSubsystem(0), func->GetSubsystem(1))) {
        // Must come before the deletion below, which would otherwise destroy the very function
        // being added.
        if (existing == func)
            return true;
        // On false the function has not been added and stays with the caller.
        if (keepExisting)
            return false;
        group->DeleteChild(existing, true);
    }
    group->AddChild(func);
    return true;
}

bool CGClfData::ClearClf(const QString& source, const QString& receiver, int band)
{
    // Sets one direction to 0 and leaves the other side of the function alone; band -1 means the
    // whole spectrum.
    auto clear = [&](CZoClfFunc* f) {
        if (!f)
            return false;
        const int side = f->GetIndex(source);
        if (side < 0)
            return false;
        if (band == -1) {
            for (int b = 0; b < f->GetDataCount(); ++b)
                f->DataValue(b, side) = 0.0;
            return f->GetDataCount() > 0;
        }
        if (band < 0 || band >= f->GetDataCount())
            return false;
        f->DataValue(band, side) = 0.0;
        return true;
    };
    // Groups can hold their own function for the pair, so each is visited after the general
    // lookup. The common group may be cleared twice, which changes nothing. In the loop the call
    // stands left of the ||, so it runs even when an earlier one has succeeded.
    bool any = clear(FindClf(source, receiver, QString(), true));
    for (CMElement* child : GetChildren())
        if (auto* g = DynamicDowncast<CGClfGroup>(child))
            any = clear(FindPairIn(g, source, receiver)) || any;
    return any;
}

int CGClfData::RemoveEmptyClfs()
{
    CMElementList all;
    // The functions are collected first, because deleting children while walking them would upset
    // the walk. The class filter is what makes the static_cast below valid.
    Find(RUNTIME_CLASS(CZoClfFunc), all, true);
    int removed = 0;
    for (CMElement* e : all) {
        auto* f = static_cast<CZoClfFunc*>(e);
        bool present = false;
        // One value at the limit or above, in either direction, keeps the function. NaN fails the
        // comparison and so counts as absent.
        for (double v : f->GetValues())
            if (v >= kPresentLimit) {
                present = true;
                break;
            }
        if (!present && f->GetParent()) {
            f->GetParent()->DeleteChild(f, true);
            ++removed;
        }
    }
    return removed;
}

// --- text block -----------------------------------------------------------------------------

bool CGClfData::Export(CZoTextFile& file) const
{
    if (!file.WriteString(QStringLiteral("[%1]\n").arg(GetName())))
        return false;
    for (const CMElement* child : GetChildren())
        if (const auto* f = DynamicDowncast<CZoClfFunc>(child))
            if (!f->Export(file))
                return false;
    // Import takes this empty line as the end of the block, so it is written even when there are
    // no functions.
    if (!file.WriteString(QStringLiteral("\n")))
        return false;
    // A second pass, because functions and groups may be mixed among the children: a direct
    // function written after a group's heading would be read back as part of that group.
    for (const CMElement* child : GetChildren()) {
        const auto* g = DynamicDowncast<CGClfGroup>(child);
        if (!g)
            continue;
        if (!file.WriteString(QStringLiteral("[%1]\n").arg(g->GetName())))
            return false;
        for (const CMElement* gc : g->GetChildren())
            if (const auto* f = DynamicDowncast<CZoClfFunc>(gc))
                if (!f->Export(file))
                    return false;
        if (!file.WriteString(QStringLiteral("\n")))
            return false;
    }
    return true;
}

// Parses everything into local holders and touches the tree only after the last line was read, so
// a malformed file leaves the element unchanged. Present children stay, and the imported ones are
// added beside them.
bool CGClfData::Import(CZoTextFile& file)
{
    const COctaveManager bands = GetBands();
    using Funcs = std::vector<std::unique_ptr<CZoClfFunc>>;

    // Functions until the empty line that ends a block; false on a malformed function.
    auto readFuncs = [&](Funcs& out) {
        for (;;) {
            auto f = std::make_unique<CZoClfFunc>(QString(), QString(), QString(), bands.GetFreqCount(), nullptr,
                                                  ElementType::ClfFunc);
            // False means either the closing empty line or a malformed function; only the file's
            // error state tells them apart.
            if (!f->Import(file)) {
                // Every block ends with an empty line: a block that meets the end of the file was cut.
                if (!file.HasError() && file.IsAtEnd())
                    file.SetError(QStringLiteral("%1, line %2: the file ends inside the global CLFs (it was cut short)")
                                      .arg(file.GetFileName())
                                      .arg(file.GetLineNumber()));
                return !file.HasError();
            }
            for (int b = 0; b < f->GetDataCount() && b < bands.GetFreqCount(); ++b)
                f->DataIndex(b) = bands.GetFreq(b);
            out.push_back(std::move(f));
        }
    };

    QString line;
    QString name;
    // No error is set here for an absent block, so a caller that must tell it from a read failure
    // has to ask the file.
    if (!file.ReadString(line) || line.isEmpty())
        return false;
    if (!StripBrackets(line, name)) {
        file.SetError(QStringLiteral("%1, line %2: \"[name]\" expected").arg(file.GetFileName()).arg(file.GetLineNumber()));
        return false;
    }
    Funcs top;
    if (!readFuncs(top))
        return false;
    std::vector<std::pair<QString, Funcs>> groups;
    // readFuncs has already consumed the empty line that closes each group, so a further one at
    // this point ends the whole section, as does the end of the file.
    while (file.ReadString(line) && !line.isEmpty()) {
        QString groupName;
        if (!StripBrackets(line, groupName)) {
            file.SetError(
                QStringLiteral("%1, line %2: \"[group]\" expected").arg(file.GetFileName()).arg(file.GetLineNumber()));
            return false;
        }
        Funcs funcs;
        if (!readFuncs(funcs))
            return false;
        groups.emplace_back(groupName, std::move(funcs));
    }
    if (file.HasError())
        return false;

    SetName(name);
    // Until this point the unique_ptrs own the functions and free them on an early return; release
    // hands them to the tree.
    for (auto& f : top)
        AddChild(f.release());
    for (auto& [groupName, funcs] : groups) {
        CGClfGroup* g = CreateGroup(groupName);
        for (auto& f : funcs)
            g->AddChild(f.release());
    }
    return true;
}

void CGClfData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kSchema);
        // The band type is stored with a fixed 32 bits, so loading reads it through an int32_t and
        // not straight into the member.
        ar << int32_t(m_bandType) << m_startFreq << m_endFreq;
        return;
    }
    ar.ReadSchema(kSchema, "CGClfData");
    int32_t bandType = -1;
    double start = 0.0;
    double end = 0.0;
    ar >> bandType >> start >> end;
    m_bandType = bandType;
    m_startFreq = start;
    m_endFreq = end;
}

CClassAllowList CGClfData::AllowedChildClasses() const
{
    // Export writes just these two classes; a child of another class would be missing from the
    // text.
    return CClassAllowList{RUNTIME_CLASS(CZoClfFunc), RUNTIME_CLASS(CGClfGroup)};
}
