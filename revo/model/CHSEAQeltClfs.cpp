// The hybrid data's mass-law and leak CLFs of cavity pairs: one CLF function per pair kept in
// the folders "QELT Mass Law CLFs" and "QELT Leak CLFs", spread back over the plates (and leaks)
// between the cavities in proportion to their analytical shares.
#include "model/CHSEAModelData.h"

#include "model/CSEAModelLookups.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The name is taken by value because RemoveWaveSign edits its argument in place. The caller's
// string keeps its mark, and the returned mark is dropped here.
QString PlainName(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// The analytical data set that owns the geometry model.
CSEAModelData* OwnerOf(CModelData* model)
{
    return model ? DynamicDowncast<CSEAModelData>(model->GetParent()) : nullptr;
}

// A missing function or a band past its data counts as 0, so callers can add the totals of
// functions with fewer bands, or of none, without checks of their own.
double TotalAt(const CZoCavity2Func* f, int band)
{
    return f && band < f->GetDataCount() ? f->GetTotal(band) : 0.0;
}

// The column is looked up by name, so the two functions may list their subsystems in different
// orders. A name that is absent gives 0.
double ValueOf(const CZoCavity2Func* f, const QString& column, int band)
{
    const int j = f ? f->GetIndex(column) : -1;
    return j >= 0 && band < f->GetDataCount() ? f->DataValue(band, j) : 0.0;
}

// out(band, j) = share(band, j) / total(band) x cavity CLF(band); 0 where total is not positive.
void Spread(CZoCavity2Func* out, const CZoCavity2Func* shares, const std::vector<double>& totals,
            const std::vector<double>& cavityClf)
{
    // `cavityClf` is indexed under the bound of `totals`, so it must be at least as long. With a
    // share of 0.002, a total of 0.008 and a cavity CLF of 0.04, the column gets 0.002 / 0.008 x
    // 0.04 = 0.01.
    for (int b = 0; b < out->GetDataCount() && b < int(totals.size()); ++b)
        for (int j = 0; j < out->GetSubsystemCount(); ++j)
            out->DataValue(b, j) = totals[size_t(b)] > 0.0
                ? ValueOf(shares, out->GetSubsystem(j), b) / totals[size_t(b)] * cavityClf[size_t(b)]
                : 0.0;
}

} // namespace

// These names are also the lookup keys of the folders: with a changed name, functions already
// stored would no longer be found and GetQeltClf would start a new folder.
const QString CHSEAModelData::kQeltMassLawFolderName = QStringLiteral("QELT Mass Law CLFs");
const QString CHSEAModelData::kQeltLeakFolderName = QStringLiteral("QELT Leak CLFs");

CZoClfFunc* CHSEAModelData::GetQeltMassLawClf(const QString& cavity1, const QString& cavity2)
{
    return GetQeltClf(cavity1, cavity2, kQeltMassLawFolderName, RevoStr::MassLawClfName, ElementType::MassLawClf);
}

CZoClfFunc* CHSEAModelData::GetQeltLeakClf(const QString& cavity1, const QString& cavity2)
{
    return GetQeltClf(cavity1, cavity2, kQeltLeakFolderName, RevoStr::LeakClfName, ElementType::LeakClf);
}

// Find or create. The search accepts either order of the cavities, so a pair asked for as (A, B)
// and later as (B, A) shares one function, named in the order of the first request. Use the Find
// methods where a lookup must not add anything to the tree.
CZoClfFunc* CHSEAModelData::GetQeltClf(const QString& cavity1, const QString& cavity2, const QString& folderName,
                                       int nameId, int typeId)
{
    if (CZoClfFunc* found = FindQeltClf(cavity1, cavity2, folderName, nameId))
        return found;
    CMElement* folder = FindOneChild(folderName, ElementType::Folder);
    if (!folder)
        folder = new CMElement(folderName, this, ElementType::Folder);
    auto* f = new CZoClfFunc(RevoContext().FormatString(nameId, {cavity1, cavity2}), cavity1, cavity2,
                             GetFreqCount(), folder, typeId);
    // The new function's data indices are the band frequencies of this data set, one for each of
    // its GetFreqCount() bands.
    std::vector<double> centres(static_cast<size_t>(GetFreqCount()));
    for (int b = 0; b < GetFreqCount(); ++b)
        centres[size_t(b)] = GetFreq(b);
    f->SetDataIndices(centres);
    return f;
}

CZoClfFunc* CHSEAModelData::FindQeltMassLawClf(const QString& cavity1, const QString& cavity2) const
{
    return FindQeltClf(cavity1, cavity2, kQeltMassLawFolderName, RevoStr::MassLawClfName);
}

CZoClfFunc* CHSEAModelData::FindQeltLeakClf(const QString& cavity1, const QString& cavity2) const
{
    return FindQeltClf(cavity1, cavity2, kQeltLeakFolderName, RevoStr::LeakClfName);
}

// Never creates anything; null when the folder or the function is missing. The formatted name is
// the key, so `nameId` must be the one the function was created with. The name is tried with the
// cavities in the given order first, then swapped.
CZoClfFunc* CHSEAModelData::FindQeltClf(const QString& cavity1, const QString& cavity2, const QString& folderName,
                                        int nameId) const
{
    const CMElement* folder = FindOneChild(folderName, ElementType::Folder);
    if (!folder)
        return nullptr;
    const IRevoProjectContext& context = RevoContext();
    if (auto* f = DynamicDowncast<CZoClfFunc>(folder->FindOneChild(context.FormatString(nameId, {cavity1, cavity2}))))
        return const_cast<CZoClfFunc*>(f);
    return const_cast<CZoClfFunc*>(
        DynamicDowncast<CZoClfFunc>(folder->FindOneChild(context.FormatString(nameId, {cavity2, cavity1}))));
}

// Fills `func` with the mass-law CLFs of the single elements between two cavities and returns 1,
// or 0 on failure. The analytical function is needed in both branches, since it supplies the
// shares. A stored pair CLF takes precedence; without one, the cavity CLF from ExtractClf is split
// between mass law and leak.
int CHSEAModelData::CalcMassLawClfs(const QString& cavity1, const QString& cavity2, CModelData* model,
                                    CZoCavity2Func* func)
{
    CSEAModelData* analytical = OwnerOf(model);
    const CZoCavity2Func* massLaw = analytical ? analytical->FindMassLawClfData(cavity1, cavity2) : nullptr;
    if (!massLaw || !func)
        return 0;
    if (const CZoClfFunc* hybrid = FindQeltMassLawClf(cavity1, cavity2))
        return DistributeCavityClf(cavity1, cavity2, hybrid, massLaw, func) ? 1 : 0;
    return SplitCavityClfByMassLaw(cavity1, cavity2, massLaw, analytical->FindLeakClfData(cavity1, cavity2), func)
        ? 1
        : 0;
}

int CHSEAModelData::CalcLeakClfs(const QString& cavity1, const QString& cavity2, CModelData* model,
                                 CZoCavity2Func* func)
{
    CSEAModelData* analytical = OwnerOf(model);
    const CZoCavity2Func* leak = analytical ? analytical->FindLeakClfData(cavity1, cavity2) : nullptr;
    if (!leak || !func)
        return 0;
    if (const CZoClfFunc* hybrid = FindQeltLeakClf(cavity1, cavity2))
        return DistributeCavityClf(cavity1, cavity2, hybrid, leak, func) ? 1 : 0;
    // Without a stored leak CLF, the cavity CLF has to be divided between both paths, so the
    // mass-law function is required here. In the mass-law counterpart a missing leak function
    // merely counts as 0.
    const CZoCavity2Func* massLaw = analytical->FindMassLawClfData(cavity1, cavity2);
    if (!massLaw)
        return 0;
    return SplitCavityClfByLeak(cavity1, cavity2, massLaw, leak, func) ? 1 : 0;
}

// The stored CLF belongs to one path alone, so it is divided by that path's own total, not by mass
// law plus leak.
bool CHSEAModelData::DistributeCavityClf(const QString& cavity1, const QString&, const CZoClfFunc* hybrid,
                                         const CZoCavity2Func* analytical, CZoCavity2Func* out) const
{
    // A stored function may have been found under the swapped name, so its column is chosen by the
    // name of `cavity1`, not by position. This also selects the direction, as the function serves
    // both orders of the pair.
    const int column = hybrid && analytical && out ? hybrid->GetIndex(cavity1) : -1;
    if (column < 0)
        return false;
    const int bands = out->GetDataCount();
    std::vector<double> totals(static_cast<size_t>(bands));
    std::vector<double> cavityClf(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        totals[size_t(b)] = TotalAt(analytical, b);
        // Bands beyond the stored function's data give 0 in the output.
        cavityClf[size_t(b)] = b < hybrid->GetDataCount() ? hybrid->DataValue(b, column) : 0.0;
    }
    Spread(out, analytical, totals, cavityClf);
    return true;
}

// The extracted CLF covers mass law and leak together, so the divisor is the sum of both totals
// while the shares come from the mass law alone. With totals of 0.006 and 0.002 and a cavity CLF
// of 0.04, mass-law shares adding up to 0.006 receive 0.03; the other 0.01 is what
// SplitCavityClfByLeak hands out.
bool CHSEAModelData::SplitCavityClfByMassLaw(const QString& cavity1, const QString& cavity2,
                                             const CZoCavity2Func* massLaw, const CZoCavity2Func* leak,
                                             CZoCavity2Func* out)
{
    if (!massLaw || !out)
        return false;
    const int bands = out->GetDataCount();
    std::vector<double> cavityClf(static_cast<size_t>(bands));
    // The callers pass plain cavity names, and the "-" mark is appended for this lookup. On
    // failure `out` is left as it was.
    if (!ExtractClf(cavity1 + QStringLiteral("-"), cavity2 + QStringLiteral("-"), cavityClf.data(), bands))
        return false;
    std::vector<double> totals(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b)
        totals[size_t(b)] = TotalAt(massLaw, b) + (leak ? TotalAt(leak, b) : 0.0);
    Spread(out, massLaw, totals, cavityClf);
    return true;
}

bool CHSEAModelData::SplitCavityClfByLeak(const QString& cavity1, const QString& cavity2,
                                          const CZoCavity2Func* massLaw, const CZoCavity2Func* leak,
                                          CZoCavity2Func* out)
{
    if (!massLaw || !leak || !out)
        return false;
    const int bands = out->GetDataCount();
    std::vector<double> cavityClf(static_cast<size_t>(bands));
    if (!ExtractClf(cavity1 + QStringLiteral("-"), cavity2 + QStringLiteral("-"), cavityClf.data(), bands))
        return false;
    std::vector<double> totals(static_cast<size_t>(bands));
    // This must stay the same divisor as in SplitCavityClfByMassLaw, or the two parts would no
    // longer add up to the cavity CLF.
    for (int b = 0; b < bands; ++b)
        totals[size_t(b)] = TotalAt(massLaw, b) + TotalAt(leak, b);
    Spread(out, leak, totals, cavityClf);
    return true;
}

// Writes the analytical mass-law plus leak totals into the eta matrix for each cavity pair that
// has a mass-law function, in both directions. Indices are gathered by plain name first, then the
// folder's functions are turned into index pairs.
void CHSEAModelData::UpdateCavityClfsByMlLeak()
{
    const CZoMatFunc* M = GetEtaMatrix();
    if (!M)
        return;
    CSEAModelLookupScope lookups(*this);
    // One index is used for both rows and columns below, so it must be valid in each.
    const int count = std::min(M->GetColSubsystemCount(), M->GetRowSubsystemCount());
    auto isCavity = [](const QString& name) { return CGfxUtil::GetWaveType(name, 1) == CGfxUtil::kWaveCavity; };
    // Only a pair with a mass-law function holds a CLF here: the pairs come from the folder of
    // those functions, in the order of a walk over every pair.
    QHash<QString, std::vector<int>> byPlain;
    bool cavityPair = false;
    // The row is tested before the column of the same index is added, so a cavity does not pair
    // with itself. With a single cavity at index 3 the flag stays false; a second one at index 5
    // finds index 3 already listed and sets it.
    for (int i = 0; i < count; ++i) {
        if (isCavity(M->GetRowSubsystem(i)) && !byPlain.isEmpty())
            cavityPair = true;
        if (isCavity(M->GetColSubsystem(i)))
            byPlain[PlainName(M->GetColSubsystem(i))].push_back(i);
    }
    if (!cavityPair)
        return;
    std::vector<std::pair<int, int>> pairs;
    for (const CMElement* child : GetDataFolder(RevoStr::MassLawClfFolder)->GetChildren()) {
        const auto* f = DynamicDowncast<CZoCavity2Func>(child);
        if (!f)
            continue;
        // A cavity name that is not in the matrix yields an empty list and thus no pair. Ordering
        // the indices makes (5, 3) and (3, 5) the same entry.
        for (int a : byPlain.value(f->Cavity1()))
            for (int b : byPlain.value(f->Cavity2()))
                if (a != b)
                    pairs.emplace_back(std::min(a, b), std::max(a, b));
    }
    // std::unique removes only adjacent duplicates, so the sort has to come first. It also gives
    // the ascending order of a nested walk over i < j.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (const auto& [i, j] : pairs) {
        // The indices were collected from column names, so the row name of `j` still has to be
        // tested.
        if (!isCavity(M->GetColSubsystem(i)) || !isCavity(M->GetRowSubsystem(j)))
            continue;
        StoreCavityPairClf(i, j);
        StoreCavityPairClf(j, i);
    }
}

// Stores one direction, from the names at columns `a` and `b`; the caller makes a second call with
// the indices swapped. Nothing is written when the pair has no mass-law function, even if a leak
// function exists.
void CHSEAModelData::StoreCavityPairClf(int a, int b)
{
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!M || !n || a < 0 || b < 0 || a >= M->GetColSubsystemCount() || b >= M->GetColSubsystemCount())
        return;
    const QString A = PlainName(M->GetColSubsystem(a));
    const QString B = PlainName(M->GetColSubsystem(b));
    const CZoCavity2Func* massLaw = FindMassLawClfData(A, B);
    if (!massLaw)
        return;
    const CZoCavity2Func* leak = FindLeakClfData(A, B);
    // The smaller band count keeps the values within both this data set and the matrix.
    const int bands = std::min(GetFreqCount(), M->GetDataCount());
    std::vector<double> values(static_cast<size_t>(bands));
    for (int band = 0; band < bands; ++band)
        values[size_t(band)] = TotalAt(massLaw, band) + (leak ? TotalAt(leak, band) : 0.0);
    StoreClfSpectrum(M, n, a, b, values.data(), bands, true);
}
