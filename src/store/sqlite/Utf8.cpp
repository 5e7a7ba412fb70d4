#include "Utf8.h"

#include <utf8.h>

#include <iterator>

namespace zorvane::utf8 {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes taken by the character starting at `at`, continuation bytes included.
// utfcpp's iteration does not serve here: it throws on text that is not
// well-formed, or, unchecked, counts a stray continuation byte as a character
// and reads past a character cut short at the end.
std::size_t characterSize(std::string_view text, std::size_t at)
{
    std::size_t size = 1;
    while (at + size < text.size() && isContinuation(static_cast<unsigned char>(text[at + size])))
        ++size;
    return size;
}

}  // namespace

std::size_t length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterSize(text, at))
        ++count;
    return count;
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> list;
    for (std::size_t at = 0; at < text.size(); at += list.back().size())
        list.push_back(text.substr(at, characterSize(text, at)));
    return list;
}

std::string left(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken)
        at += characterSize(text, at);
    return std::string(text.substr(0, at));
}

bool valid(std::string_view text) { return ::utf8::is_valid(text.begin(), text.end()); }

std::string sanitized(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (auto at = text.begin();;) {
        const auto invalid = ::utf8::find_invalid(at, text.end());
        result.append(at, invalid);
        if (invalid == text.end())
            return result;
        // Each byte that starts no well-formed character is replaced alone,
        // so the characters around it stay as they are. utfcpp's own
        // replace_invalid would give one U+FFFD for a whole ill-formed run.
        append(result, replacementCharacter);
        at = invalid + 1;
    }
}

char32_t codePoint(std::string_view character) { return ::utf8::peek_next(character.begin(), character.end()); }

void append(std::string& text, char32_t code) { ::utf8::append(code, std::back_inserter(text)); }

}  // namespace zorvane::utf8
