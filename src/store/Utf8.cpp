#include "Utf8.h"

namespace zorvane::utf8 {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes taken by the character starting at `at`, continuation bytes included.
std::size_t characterSize(std::string_view text, std::size_t at)
{
    std::size_t size = 1;
    while (at + size < text.size() && isContinuation(static_cast<unsigned char>(text[at + size])))
        ++size;
    return size;
}

// Bytes of a well-formed character that starts with `lead`; 0 when none does.
std::size_t wellFormedSize(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF5 ? 4 : 0;
}

// Rules out overlong forms, surrogates and code points past U+10FFFF.
bool secondByteAllowed(unsigned char lead, unsigned char second)
{
    switch (lead) {
    case 0xE0:
        return second >= 0xA0;
    case 0xED:
        return second < 0xA0;
    case 0xF0:
        return second >= 0x90;
    case 0xF4:
        return second < 0x90;
    default:
        return true;
    }
}

bool wellFormed(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    return wellFormedSize(lead) == character.size() &&
           (character.size() == 1 || secondByteAllowed(lead, static_cast<unsigned char>(character[1])));
}

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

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

bool valid(std::string_view text)
{
    for (auto character : characters(text)) {
        if (!wellFormed(character))
            return false;
    }
    return true;
}

std::string sanitized(std::string_view text)
{
    if (valid(text))
        return std::string(text);
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        // A byte that starts no well-formed character is replaced alone, so
        // the characters around it stay as they are.
        const auto size = wellFormedSize(static_cast<unsigned char>(text[at]));
        const auto character = text.substr(at, size);
        if (size > 0 && characterSize(text, at) >= size && wellFormed(character)) {
            result += character;
            at += size;
        } else {
            result += replacementCharacter;
            ++at;
        }
    }
    return result;
}

std::string left(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken)
        at += characterSize(text, at);
    return std::string(text.substr(0, at));
}

}  // namespace zorvane::utf8
