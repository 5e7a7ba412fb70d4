#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zorvane::notebin {

constexpr int exitSuccess = 0;
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Runs one notebin command line (without the program name) and gives its exit code.
int runCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace zorvane::notebin
