#pragma once

#include <string>
#include <string_view>

namespace zorvane::notebin {

// An 8-bit character set, numbered as DOS and Windows number them (437, 850,
// 1252, ...), turned into UTF-8. Windows-1252 is built in, so its five unused
// bytes become the control characters Windows gives them instead of failing;
// the others go through iconv and refuse a byte they do not define.
class CodePage {
public:
    static constexpr int windows1252 = 1252;

    // Throws ToolError when iconv does not know the code page.
    explicit CodePage(int number);

    int number() const { return number_; }

    // Throws ToolError naming the first byte the code page does not define.
    std::string toUtf8(std::string_view text) const;

private:
    int number_;
};

}  // namespace zorvane::notebin
