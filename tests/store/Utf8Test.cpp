/*
 * Checks the UTF-8 helpers against tables of literal cases, each loop tracing the text it is on.
 * The tests cover counting and cutting, validity and splitting, replacing bad bytes, and
 * conversion between code points and bytes. Ill-formed input appears beside good text because the
 * helpers must give a defined result for it too.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

namespace zorvane::utf8 {
namespace {

// Both numbers count characters, not bytes: "日本語" has 9 bytes but length 3, and a cut at 2 keeps 6
// bytes. A cut past the end gives the whole text.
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

// Splitting does not depend on validity. Continuation bytes stay with whatever precedes them, so
// "a\x80" is one piece, while "\xff\xfe" makes two.
TEST(Utf8Test, TellsWellFormedTextAndSplitsItIntoCharacters)
{
    struct Case {
        std::string text;
        bool valid;
        std::vector<std::string> characters;
    };
    // The valid byte sequences sit on the edges of the encoding: U+007F, U+0080, U+07FF, U+FFFF
    // and U+10FFFF.
    const Case cases[] = {
        {"", true, {}},
        {"Ab", true, {"A", "b"}},
        {"ÉΩ日😀", true, {"É", "Ω", "日", "😀"}},
        {"\x7f\xc2\x80\xdf\xbf", true, {"\x7f", "\xc2\x80", "\xdf\xbf"}},
        {"\xef\xbf\xbf\xf4\x8f\xbf\xbf", true, {"\xef\xbf\xbf", "\xf4\x8f\xbf\xbf"}},
        {"a\x80", false, {"a\x80"}},             // a stray continuation byte
        {"\xff\xfe", false, {"\xff", "\xfe"}},  // bytes no character starts with
        {"\xc0\xaf", false, {"\xc0\xaf"}},      // overlong '/'
        {"\xe0\x80\xaf", false, {"\xe0\x80\xaf"}},
        {"\xed\xa0\x80", false, {"\xed\xa0\x80"}},          // a surrogate
        {"\xf4\x90\x80\x80", false, {"\xf4\x90\x80\x80"}},  // past U+10FFFF
        {"\xe6\x97", false, {"\xe6\x97"}},                  // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valid(c.text), c.valid);
        const auto split = characters(c.text);
        EXPECT_EQ(std::vector<std::string>(split.begin(), split.end()), c.characters);
    }
}

// Replacement goes by byte, not by sequence: the three bytes of a surrogate become three U+FFFD,
// nine bytes in all. Some literals are split because a following "b" or "A" would be read as part
// of the hex escape.
TEST(Utf8Test, ReplacesEachStrayByteAndKeepsTheCharactersAroundIt)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"CAT", "CAT"},
        {"ÉΩ日😀", "ÉΩ日😀"},
        {"CAT\xff", "CAT\xef\xbf\xbd"},
        {"a\x80" "b", "a\xef\xbf\xbd" "b"},                        // a stray continuation byte
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                 // overlong '/'
        {"\xe6\x97" "A", "\xef\xbf\xbd\xef\xbf\xbd" "A"},           // cut short
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},                        // U+FFFD itself is well-formed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto shown = sanitized(c.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(valid(shown));
        EXPECT_EQ(sanitized(shown), shown) << "gives its result back unchanged";
    }
}

// The values include both sides of the steps from one byte to two (0x7F, 0x80) and from two to
// three (0x7FF, 0x800).
TEST(Utf8Test, TurnsCodePointsIntoBytesAndBack)
{
    const std::pair<char32_t, std::string> cases[] = {
        {0x41, "A"},         {0x7F, "\x7f"},          {0x80, "\xc2\x80"},
        {0xE9, "é"},         {0x7FF, "\xdf\xbf"},     {0x800, "\xe0\xa0\x80"},
        {0x20AC, "€"},       {0xFFFD, "\xef\xbf\xbd"}, {0x1F600, "😀"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& [code, bytes] : cases) {
        SCOPED_TRACE(bytes);
        // Starting with text shows that append() adds to the end and keeps what was there.
        std::string text = "a";
        append(text, code);
        EXPECT_EQ(text, "a" + bytes);
        EXPECT_EQ(codePoint(bytes), code);
    }
}

}  // namespace
}  // namespace zorvane::utf8
