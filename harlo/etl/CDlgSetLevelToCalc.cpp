/*
 * Lets the user choose, for each model, which calculation levels to run, and prepares the models
 * for it. Init builds a row per model from the levels reached, SetTick and CheckAll change the
 * ticks, and Ok applies them after saving the former state in m_before. Revert undoes all of that,
 * while RestoreUnreplaced and RestoreUntouchedLevels put back only what a run did not replace.
 * Plans derives the same steps without changing a model, but from the levels at the time of the
 * call, so its answer differs before and after Ok.
 */
#include "etl/CDlgSetLevelToCalc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"

#include <exception>

namespace {

const QString kCalculated = QStringLiteral("Calculated");
const QString kNotCalculated = QStringLiteral("Not Calculated");

// The columns that hold a tick for each kind; the ones between them show status text.
bool IsCheckColumn(int c, int kind)
{
    if (kind == 1)
        return c == 3 || c == 5 || c == 7;
    return c == 3 || c == 5 || c == 7 || c == 9 || c == 11 || c == 12;
}

} // namespace

CDlgSetLevelToCalc::CDlgSetLevelToCalc(CHarloProject* project, std::vector<int> models, int kind)
    : m_pProject(project), m_models(std::move(models)), m_nKind(kind == 1 ? 1 : 2)
{
}

void CDlgSetLevelToCalc::Init()
{
    m_rows.clear();
    const bool acoustic = m_nKind == 2;
    for (int m : m_models) {
        // Without a project no row is made, which is why Ok and Plans can use the project inside
        // their row loops without asking.
        const CHarloModelData* model = m_pProject ? m_pProject->GetModel(m) : nullptr;
        if (!model)
            continue;
        Row row;
        row.model = m;
        row.id = QString::number(model->GetModelId());
        row.name = model->GetName();
        for (int c = 3; c <= GetColumnCount(); ++c)
            row.available[c] = true;
        // The lowest level among the model's SYSTEMs decides for the whole row. With 3, columns 4
        // and 6 read Calculated and 8 and 10 do not; below 2 the level 2 tick is set in advance.
        const int b = model->GetMinSystemLevel(m_nKind);
        if (acoustic)
            row.status[10] = b > 4 ? kCalculated : kNotCalculated;
        row.status[8] = b < 4 ? kNotCalculated : kCalculated;
        row.status[6] = b < 3 ? kNotCalculated : kCalculated;
        row.tick[kL2] = b < 2;
        row.status[4] = b < 2 ? kNotCalculated : kCalculated;
        if (acoustic) {
            row.tick[kMiddleA] = model->GetMiddleTargetLevel() >= 1;
            row.tick[kMiddleB] = model->GetMiddleTargetLevel() >= 2;
            auto unavailable = [&](std::initializer_list<int> columns) {
                for (int c : columns)
                    row.available[c] = false;
            };
            if (model->GetID() != HarloType::Model || model->GetSourceType() != 0)
                unavailable({7, 8, 9, 10, 12});
            else if (m_pProject->GetCurrentSource() != -1)
                unavailable({7, 8, 9, 10, 11, 12});
        }
        m_rows.push_back(row);
    }
    // Model 1 restricts all rows, on top of what each model's own source type has ruled out. If
    // there is no such model, nothing more is blocked.
    const CHarloModelData* base = m_pProject ? m_pProject->GetModel(1) : nullptr;
    const int sourceType = base ? base->GetSourceType() : 0;
    std::vector<int> columns;
    if (sourceType == 2)
        columns = acoustic ? std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12} : std::vector<int>{7, 8};
    else if (sourceType != 0 && acoustic)
        columns = {7, 8, 9, 10, 12};
    for (Row& row : m_rows) {
        for (int c : columns)
            row.available[c] = false;
    }
    // Unavailable cells are empty.
    for (Row& row : m_rows) {
        // Ok reads the ticks without looking at availability, so a tick set in advance must not
        // survive in a blocked cell.
        for (int c = 3; c <= GetColumnCount(); ++c) {
            if (!row.available[c]) {
                row.tick[c] = false;
                row.status[c].clear();
            }
        }
    }
    if (m_pProject) {
        m_targets.Add(m_pProject->GetTargetModel());
        m_sources.Add(m_pProject->GetCurrentSource());
    }
}

bool CDlgSetLevelToCalc::SetTick(int row, int column, bool tick)
{
    // Refuses positions outside the table, status columns and blocked cells, so callers such as
    // CheckAll may try every column.
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column > 12 || !IsCheckColumn(column, m_nKind)
        || !m_rows[size_t(row)].available[column])
        return false;
    m_rows[size_t(row)].tick[column] = tick;
    return true;
}

void CDlgSetLevelToCalc::CheckAll(bool tick)
{
    for (int r = 0; r < int(m_rows.size()); ++r) {
        // Starts at 4, so the tick in column 3 keeps its state.
        for (int c = 4; c <= GetColumnCount(); ++c)
            SetTick(r, c, tick);
    }
}

void CDlgSetLevelToCalc::Ok()
{
    const bool acoustic = m_nKind == 2;
    m_before.clear();
    for (const Row& row : m_rows) {
        CHarloModelData* model = m_pProject->GetModel(row.model);
        if (!model)
            continue;
        // Read once before anything is cleared; the steps below compare with the level the model
        // had, not with what they leave.
        const int a = model->GetMinSystemLevel(m_nKind);
        const bool clears = (row.tick[kL2] && a >= 2) || (row.tick[kL3] && a >= 3) || (row.tick[kL4] && a >= 4);
        // Has to come before the first change, and it adds an entry for each model, which the end
        // of this loop fills in through m_before.back().
        Remember(*model, clears, acoustic && row.tick[kL5] && a >= 5 && !clears);
        int level = a;
        // A clearing keeps the TL/IL/absorption results: the analysis replaces them when it
        // finishes, and a run that does not reach it (cancelled, failed) must not lose them.
        if (row.tick[kL2]) {
            // Each higher tick overwrites this, so the highest one sets the limit while the lower
            // ones still clear. With level 3 reached and levels 2 and 4 ticked, the results are
            // cleared for level 2 and the limit is 4.
            level = 2;
            if (a >= 2) {
                model->SetSystemsLevel(m_nKind, false, -1, true);
                // Only a repeat of level 2 also resets the model's pair level.
                model->SetPairLevel(-1);
            }
        }
        if (row.tick[kL3]) {
            level = 3;
            if (a >= 3)
                model->SetSystemsLevel(m_nKind, false, -1, true);
        }
        if (row.tick[kL4]) {
            level = 4;
            if (a >= 4)
                model->SetSystemsLevel(m_nKind, false, -1, true);
        }
        if (acoustic && row.tick[kL5]) {
            level = 5;
            // Only results still in place count as level 4: a SYSTEM cleared above is calculated
            // from the start, and taken as level 4 it would keep its ETLs without their parts.
            if (a >= 5 && !clears)
                model->SetSystemsLevel(m_nKind, false, 4);
        }
        model->SetCalcLevelLimit(level);
        if (acoustic) {
            int middle = 0;
            if (row.tick[kMiddleA])
                middle = 1;
            if (row.tick[kMiddleB])
                middle = 2;
            model->SetMiddleTargetLevel(middle);
        }
        // What OK left tells, after the run, what the run wrote.
        ModelState& state = m_before.back();
        state.clearedPairLevels = model->GetLevelMatrix();
        for (SystemState& system : state.systems)
            system.cleared = system.system->GetLevelMatrix();
    }
}

// Saves what Ok is about to change in one model. An entry is added even without a SYSTEM group,
// because Ok relies on it.
void CDlgSetLevelToCalc::Remember(CHarloModelData& model, bool clears, bool keepsAsLevel4)
{
    ModelState state;
    state.model = &model;
    state.levelLimit = model.GetCalcLevelLimit();
    // Noted apart from the value, so that Revert can remove an entry that did not exist instead of
    // storing a default.
    state.hasMiddle = model.GetZoStdDataList().Find(HarloKey::MiddleTargetLevel) >= 0;
    state.middle = model.GetMiddleTargetLevel();
    state.pairLevels = model.GetLevelMatrix();
    CHarloSystemGroup* group = model.GetSystemGroup(m_nKind);
    for (int i = 0; group && i < group->GetSystemCount(); ++i) {
        SystemState system;
        system.system = group->GetSystem(i);
        system.levels = system.system->GetLevelMatrix();
        system.mark = system.system->GetMark();
        system.keptAsLevel4 = keepsAsLevel4 && system.system->IsEnabled();
        // The results a clearing takes (the components of the ETL functions, the analysis' tree).
        for (CMElement* child : system.system->GetChildren()) {
            // Results are copied only for enabled SYSTEMs about to be cleared, and only children
            // with id 0 or 1. An empty list later tells RestoreUnreplaced to leave the SYSTEM
            // alone.
            if (!clears || !system.system->IsEnabled() || (child->GetID() != 0 && child->GetID() != 1))
                continue;
            try {
                system.results.emplace_back(child->Duplicate(nullptr));
            } catch (const std::exception&) {
                // Not copied: a give-back leaves this one as OK made it.
            }
        }
        state.systems.push_back(std::move(system));
    }
    m_before.push_back(std::move(state));
}

void CDlgSetLevelToCalc::Revert()
{
    for (ModelState& state : m_before) {
        CHarloModelData* model = state.model;
        model->SetCalcLevelLimit(state.levelLimit);
        if (state.hasMiddle)
            model->SetMiddleTargetLevel(state.middle);
        else
            RemoveStdData(model, HarloKey::MiddleTargetLevel);
        model->GetLevelMatrix() = state.pairLevels;
        for (SystemState& system : state.systems)
            GiveBack(system);
    }
    // With the saved state gone, another call does nothing.
    m_before.clear();
}

// Puts back the levels, the mark and the saved results of one SYSTEM, and uses up the copies in
// doing so.
void CDlgSetLevelToCalc::GiveBack(SystemState& system)
{
    CHarloSystem* target = system.system;
    target->GetLevelMatrix() = system.levels;
    target->SetMark(system.mark);
    for (std::unique_ptr<CMElement>& copy : system.results) {
        // Matched by name and id, since the function may have been removed or made anew since the
        // copy.
        CMElement* element = target->FindOneChild(copy->GetName(), copy->GetID());
        if (!element) {
            // The child is missing, so the copy itself takes its place and the SYSTEM becomes its
            // owner.
            target->AddChild(copy.release());
            continue;
        }
        // A function still in place stays the same object (windows show it): its figures and
        // components come back into it.
        element->RemoveAll();
        // Each child is detached without being deleted before it moves, so that it never has two
        // owners. The first one is taken each time because the list shrinks.
        while (copy->GetChildCount() > 0) {
            CMElement* child = copy->GetChild(0);
            copy->DeleteChild(child, false);
            element->AddChild(child);
        }
        auto* f = DynamicDowncast<CZoFunc>(element);
        const auto* saved = DynamicDowncast<CZoFunc>(copy.get());
        for (int i = 0; f && saved && i < f->GetDataCount() && i < saved->GetDataCount(); ++i)
            f->DataValue(i) = saved->DataValue(i);
    }
    system.results.clear();
}

// For use after a run: whatever still looks as Ok left it was not reached and gets its former
// state back.
void CDlgSetLevelToCalc::RestoreUnreplaced()
{
    for (ModelState& state : m_before) {
        // A pair cell the run did not write (its target SPLs failed) gets its former level.
        LevelMatrix& pairs = state.model->GetLevelMatrix();
        // Bounded by all three matrices, which need not have the same size if cavities were added
        // meanwhile.
        for (int t = 0; t < pairs.GetSize() && t < state.pairLevels.GetSize() && t < state.clearedPairLevels.GetSize();
             ++t) {
            for (int c = 0; c < pairs[t].GetSize() && c < state.pairLevels[t].GetSize()
                 && c < state.clearedPairLevels[t].GetSize(); ++c) {
                // A cell that went from 2 to -1 and is still -1 gets its 2 back; one the run set
                // to 3 keeps it. Where Ok cleared nothing, both saved values are equal and nothing
                // changes.
                if (pairs[t][c] == state.clearedPairLevels[t][c])
                    pairs[t][c] = state.pairLevels[t][c];
            }
        }
        for (SystemState& system : state.systems) {
            // Only a SYSTEM OK cleared; one the run calculated has new levels.
            if (system.results.empty() || system.system->GetLevelMatrix() != system.cleared)
                continue;
            GiveBack(system);
        }
    }
}

// Undoes the step from level 5 down to 4 where the run did not follow it up. A cell that was 5 and
// still reads 4 becomes 5 again, while a cell the run raised is left as it is.
void CDlgSetLevelToCalc::RestoreUntouchedLevels()
{
    for (ModelState& state : m_before) {
        for (SystemState& system : state.systems) {
            if (!system.keptAsLevel4)
                continue;
            LevelMatrix& levels = system.system->GetLevelMatrix();
            for (int t = 0; t < levels.GetSize() && t < system.levels.GetSize(); ++t) {
                for (int c = 0; c < levels[t].GetSize() && c < system.levels[t].GetSize(); ++c) {
                    if (levels[t][c] == 4 && system.levels[t][c] != 4)
                        levels[t][c] = system.levels[t][c];
                }
            }
            // The levels are given back once; a later call must not take a genuine 4 for an
            // untouched one.
            system.keptAsLevel4 = false;
        }
    }
}

std::vector<CEtlModelPlan> CDlgSetLevelToCalc::Plans() const
{
    const bool acoustic = m_nKind == 2;
    std::vector<CEtlModelPlan> plans;
    for (const Row& row : m_rows) {
        const CHarloModelData* model = m_pProject->GetModel(row.model);
        if (!model)
            continue;
        const int a = model->GetMinSystemLevel(m_nKind);
        CEtlModelPlan plan;
        plan.model = row.model;
        plan.level = a;
        // The same steps as Ok: a ticked level 2 to 4 the model has reached clears its results
        // (level 5 again only repeats the analysis after level 4).
        const int columns[] = {kL2, kL3, kL4, kL5};
        // Step k stands for level k + 2, and the last tick sets the level. With level 3 reached
        // and levels 3 and 4 ticked, level 3 asks for a redo and the plan ends at level 4.
        for (int k = 0; k < 4; ++k) {
            if (!row.tick[columns[k]] || (k == 3 && !acoustic))
                continue;
            plan.level = k + 2;
            if (k < 3 && a >= k + 2)
                plan.redo = true;
        }
        if (acoustic)
            plan.middleTargetLevel = row.tick[kMiddleB] ? 2 : row.tick[kMiddleA] ? 1 : 0;
        plans.push_back(plan);
    }
    return plans;
}
