#pragma once

#include <string>

namespace zorvane::notebin {

// What one part of notebin check found.
struct CheckFinding {
    bool healthy = true;
    std::string finding;  // one line for the user
};

}  // namespace zorvane::notebin
