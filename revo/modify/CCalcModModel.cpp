/*
 * Carries a change of glass into the hybrid loss factors of a modified project. Calculate finds
 * the glass plates, then the pairs of cavities they separate, and treats each pair in both
 * directions. The plate and pair lists hold positions in the base analytical subsystem table,
 * while the hybrid data is reached by name. In each direction the TL change per band rescales the
 * plate-cavity entries and the mass-law CLFs, and the cavity-to-cavity entry is summed last
 * because it needs those CLFs. Scaling starts from base values and writes to modified ones, so a
 * repeated run does not apply the change twice.
 */
#include "modify/CCalcModModel.h"

#include "modify/CTLCalc.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <cmath>
#include <limits>

namespace {

// Takes the name by value because RemoveWaveSign edits its argument in place; the caller's table
// entry stays as it was.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

CCalcModModel::CCalcModModel()
{
    m_base = RevoContext().GetModelProject(0);
    m_baseAnalytical = m_base ? m_base->GetASEAData(false) : nullptr;
    m_baseHybrid = m_base ? m_base->GetHSEAData() : nullptr;
}

bool CCalcModModel::IsGlassLayerName(const QString& name)
{
    const QStringList fields = name.split(QLatin1Char('\n'));
    // The size test comes first, so a name of fewer than six lines is simply not glass. The match
    // is on the whole field: "Glass" passes, "glass " with a trailing blank does not.
    return fields.size() > 5 && fields[5].toLower() == QLatin1String("glass");
}

void CCalcModModel::Calculate(CHSEAProject* modified)
{
    m_modified = modified;
    m_modifiedAnalytical = modified ? modified->GetASEAData(false) : nullptr;
    m_hybrid = modified ? modified->GetHSEAData() : nullptr;
    if (!m_baseHybrid || !m_baseAnalytical || !m_modifiedAnalytical || !m_hybrid || modified == m_base)
        return;
    FindGlassPlates();
    if (m_glass.empty())
        return;
    FindGlassCavityPairs();
    for (const auto& [a, b] : m_pairs) {
        // One call covers the coupling from a to b and the plates' coupling with b; the swapped
        // call covers the other cavity.
        UpdateCavityPair(a, b);
        UpdateCavityPair(b, a);
    }
}

void CCalcModModel::FindGlassPlates()
{
    m_glass.clear();
    const CZoTrimDatabase* trims = m_modifiedAnalytical->GetTrimDatabase();
    const CZoSubsystemTable& table = m_baseAnalytical->GetSubsystemTable();
    for (int i = 0; trims && i < trims->GetTrimSetCount(); ++i) {
        const CZoTrimMapSet* set = trims->GetTrimSet(i);
        const CZoTrimLayer* first = set->GetBaseLayer(0);
        if (!first || !IsGlassLayerName(first->GetName()))
            continue;
        // The trim sets come from the modified model but the position from the base table, so a
        // plate that the base model does not hold is left out.
        const int position = table.GetIndex(set->GetName() + QStringLiteral("-F"));
        if (position >= 0)
            m_glass.push_back(position);
    }
}

void CCalcModModel::FindGlassCavityPairs()
{
    m_pairs.clear();
    const CModelData* model = m_modifiedAnalytical->GetModelData(false);
    const CZoSubsystemTable& table = m_baseAnalytical->GetSubsystemTable();
    for (int g : m_glass) {
        QString c1, c2;
        // A plate needs a cavity on both sides to form a pair; with one side open there is no
        // cavity-to-cavity path to rebuild.
        if (!model || !model->FindConnectedCavities(Plain(table.GetAt(g)), c1, c2) || c1.isEmpty() || c2.isEmpty())
            continue;
        const int a = table.GetIndex(c1 + QLatin1Char('-'));
        const int b = table.GetIndex(c2 + QLatin1Char('-'));
        if (a < 0 || b < 0)
            continue;
        bool listed = false;
        // Pairs are unordered: two panes between the same cavities give one entry, even if the
        // second reports them as (b, a).
        for (const auto& [p, q] : m_pairs)
            listed = listed || (p == a && q == b) || (p == b && q == a);
        if (!listed)
            m_pairs.emplace_back(a, b);
    }
}

bool CCalcModModel::CalcGlassTLChange(int y, int g, std::vector<double>& dTL)
{
    const CZoSubsystemTable& table = m_baseAnalytical->GetSubsystemTable();
    const QString cavity = table.GetAt(y);
    const QString panel = table.GetAt(g);
    CTLCalc baseCalc(m_baseAnalytical);
    const CZoVecFunc* before = baseCalc.GetCavityTL(cavity, 1);
    CTLCalc modifiedCalc(m_modifiedAnalytical);
    const CZoVecFunc* after = modifiedCalc.GetCavityTL(cavity, 1);
    // The panel's column is looked up in each result separately, since the two models need not
    // list their subsystems in the same order.
    const int i = before ? before->GetIndex(panel) : -1;
    const int j = after ? after->GetIndex(panel) : -1;
    if (i < 0 || j < 0)
        return false;
    const int bands = std::min(before->GetDataCount(), after->GetDataCount());
    dTL.assign(size_t(std::max(bands, 0)), kNaN);
    for (int b = 0; b < bands; ++b) {
        const double t0 = before->DataValue(b, i), t1 = after->DataValue(b, j);
        // A band without a TL in either model gives no change to apply.
        if (t0 > CTLCalc::kNoValue && t1 > CTLCalc::kNoValue)
            dTL[size_t(b)] = t1 - t0;
    }
    return true;
}

void CCalcModModel::ScalePlateCavityClf(int from, int to, const std::vector<double>& dTL)
{
    const CZoSubsystemTable& table = m_baseAnalytical->GetSubsystemTable();
    const QString p = table.GetAt(from), q = table.GetAt(to);
    CZoMatFunc* H = m_hybrid->GetEtaMatrix();
    const CZoVecFunc* n = m_hybrid->GetModalDensity();
    // The matrix is addressed by receiver row and source column. An off-diagonal entry is minus
    // the CLF times the modal density of the source, hence the index of p for the density.
    const int row = H ? H->GetRowIndex(q) : -1;
    const int col = H ? H->GetColIndex(p) : -1;
    const int np = n ? n->GetIndex(p) : -1;
    if (row < 0 || col < 0 || np < 0)
        return;
    const int bands = std::min({int(dTL.size()), H->GetDataCount(), n->GetDataCount()});
    std::vector<double> clf(size_t(std::max(bands, 0)), 0.0);
    if (!m_baseHybrid->ExtractClf(p, q, clf.data(), bands))
        return;
    for (int b = 0; b < bands; ++b) {
        if (std::isnan(dTL[size_t(b)]))
            continue;
        // A TL gain of 6 dB gives 10^(-0.3), about 0.50 of the base CLF; a loss of 6 dB doubles
        // it.
        const double v = clf[size_t(b)] * std::pow(10.0, -dTL[size_t(b)] / 20.0);
        // A band whose scaled CLF is not above the limit keeps the entry already in the matrix.
        if (v > kSmallestClf)
            H->DataValue(b, row, col) = -v * n->DataValue(b, np);
    }
}

void CCalcModModel::UpdateCavityPair(int x, int y)
{
    // Positions are those of the base analytical table; the hybrid data is addressed by name.
    const CZoSubsystemTable& table = m_baseAnalytical->GetSubsystemTable();
    const QString xName = table.GetAt(x), yName = table.GetAt(y);
    m_baseHybrid->GetMassLawClfData(xName, yName);
    m_hybrid->GetMassLawClfData(xName, yName);
    m_hybrid->GetLeakClfData(xName, yName);
    const CZoCavity2Func* baseMassLaw = m_baseHybrid->FindMassLawClfData(xName, yName);
    CZoCavity2Func* massLaw = m_hybrid->FindMassLawClfData(xName, yName);
    const CZoCavity2Func* leaks = m_hybrid->FindLeakClfData(xName, yName);
    if (!baseMassLaw || !massLaw)
        return;
    std::vector<double> dTL;
    // Every glass plate is tried, not just those between x and y; one without a TL towards y drops
    // out in CalcGlassTLChange. A plate met again through another pair gets the same values, as
    // they are derived from the base each time.
    for (int g : m_glass) {
        if (!CalcGlassTLChange(y, g, dTL))
            continue;
        ScalePlateCavityClf(g, y, dTL);
        ScalePlateCavityClf(y, g, dTL);
        const QString panel = Plain(table.GetAt(g));
        const int i = baseMassLaw->GetIndex(panel), j = massLaw->GetIndex(panel);
        if (i < 0 || j < 0)
            continue;
        for (int b = 0; b < int(dTL.size()) && b < baseMassLaw->GetDataCount() && b < massLaw->GetDataCount(); ++b) {
            if (std::isnan(dTL[size_t(b)]))
                continue;
            // The same 6 dB leaves 10^(-0.6), about 0.25, of the mass-law CLF.
            const double v = baseMassLaw->DataValue(b, i) * std::pow(10.0, -dTL[size_t(b)] / 10.0);
            if (v > kSmallestClf)
                massLaw->DataValue(b, j) = v;
        }
    }
    // The coupling of the two cavities: every plate's mass-law CLF and every leak.
    CZoMatFunc* H = m_hybrid->GetEtaMatrix();
    const CZoVecFunc* n = m_hybrid->GetModalDensity();
    const int row = H ? H->GetRowIndex(yName) : -1;
    const int col = H ? H->GetColIndex(xName) : -1;
    const int nx = n ? n->GetIndex(xName) : -1;
    if (row < 0 || col < 0 || nx < 0)
        return;
    for (int b = 0; b < H->GetDataCount() && b < n->GetDataCount() && b < massLaw->GetDataCount(); ++b) {
        // Has to follow the loop over the glass, so that the total contains the rescaled mass-law
        // CLFs.
        double c = massLaw->GetTotal(b);
        if (leaks && b < leaks->GetDataCount())
            c += leaks->GetTotal(b);
        H->DataValue(b, row, col) = -c * n->DataValue(b, nx);
    }
}
