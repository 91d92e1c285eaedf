#include "views/CCavViewBase.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <cmath>

namespace {
const QString kNoReference = QStringLiteral("normalized by NONE");
}

CCavViewBase::CCavViewBase(CHSEAResultData* result, const QString& cavity, Announce announce, int weighting)
    : m_pResult(result), m_cavity(cavity), m_announce(std::move(announce)), m_weighting(weighting == 1 ? 1 : 0)
{
}

CCavViewBase::~CCavViewBase() = default;

bool CCavViewBase::IsBaseModelResult() const
{
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    return base && m_pResult->GetParent() == base;
}

void CCavViewBase::SetView(int view)
{
    m_view = view;
    UpdateView();
}

void CCavViewBase::SetWeighting(int weighting)
{
    m_weighting = weighting == 1 ? 1 : 0;
    UpdateView();
}

bool CCavViewBase::UpdateView()
{
    return ComputeViewData();
}

QStringList CCavViewBase::GetReferenceNames() const
{
    QStringList names;
    if (IsBaseModelResult())
        return names;
    if (const CHSEAProject* base = RevoContext().GetModelProject(0)) {
        CMElementList results;
        base->Find(ElementType::ResultData, results, true);
        for (int i = 0; i < results.GetSize(); ++i)
            names << results[i]->GetName();
    }
    names << kNoReference;
    return names;
}

void CCavViewBase::SetReference(const QString& name)
{
    m_pReference = nullptr;
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    if (base && !name.isEmpty() && name != kNoReference)
        m_pReference = DynamicDowncast<CHSEAResultData>(base->FindOne(name, ElementType::ResultData, true));
    if (m_pReference)
        FillResultTables(0);
    UpdateView();
}

double CCavViewBase::GetFactor(FactorKind kind, int row) const
{
    const auto& f = Factors(kind);
    return row >= 0 && size_t(row) < f.size() ? f[size_t(row)] : 1.0;
}

void CCavViewBase::SetFactor(FactorKind kind, int row, double value)
{
    auto& f = Factors(kind);
    if (kind == kNoFactors || row < 0 || size_t(row) >= f.size())
        return;
    f[size_t(row)] = value < 0.0 || !std::isfinite(value) ? 0.0 : value;
    (kind == kAbsorptionFactors ? m_increased : m_changed) = true;
    UpdateView();
}

void CCavViewBase::ResetFactors(FactorKind kind)
{
    if (kind == kNoFactors)
        return;
    auto& f = Factors(kind);
    std::fill(f.begin(), f.end(), 1.0);
    (kind == kAbsorptionFactors ? m_increased : m_changed) = false;
    UpdateView();
}

void CCavViewBase::GetNormalizationLevels(std::vector<double>& viewed, std::vector<double>& reference) const
{
    viewed.clear();
    reference.clear();
}

int CCavViewBase::GetCheckState(int row) const
{
    return row >= 0 && size_t(row) < m_checks.size() ? m_checks[size_t(row)] : kUnchecked;
}

void CCavViewBase::SetCheckState(int row, int state)
{
    if (row < 0 || size_t(row) >= m_checks.size())
        return;
    m_checks[size_t(row)] = state;
    UpdateView();
}

void CCavViewBase::PrepareRowState(const std::vector<uint32_t>& colors)
{
    const size_t n = size_t(m_rows.GetCount());
    m_contribution.assign(n, 1.0);
    m_absorption.assign(n, 1.0);
    m_checks.assign(n, kChecked);
    m_colors = colors;
    m_colors.resize(n + 1, 0);
}

void CCavViewBase::NewViewData(const QString& title, const QString& axisTitle)
{
    const int bands = m_pResult->GetFreqCount();
    m_title = title;
    m_axisTitle = axisTitle;
    m_currentData = std::make_unique<CZoVecFunc>(QString(), m_rows, bands);
    // The overall and changed-total labels name these functions (their legends in the charts).
    m_overall = std::make_unique<CZoFunc>(RevoContext().LoadString(RevoStr::TotalColumn), bands);
    m_changedTotal = std::make_unique<CZoFunc>(QStringLiteral("Changed Total"), bands);
    for (int b = 0; b < bands; ++b) {
        const double f = m_pResult->GetFreq(b);
        m_currentData->DataIndex(b) = f;
        m_overall->DataIndex(b) = f;
        m_changedTotal->DataIndex(b) = f;
        m_changedTotal->DataValue(b) = kNoLevel;
    }
}

double CCavViewBase::AWeight(int band) const
{
    return m_weighting == 1 ? GetAWeightingDecibel(m_pResult->GetFreq(band), 0.0) : 0.0;
}

void CCavViewBase::AnnounceSince(CHSEAResultData* result, int before) const
{
    if (!m_announce || result != m_pResult)
        return;
    for (int i = before; i < result->GetChildCount(); ++i)
        m_announce(result->GetChild(i));
}

double CCavViewBase::Decibel(double sum)
{
    return sum > 0.0 && std::isfinite(sum) ? 10.0 * std::log10(sum) : kNoLevel;
}

QString CCavViewBase::Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

QString CCavViewBase::G(double value)
{
    return QString::asprintf("%g", value);
}
