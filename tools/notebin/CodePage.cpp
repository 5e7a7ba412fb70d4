#include "CodePage.h"

#include "Hex.h"
#include "ToolError.h"
#include "Utf8.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

namespace zorvane::notebin {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of its upper half is Latin-1.
constexpr std::array<char32_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string windows1252ToUtf8(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    for (unsigned char byte : text) {
        if (byte >= 0x80 && byte < 0xA0)
            utf8::append(converted, windows1252High[byte - 0x80]);
        else
            utf8::append(converted, byte);
    }
    return converted;
}

std::string iconvName(int number) { return "CP" + std::to_string(number); }

struct IconvCloser {
    void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter openConverter(int number)
{
    const auto descriptor = iconv_open("UTF-8", iconvName(number).c_str());
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        throw ToolError("code page " + std::to_string(number) + " is not known to this system");
    return Converter(descriptor);
}

std::string iconvToUtf8(std::string_view text, int number)
{
    const auto converter = openConverter(number);
    std::string converted(text.size() * 3 + 4, '\0');
    auto* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    if (iconv(static_cast<iconv_t>(converter.get()), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        const auto at = text.size() - inLeft;
        throw ToolError("byte 0x" + hexDigits(text.substr(at, 1)) + " at offset " + std::to_string(at) +
                        " is not a character of code page " + std::to_string(number));
    }
    converted.resize(converted.size() - outLeft);
    return converted;
}

}  // namespace

CodePage::CodePage(int number) : number_(number)
{
    if (number != windows1252)
        openConverter(number);
}

std::string CodePage::toUtf8(std::string_view text) const
{
    return number_ == windows1252 ? windows1252ToUtf8(text) : iconvToUtf8(text, number_);
}

}  // namespace zorvane::notebin
