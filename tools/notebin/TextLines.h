#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvane::notebin {

// Lines of text that end with CR LF or LF.
class TextLines {
public:
    // The lines without their line ends. A line break at the very end ends the
    // last line instead of opening an empty one; the empty text has no lines.
    static std::vector<std::string_view> split(std::string_view text);

    // The lines joined with CR LF, without one after the last.
    static std::string joinCrLf(const std::vector<std::string_view>& lines);
};

}  // namespace zorvane::notebin
