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

}  // namespace

std::size_t length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterSize(text, at))
        ++count;
    return count;
}

std::string left(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken)
        at += characterSize(text, at);
    return std::string(text.substr(0, at));
}

}  // namespace zorvane::utf8
