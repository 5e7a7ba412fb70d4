#pragma once

#include <string>
#include <vector>

namespace zorvane::notebin {

// Names or parts as one line: "A, B, C".
inline std::string commaSeparated(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace zorvane::notebin
