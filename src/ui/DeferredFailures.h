#pragma once

#include <exception>
#include <functional>

namespace zorvane {

// Failures of reactions to a cursor's notifications. Qt delivers those
// through signals, which no exception may cross; a failing reaction is kept
// here instead, and the application's guard shows it in the error box once
// the event that led to it has been handled (at the latest the next tick).
class DeferredFailures {
public:
    // Runs `reaction`; a failure is kept, never thrown.
    static void react(const std::function<void()>& reaction) noexcept;
    // The first failure kept since the last call; null when there is none.
    static std::exception_ptr take() noexcept;
};

}  // namespace zorvane
