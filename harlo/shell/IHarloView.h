// A view of a design-program document as the documents see it: told of an update with the view
// that caused it and a hint. The windows implement it; documents hold their views in order.
#pragma once

class IHarloView {
public:
    /// The program-wide refresh: views rebuild from the project only on this hint.
    static constexpr int kHintRefresh = 0x2400;

    virtual ~IHarloView() = default;
    /// `sender` is the view that caused the update (null for the program), `hint` what changed.
    virtual void OnUpdate(IHarloView* sender, int hint) = 0;
};
