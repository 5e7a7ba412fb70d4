#pragma once

#include "ToolError.h"

#include <string>

namespace zorvane::notebin {

constexpr const char* noToolError = "<no error>";

// The message of the ToolError that `action` throws, or noToolError.
template <class Action>
std::string toolErrorText(Action&& action)
{
    try {
        action();
    } catch (const ToolError& e) {
        return e.what();
    }
    return noToolError;
}

}  // namespace zorvane::notebin
