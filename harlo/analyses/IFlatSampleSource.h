// What the flat-sample bar needs of the L6 results it is opened from, for one output part: the
// two compared models and SYSTEMs, and per model the part result that owns (or is given) the
// part's flat sample. The L6 results builder provides it.
#pragma once

class CHarloSystem;
class CMirelData;

class IFlatSampleSource {
public:
    virtual ~IFlatSampleSource() = default;
    /// The project's model index of slot 0 or 1.
    virtual int GetModelIndex(int slot) const = 0;
    virtual CHarloSystem* GetSystem(int slot) const = 0;
    /// Makes or reuses the flat sample of the part at `row` in the slot; the part result that
    /// owns it, null when the slot has none (said to the user where it matters).
    virtual CMirelData* MakeFlatSample(int slot, int row) = 0;
    /// The part result of the part at `row` in the slot, null when none.
    virtual CMirelData* GetPartResult(int slot, int row) = 0;
};
