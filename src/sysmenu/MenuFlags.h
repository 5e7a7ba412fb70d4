#pragma once

#include <cstdint>

// The numbers of the window-menu world the merger speaks: entry types and
// states (the older call's flags have the same values), the system command
// message and the standard commands of a window menu.
namespace zorvane::sysmenu {

inline constexpr std::uint32_t MFT_SEPARATOR = 0x800;
inline constexpr std::uint32_t MFT_MENUBREAK = 0x40;
inline constexpr std::uint32_t MFT_MENUBARBREAK = 0x20;
inline constexpr std::uint32_t MFT_RADIOCHECK = 0x200;
inline constexpr std::uint32_t MFS_CHECKED = 0x8;
inline constexpr std::uint32_t MFS_DISABLED = 0x3;  // grayed and disabled
inline constexpr std::uint32_t MFS_ENABLED = 0x0;
inline constexpr std::uint32_t MFS_DEFAULT = 0x1000;
inline constexpr std::uint32_t MF_BYPOSITION = 0x400;
inline constexpr std::uint32_t MF_POPUP = 0x10;

inline constexpr std::uint32_t MIIM_STATE = 0x1;
inline constexpr std::uint32_t MIIM_ID = 0x2;
inline constexpr std::uint32_t MIIM_SUBMENU = 0x4;
inline constexpr std::uint32_t MIIM_CHECKMARKS = 0x8;
inline constexpr std::uint32_t MIIM_TYPE = 0x10;
inline constexpr std::uint32_t MIIM_DATA = 0x20;

inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;

inline constexpr std::uint32_t SC_SIZE = 0xF000;
inline constexpr std::uint32_t SC_MOVE = 0xF010;
inline constexpr std::uint32_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint32_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uint32_t SC_CLOSE = 0xF060;
inline constexpr std::uint32_t SC_RESTORE = 0xF120;

}  // namespace zorvane::sysmenu
