#pragma once

#include <string>
#include <string_view>

namespace zorvane {

enum class HexLetters { Upper, Lower };

// Each byte as two hexadecimal digits, the high one first.
std::string hexDigits(std::string_view bytes, HexLetters letters = HexLetters::Upper);

// 16 lower-case hexadecimal digits of random bits, for names and tokens that
// another run must not pick at the same time.
std::string randomHexDigits();

}  // namespace zorvane
