#pragma once

#include "Menu.h"

#include <cstdint>
#include <functional>
#include <string>

// Stand-ins for the windowing system's menu calls that the merger makes,
// working on our Menu model with the same arguments and numbers.
namespace zorvane::sysmenu {

class TForm;

// The structure of the newer insertion call, without its last field.
struct MENUITEMINFO {
    std::uint32_t cbSize = 0;
    std::uint32_t fMask = 0;
    std::uint32_t fType = 0;
    std::uint32_t fState = 0;
    std::uint32_t wID = 0;
    Menu* hSubMenu = nullptr;
    void* hbmpChecked = nullptr;
    void* hbmpUnchecked = nullptr;
    std::uintptr_t dwItemData = 0;
    std::string dwTypeData;
};

// The size the merger gives: the structure without its item bitmap.
inline constexpr std::uint32_t menuItemInfoSize = 44;

// The older call: `flags` holds the type and state bits with MF_BYPOSITION,
// and MF_POPUP when `id` is a sub-menu.
bool InsertMenuA(Menu* menu, int position, std::uint32_t flags, std::uintptr_t id, const std::string& text);

// The newer call, with `position` a position when `byPosition`.
bool InsertMenuItemA(Menu* menu, int position, bool byPosition, const MENUITEMINFO& info);

// The window's own copy of its system menu.
Menu* GetSystemMenu(TForm& window, bool revert);

// The system's version; its low byte is the major version. Tests put in another.
std::uint32_t GetVersion();
void setVersionSource(std::function<std::uint32_t()> source);

// Every newer-call structure passed so far, for tests to read.
const std::vector<MENUITEMINFO>& insertedMenuItemInfos();

}  // namespace zorvane::sysmenu
