#pragma once

#include <stdexcept>
#include <string>

namespace zorvane::notebin {

// A command line that does not say what to do: usage is printed, exit code 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// A command that could not be carried out: exit code 1.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zorvane::notebin
