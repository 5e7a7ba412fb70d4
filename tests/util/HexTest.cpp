#include "Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zorvane {
namespace {

TEST(HexTest, GivesTwoDigitsAByteHighDigitFirst)
{
    struct Case {
        std::string bytes;
        HexLetters letters;
        std::string digits;
    };
    const Case cases[] = {
        {"", HexLetters::Upper, ""},
        {std::string("\x00\x09\x0a\x7f", 4), HexLetters::Upper, "00090A7F"},
        {"\x80\xab\xff", HexLetters::Upper, "80ABFF"},
        {"\x80\xab\xff", HexLetters::Lower, "80abff"},
        {"%", HexLetters::Upper, "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(hexDigits(c.bytes, c.letters), c.digits);
    }
}

TEST(HexTest, RandomDigitsAreSixteenLowerCaseDigitsThatDifferEachTime)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto digits = randomHexDigits();
        ASSERT_EQ(digits.size(), 16u);
        EXPECT_TRUE(std::all_of(digits.begin(), digits.end(),
                                [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
            << digits;
        seen.insert(digits);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace zorvane
