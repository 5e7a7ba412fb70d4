#pragma once

#include <functional>

namespace zorvane::test {

// File permissions do not bind root. Started as root, runs `tests` in a child
// process that has given up root for the nobody user and gives its exit code;
// otherwise runs them here.
int runWithoutRoot(const std::function<int()>& tests);

}  // namespace zorvane::test
