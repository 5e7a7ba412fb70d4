#pragma once

#include "Menu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorvane::sysmenu {

enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };

// An item of a popup menu: what it shows, its sub-items, and the command
// number the program gives each item when it is made, unique among all items.
class TMenuItem {
public:
    TMenuItem();
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    std::string Caption;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    bool Default = false;
    bool RadioItem = false;
    TMenuBreak Break = TMenuBreak::mbNone;
    std::uint16_t ShortCut = 0;
    std::function<void()> OnClick;

    std::uint16_t Command() const { return command_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(index).get(); }
    // Adds a sub-item, which this item then owns.
    TMenuItem* Add(std::unique_ptr<TMenuItem> item);

    // The menu of the sub-items, built when first asked for.
    Menu* Handle();
    // Runs the click handler if the item is enabled.
    void Click();

private:
    std::uint16_t command_;
    std::vector<std::unique_ptr<TMenuItem>> items_;
    std::unique_ptr<Menu> handle_;
};


}  // namespace zorvane::sysmenu
