#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvane::utf8 {

// Number of characters (code points); a stray byte of invalid text counts as one.
std::size_t length(std::string_view text);

// The first `count` characters of the text, never splitting a character.
std::string left(std::string_view text, std::size_t count);

}  // namespace zorvane::utf8
