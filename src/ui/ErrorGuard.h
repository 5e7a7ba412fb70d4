#pragma once

#include <functional>

namespace zorvane {

// The one place where failures reach the user: the application object runs
// every event through it, and guardedSlot every handler connected to a signal.
//
// Runs `action`; a failure is shown in the error box and the rest of it
// skipped. A failure of the windows' reactions to the cursor, kept
// meanwhile, is shown too.
void runGuarded(const std::function<void()>& action);

}  // namespace zorvane
