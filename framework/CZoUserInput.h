// Which events are the user's own input: the runs drop them outside their window, and the
// main-thread watch names the input that waited through a stall.
#pragma once

#include <QEvent>

/// Whether an event of `type` is the user's input (a click, a key, a wheel, a drag...).
bool ZoIsUserInput(QEvent::Type type);
