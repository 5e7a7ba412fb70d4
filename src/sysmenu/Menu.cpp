#include "Menu.h"

namespace zorvane::sysmenu {

void Menu::insert(int position, MenuEntry entry)
{
    if (position < 0 || position >= static_cast<int>(entries_.size()))
        entries_.push_back(std::move(entry));
    else
        entries_.insert(entries_.begin() + position, std::move(entry));
}

const MenuEntry* Menu::find(std::uint32_t id) const
{
    for (const auto& entry : entries_) {
        if (entry.subMenu) {
            if (const auto* found = entry.subMenu->find(id))
                return found;
        } else if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace zorvane::sysmenu
