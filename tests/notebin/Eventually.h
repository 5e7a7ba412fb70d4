#pragma once

#include <chrono>
#include <thread>

namespace zorvane::test {

// Polls `condition` until it holds or `limit` has passed; whether it held.
// The limit only stops a test that would otherwise hang: it is no measure.
template <class Condition>
bool eventually(Condition&& condition, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace zorvane::test
