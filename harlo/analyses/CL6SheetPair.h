// The two models and SYSTEMs a design sheet's L6 results are about, held by guard: the results
// bar and every L6 window read them at use, and learn when Delete SYSTEM, a removed model or a
// closed project takes one of them.
#pragma once

#include "element/CMElementGuard.h"

#include <functional>

class CHarloModelData;
class CHarloProject;
class CHarloSystem;

class CL6SheetPair
{
public:
    /// Slot 0 or 1 (any other number is slot 0); a null model or SYSTEM leaves the slot empty.
    void Set(int slot, CHarloModelData* model, CHarloSystem* system);
    CHarloModelData* GetModel(int slot) const;
    CHarloSystem* GetSystem(int slot) const;
    /// The slot's model's position in the project now (Set As Default moves models), -1 without.
    int GetModelIndex(const CHarloProject* project, int slot) const;
    /// True once a model or SYSTEM that was set has gone.
    bool HasLostData() const;
    /// Called (from the guard) when a model or SYSTEM that was set goes.
    void SetGoneNotice(const std::function<void()>& gone);

    static int Slot(int slot) { return slot == 1 ? 1 : 0; }

private:
    CMElementPtr<CHarloModelData> m_model[2];
    CMElementPtr<CHarloSystem> m_system[2];
    bool m_stored[4] = {false, false, false, false}; ///< model 0, model 1, SYSTEM 0, SYSTEM 1 were set
};
