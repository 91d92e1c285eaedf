/*
 * Turns a cavity function's per-shell columns into absorption curves over frequency, for one shell
 * or averaged over a trim part. Each request looks up the model data, the cavity and its function
 * afresh through the guarded project, so no pointer into them is kept between calls. PartCurve
 * hands a row that names a subsystem to ShellCurve and averages otherwise.
 */
#include "modify/CTrimAbsorption.h"

#include "modify/CCalcModelCavFunc.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"

#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"

#include <algorithm>

namespace {
constexpr double kTwoPi = 6.28318530717959;
constexpr double kSoundSpeed = 343.0;

// Borrowed pointers for one request. A non-null cavityFunc implies that data and model are set and
// volume is above zero, so callers test only that.
struct Source {
    CASEAModelData* data = nullptr;
    CModelData* model = nullptr;
    const CZoVecFunc* cavityFunc = nullptr;
    double volume = 0.0;
};

Source Find(CHSEAProject* project, const QString& cavity)
{
    Source s;
    s.data = project ? project->GetASEAData(false) : nullptr;
    s.model = s.data ? s.data->GetModelData(false) : nullptr;
    if (!s.model)
        return s;
    const CModelCavity* c = s.model->GetCavity(cavity);
    s.volume = c ? c->GetVolume() : 0.0;
    s.cavityFunc = s.volume > 0.0 ? s.data->FindCavityFunc(cavity) : nullptr;
    return s;
}

// Zero stands for a name that is no shell; callers must rule it out before dividing by the area.
double ShellArea(const CModelData& model, const QString& shell)
{
    const auto* s = dynamic_cast<const CModelShell*>(model.GetSubsystem(shell, 1, 0));
    return s ? s->GetArea() : 0.0;
}
} // namespace

CTrimAbsorption::CTrimAbsorption(CHSEAProject* project, const QString& cavity, std::function<void()> gone)
    : m_project(project, std::move(gone))
    , m_cavity(cavity)
{
    CGfxUtil::RemoveWaveSign(m_cavity);
}

bool CTrimAbsorption::ShellCurve(const QString& shell, double multiplier, Curve& curve) const
{
    curve = Curve();
    const Source s = Find(m_project.Get(), m_cavity);
    const int column = s.cavityFunc ? s.cavityFunc->GetIndex(shell) : -1;
    const double area = column >= 0 ? ShellArea(*s.model, shell) : 0.0;
    if (area <= 0.0)
        return false;
    // With V = 3.43, S = 2 and multiplier 1, k is 0.02; a value of 0.01 at 100 Hz then gives about
    // 0.126. Multiplier 10 would give 1.26, which is capped at 1.
    const double k = s.volume * 4.0 / kSoundSpeed / area;
    for (int i = 0; i < s.cavityFunc->GetDataCount(); ++i) {
        const double f = s.cavityFunc->DataIndex(i);
        curve.freqs << f;
        curve.values << std::min(1.0, kTwoPi * f * s.cavityFunc->DataValue(i, column) * k * multiplier);
    }
    return true;
}

bool CTrimAbsorption::PartCurve(const QString& row, double multiplier, Curve& curve) const
{
    curve = Curve();
    const Source s = Find(m_project.Get(), m_cavity);
    if (!s.cavityFunc)
        return false;
    // A subsystem name wins over a part of the same name, even if its shell then yields no curve.
    if (s.cavityFunc->GetIndex(row) >= 0)
        return ShellCurve(row, multiplier, curve);
    CCalcModelCavFunc calc(s.data, m_cavity);
    if (!calc.IsValid())
        return false;
    const int points = s.cavityFunc->GetDataCount();
    std::vector<double> sum(size_t(points), 0.0);
    double total = 0.0;
    for (int j = 0; j < s.cavityFunc->GetSubsystemCount(); ++j) {
        const QString& shell = s.cavityFunc->GetSubsystem(j);
        if (!calc.PartContainsSubsystem(shell, row))
            continue;
        const double area = ShellArea(*s.model, shell);
        if (area <= 0.0)
            continue;
        total += area;
        const double k = s.volume * 4.0 / kSoundSpeed / area;
        // Each shell is capped before weighting: areas 1 and 3 with uncapped 1.6 and 0.4 average
        // to 0.55, not 0.7.
        for (int i = 0; i < points; ++i)
            sum[size_t(i)] += area
                * std::min(1.0, kTwoPi * s.cavityFunc->DataIndex(i) * s.cavityFunc->DataValue(i, j) * k * multiplier);
    }
    // A part without a shell in the cavity function has nothing to average: no curve.
    if (total <= 0.0)
        return false;
    for (int i = 0; i < points; ++i) {
        curve.freqs << s.cavityFunc->DataIndex(i);
        curve.values << sum[size_t(i)] / total;
    }
    return true;
}

QString CTrimAbsorption::Title(const QString& row)
{
    return QStringLiteral("Trim Absorption [%1]").arg(row);
}

QString CTrimAbsorption::Subtitle(const QString& cavity, double multiplier)
{
    // Both texts go into one arg call, so a "%2" inside the cavity name is not replaced.
    return QStringLiteral("Cavity: %1,   alpha x%2").arg(cavity, QString::asprintf("%6.1f", multiplier));
}
