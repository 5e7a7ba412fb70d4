#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane::utf8 {

// Number of characters (code points); a stray byte of invalid text counts as one.
std::size_t length(std::string_view text);

// The first `count` characters of the text, never splitting a character.
std::string left(std::string_view text, std::size_t count);

// Whether the text is well-formed UTF-8: no stray bytes, overlong forms or surrogates.
bool valid(std::string_view text);

// The text with each character that is not well-formed replaced by U+FFFD:
// what any reader of UTF-8 shows, and gives back unchanged.
std::string sanitized(std::string_view text);

// The characters of the text, each as its bytes.
std::vector<std::string_view> characters(std::string_view text);

// The code point of one well-formed character.
char32_t codePoint(std::string_view character);

// Adds a code point's bytes to the text.
void append(std::string& text, char32_t code);

}  // namespace zorvane::utf8
