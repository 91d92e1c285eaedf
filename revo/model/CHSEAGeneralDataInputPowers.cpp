// Input powers derived from target responses: one one-watt solve per target subsystem gives the
// energy-transfer matrix of the targets, whose inverse maps the target energies to input powers.
#include "model/CHSEAGeneralData.h"

#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CCGMSolver.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystem.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Density and speed of sound of air in SI units, used to turn a cavity's squared pressure into
// energy.
constexpr double kRho = 1.21;
constexpr double kSoundSpeed = 343.0;

// The cast is part of the test: FillTargetEnergies and CalcInputPowers static_cast the accepted
// elements to CZoPowerFunc, so an element with a target type but another class must not get
// through.
bool IsTarget(const CMElement* e)
{
    const int type = e->GetID();
    return (type == ElementType::EnergyFunc || type == ElementType::InputFuncKind2 ||
            type == ElementType::InputFuncKind3) &&
           DynamicDowncast<CZoPowerFunc>(const_cast<CMElement*>(e)) != nullptr;
}

QString PlainName(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

/// The name a target has in the model's table: as written when the table holds it, else with the
/// wave mark of its subsystem.
QString ModelName(const CSEAModelData& model, const QString& name)
{
    if (model.GetSubsystemTable().GetIndex(name) >= 0)
        return name;
    return model.WaveFieldName(PlainName(name));
}

} // namespace

bool CHSEAGeneralData::HoldsTargetResponses() const
{
    if (GetID() != ElementType::InputPowerData)
        return false;
    for (const CMElement* child : GetChildren())
        if (IsTarget(child))
            return true;
    return false;
}

bool CHSEAGeneralData::UpdateAllData(CZoData* data, int number, CObject* object)
{
    (void)data;
    (void)number;
    // Only an SEA data set passes the cast; a null object or one of another class gives false.
    auto* model = dynamic_cast<CSEAModelData*>(object);
    if (!model || !HoldsTargetResponses())
        return false;
    return CalcInputPowers(model);
}

bool CHSEAGeneralData::FillTargetEnergies(const CMElementList& targets, CZoVecFunc& energy) const
{
    // The nearest project up the parent chain supplies the subsystems. Without one, energy targets
    // still convert, but pressure and velocity targets fail because no volume or mass is known.
    const CHSEAProject* project = nullptr;
    for (const CMElement* e = GetParent(); e && !project; e = e->GetParent())
        project = DynamicDowncast<CHSEAProject>(const_cast<CMElement*>(e));
    const int bands = energy.GetDataCount();
    for (int i = 0; i < targets.GetSize(); ++i) {
        const auto* f = static_cast<const CZoPowerFunc*>(targets[i]);
        // Bands beyond the shorter of the two functions are left untouched in `energy`.
        const int count = std::min(bands, f->GetDataCount());
        const CModelSubsystem* subsystem = project ? project->GetSubsystem(PlainName(f->GetSubsystem())) : nullptr;
        double scale = 1.0; // energy per squared target value
        bool squared = false;
        if (f->GetID() == ElementType::InputFuncKind2) {
            const auto* cavity = dynamic_cast<const CModelCavity*>(subsystem);
            if (!cavity)
                return false;
            // The energy is p * p * V / (rho * c * c). With V = 3 and p = 2 the scale is 3 / (1.21
            // * 343 * 343) = 2.11e-5 and the energy 8.43e-5 J.
            scale = cavity->GetVolume() / kRho / kSoundSpeed / kSoundSpeed;
            squared = true;
        } else if (f->GetID() == ElementType::InputFuncKind3) {
            const auto* shell = dynamic_cast<const CModelShell*>(subsystem);
            if (!shell)
                return false;
            // The energy is mass times squared velocity: 10 kg at 0.1 m/s give 0.1 J.
            scale = shell->GetMass();
            squared = true;
        }
        for (int j = 0; j < count; ++j) {
            const double v = f->DataValue(j);
            energy.DataValue(j, i) = squared ? v * v * scale : v;
        }
    }
    return true;
}

bool CHSEAGeneralData::CalcEnergyTransfer(CSEAModelData* model, const CMElementList& targets, CZoMatFunc& transfer,
                                          int mode)
{
    (void)mode;
    if (!model)
        return false;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    // The set's bands need not be those of the model, so they are matched by frequency. An index
    // below 0 means no match and gives zero energies further down.
    const int bands = std::min(GetFreqCount(), transfer.GetDataCount());
    std::vector<int> modelBand(size_t(bands), -1);
    for (int j = 0; j < bands; ++j)
        modelBand[size_t(j)] = CHSEAResultData::FindFreqBandIndex(GetFreq(j), model->GetOctaveManager());

    const int count = targets.GetSize();
    std::vector<QString> names;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        names.push_back(ModelName(*model, static_cast<const CZoPowerFunc*>(targets[i])->GetSubsystem()));

    CMElement* parent = model->GetProject();
    ui.SetProgressRange(0, count);
    CRevoProgressScope progressScope(ui);
    for (int e = 0; e < count; ++e) {
        ui.SetStatusText(QStringLiteral("Calculating [%1]...").arg(names[size_t(e)]));
        // The temporary result lives only for this source; the data set's one-watt cache keeps
        // the solution for later solves.
        auto* result = new CHSEAResultData(model, QString(), parent, nullptr);
        // The result is removed through its parent when it has one and deleted directly otherwise.
        // Both the failure path and the normal end of the loop body must call this, once.
        auto drop = [&] {
            if (result->GetParent())
                result->GetParent()->DeleteChild(result);
            else
                delete result;
        };
        // One failed solve ends the whole calculation, because the solver needs the column of
        // every target.
        if (!result->SetUnitInputPower(names[size_t(e)]) || !result->Update(model, 0, 0, -1)) {
            drop();
            progressScope.End();
            return false;
        }
        // The one-watt solve for target e fills column e with the energies of all targets.
        // Unmatched bands, missing values and non-finite values become 0, so they cannot spread
        // through the solver.
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < bands; ++j) {
                const int g = modelBand[size_t(j)];
                const double v = g >= 0 ? result->GetEnergyValue(names[size_t(i)], g, 0) : 0.0;
                transfer.DataValue(j, i, e) = std::isfinite(v) && v != CZoData::kNoValue ? v : 0.0;
            }
        ui.PumpMessages();
        drop();
        ui.StepProgress();
    }
    progressScope.End();
    return true;
}

bool CHSEAGeneralData::CalcInputPowers(CSEAModelData* model)
{
    if (!model)
        return false;
    CMElementList targets;
    for (CMElement* child : GetChildren())
        if (IsTarget(child))
            targets.Add(child);
    if (targets.GetSize() == 0)
        return false;

    // Names go into the table in list order, because FillTargetEnergies and CalcEnergyTransfer
    // index their output by position in the list.
    CZoSubsystemTable table;
    for (CMElement* t : targets)
        table.Add(static_cast<CZoPowerFunc*>(t)->GetSubsystem());
    const int bands = GetFreqCount();
    CZoVecFunc energy(QStringLiteral("Target Energy"), table, bands);
    CZoVecFunc power(QStringLiteral("Input Power"), table, bands);
    CZoMatFunc transfer(QStringLiteral("Energy Transfer"), table, table, bands);
    for (int j = 0; j < bands; ++j)
        energy.DataIndex(j) = power.DataIndex(j) = transfer.DataIndex(j) = GetFreq(j);

    // The target conversion and the solves come before the first write to an input power, so a
    // failure in them leaves the set's powers as they were.
    if (!FillTargetEnergies(targets, energy))
        return false;
    if (!CalcEnergyTransfer(model, targets, transfer, 0))
        return false;

    // The solver works with omega * T * P = E, so omega * P is the power in watts.
    CCGMSolver solver(&transfer, &energy, &power);
    solver.ShowProgress(0, 1, nullptr);
    if (!solver.Solve())
        return false;

    for (int i = 0; i < table.GetCount(); ++i) {
        // The lookup returns the subsystem's first power function, which may be the target itself.
        // Only a function of the input-power type may be overwritten; otherwise one is created.
        CZoPowerFunc* f = FindInputPowerFunc(table.GetAt(i));
        if (f && f->GetID() != ElementType::InputPowerFunc)
            f = nullptr;
        if (!f)
            f = CreateInputPowerFunc(table.GetAt(i), kInputPower);
        if (!f)
            return false;
        const int count = std::min(bands, f->GetDataCount());
        // At 100 Hz a solver value of 0.01 becomes 2 * pi * 100 * 0.01 = 6.28 W.
        for (int j = 0; j < count; ++j)
            f->DataValue(j) = CZoData::kTwoPi * f->DataIndex(j) * power.DataValue(j, i);
    }
    return true;
}
