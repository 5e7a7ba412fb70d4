/*
 * Checks CodePage's conversion to UTF-8 against iconv for each single byte of Windows-1252, and
 * against samples written by hand for other code pages. Bytes that iconv refuses are collected and
 * compared as a list, so a difference in either direction shows. The last tests cover the errors
 * for a byte without a character and for an unknown code page.
 */
#include "CodePage.h"
#include "ToolErrorText.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>

namespace zorvane::notebin {
namespace {

std::optional<std::string> iconvWindows1252(char byte)
{
    const auto converter = iconv_open("UTF-8", "CP1252");
    char in[1] = {byte};
    char out[8];
    char* inAt = in;
    char* outAt = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const bool failed = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (failed)
        return std::nullopt;
    // outLeft is what iconv left unused: a three-byte character such as € leaves 5 of 8, so 3
    // bytes are returned.
    return std::string(out, sizeof out - outLeft);
}

TEST(CodePageTest, Windows1252AgreesWithIconvWhereIconvKnowsTheByte)
{
    const CodePage ours(CodePage::windows1252);
    std::vector<int> unknownToIconv;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        const auto expected = iconvWindows1252(text[0]);
        if (expected)
            EXPECT_EQ(ours.toUtf8(text), *expected) << "byte " << byte;
        else
            unknownToIconv.push_back(byte);
    }
    EXPECT_EQ(unknownToIconv, (std::vector<int>{0x81, 0x8D, 0x8F, 0x90, 0x9D}));
}

TEST(CodePageTest, Windows1252KeepsItsUnusedBytesAsControlCharacters)
{
    // The literal is split before "b", which is a hexadecimal digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(CodePage(CodePage::windows1252).toUtf8("a\x81\x9D" "b"), "a\xC2\x81\xC2\x9D" "b");
}

TEST(CodePageTest, ConvertsDosAndOtherWindowsCodePages)
{
    const struct {
        int codePage;
        const char* bytes;
        const char* text;
    } cases[] = {
        {437, "caf\x82 \x9C \xE1", "café £ ß"},
        {850, "\x80\xA2\xD0", "Çóð"},
        {1250, "\x8A\xE8", "Šč"},
        {1252, "Stra\xDF" "e \x80", "Straße €"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(CodePage(c.codePage).toUtf8(c.bytes), c.text);
    }
}

TEST(CodePageTest, NamesTheFirstByteTheCodePageLacks)
{
    // Offsets count from 0, and the later \x83 goes unmentioned because the first fault ends the
    // conversion.
    EXPECT_EQ(toolErrorText([] { CodePage(1250).toUtf8("ab\x81" "c\x83"); }),
              "byte 0x81 at offset 2 is not a character of code page 1250");
}

TEST(CodePageTest, RefusesACodePageThisSystemDoesNotKnow)
{
    EXPECT_THROW(CodePage(4711), ToolError);
}

}  // namespace
}  // namespace zorvane::notebin
