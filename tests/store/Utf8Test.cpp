#include "Utf8.h"

#include <gtest/gtest.h>

namespace zorvane::utf8 {
namespace {

TEST(Utf8Test, CountsAndCutsWholeCharacters)
{
    struct Case {
        std::string text;
        std::size_t length;
        std::size_t cut;
        std::string left;
    };
    const Case cases[] = {
        {"", 0, 3, ""},
        {"ABC", 3, 2, "AB"},
        {"ÄBC", 3, 1, "Ä"},
        {"日本語", 3, 2, "日本"},
        {"a😀b", 3, 2, "a😀"},
        {"abc", 3, 10, "abc"},
        {"\xff\xfe", 2, 1, "\xff"},  // stray bytes count one each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(length(c.text), c.length);
        EXPECT_EQ(left(c.text, c.cut), c.left);
    }
}

}  // namespace
}  // namespace zorvane::utf8
