#pragma once

#include <cstdint>
#include <string>

namespace zorvane::sysmenu {

// A shortcut as a 16-bit code: the key's virtual-key code in the low byte,
// the modifier flags above it.
inline constexpr std::uint16_t scShift = 0x2000;
inline constexpr std::uint16_t scCtrl = 0x4000;
inline constexpr std::uint16_t scAlt = 0x8000;

// "Shift+", "Ctrl+" and "Alt+" before the key's name, as in "Ctrl+N".
std::string ShortCutToText(std::uint16_t shortCut);

}  // namespace zorvane::sysmenu
