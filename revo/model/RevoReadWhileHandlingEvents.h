// A read that can take seconds (a large document, a large model file or its text) runs on a thread
// of its own while the program goes on handling its events through the user interaction's pump:
// the program stays busy meanwhile (scripts' changes answered busy, the user's input dropped) and
// nothing the user does then is kept to act afterwards. What the read fills is held by nothing
// else until it has returned.
#pragma once

#include "model/IRevoUserInteraction.h"

#include <chrono>
#include <future>
#include <utility>

/// Runs `read` on a thread of its own, pumping `ui` until it has returned; its result, or what it
/// threw, thrown again here.
template <class Read>
auto RevoReadWhileHandlingEvents(IRevoUserInteraction& ui, Read read)
{
    auto reading = std::async(std::launch::async, std::move(read));
    while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        ui.PumpMessages();
    return reading.get();
}
