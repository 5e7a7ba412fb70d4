#include "TrigramMatch.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

TEST(TrigramMatchTest, AsksForTrigramsCoveringEachStretchBetweenWildcards)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"ABC", R"("ABC")"},
        {"ABCD", R"("ABC" AND "BCD")"},
        {"HINT FONT", R"("HIN" AND "T F" AND "ONT")"},
        {"ABCDEF", R"("ABC" AND "DEF")"},
        {"ABC%DEFG", R"("ABC" AND "DEF" AND "EFG")"},
        {"AB_CDE%FG", R"("CDE")"},
        {"%ÜBER_", R"("ÜBE" AND "BER")"},
        {"日本語の", R"("日本語" AND "本語の")"},
        {R"(SAY "HI")", R"("SAY" AND " ""H" AND "HI""")"},
        {"", std::nullopt},
        {"AB", std::nullopt},
        {"本語", std::nullopt},  // two characters in six bytes
        {"AB%CD_EF", std::nullopt},
        {"%%%", std::nullopt},
        {"AB\xff" "CD", std::nullopt},
        {std::string("ABC\0DEF", 7), std::nullopt},
    };
    for (const auto& [text, query] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TrigramMatch::of(text), query);
    }
}

}  // namespace
}  // namespace zorvane
