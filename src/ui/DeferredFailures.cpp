#include "DeferredFailures.h"

#include <utility>

namespace zorvane {
namespace {

// Only the user-interface thread reacts to notifications.
std::exception_ptr pending;

}  // namespace

void DeferredFailures::react(const std::function<void()>& reaction) noexcept
{
    try {
        reaction();
    } catch (...) {
        // The first says what went wrong; the rest mostly repeat it.
        if (!pending)
            pending = std::current_exception();
    }
}

std::exception_ptr DeferredFailures::take() noexcept { return std::exchange(pending, nullptr); }

}  // namespace zorvane
