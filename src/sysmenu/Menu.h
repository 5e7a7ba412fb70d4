#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zorvane::sysmenu {

class Menu;

// One entry of a menu: its type and state bits, its command id, its text
// (a shortcut's text after a tab) and, for a sub-menu, the menu it opens.
struct MenuEntry {
    std::uint32_t type = 0;
    std::uint32_t state = 0;
    std::uint32_t id = 0;
    std::string text;
    Menu* subMenu = nullptr;
    bool operator==(const MenuEntry&) const = default;
};

// A menu as the windowing system keeps it: an ordered list of entries. A
// window's system menu and the menus of items with sub-items are Menus.
class Menu {
public:
    // At `position`, counted from 0; -1 or past the end appends.
    void insert(int position, MenuEntry entry);
    const std::vector<MenuEntry>& entries() const { return entries_; }
    // The entry with this command id, searching sub-menus too; null if none.
    const MenuEntry* find(std::uint32_t id) const;
    MenuEntry* find(std::uint32_t id) { return const_cast<MenuEntry*>(std::as_const(*this).find(id)); }

private:
    std::vector<MenuEntry> entries_;
};

}  // namespace zorvane::sysmenu
