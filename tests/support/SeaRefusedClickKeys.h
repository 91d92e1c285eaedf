// A user who clicks a window the running operation blocks, and types on into the window the
// program raised instead (the keys meant for the clicked window), through the X server.
#pragma once

#include "SeaXInput.h"

#include <QKeyCombination>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sea_x_input {

/// Clicks `target` in `blocked` (refused), waits until the program has handed the keyboard to the
/// modal `raised` window (the operation's `pump` handles events meanwhile), presses `keys` and
/// waits until the program has read them. False, with a failure, where a step did not happen.
inline ::testing::AssertionResult TypeAfterARefusedClick(QWidget* blocked, QWidget* target, const QWidget* raised,
                                                         const std::vector<QKeyCombination>& keys,
                                                         const std::function<void()>& pump)
{
    Activate(blocked);
    Click(target);
    if (!PumpUntilRead(Mark(), pump))
        return ::testing::AssertionFailure() << "the click was never read";
    if (!PumpUntilModalFocused(pump) || !HasFocus(raised))
        return ::testing::AssertionFailure() << "the raised window never got the keyboard";
    for (const QKeyCombination& key : keys)
        if (!Press(key))
            return ::testing::AssertionFailure() << "a key the server's keyboard lacks";
    if (!PumpUntilRead(Mark(), pump))
        return ::testing::AssertionFailure() << "the keys were never read";
    return ::testing::AssertionSuccess();
}

} // namespace sea_x_input
