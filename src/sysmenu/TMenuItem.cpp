#include "TMenuItem.h"

#include "MenuFlags.h"
#include "ShortCut.h"

namespace zorvane::sysmenu {
namespace {

// Command numbers stay clear of the system's own commands (0xF000 and up).
constexpr std::uint16_t firstCommand = 1;
constexpr std::uint16_t lastCommand = 0xEFFF;

std::uint16_t nextCommand()
{
    static std::uint16_t next = firstCommand;
    const auto command = next;
    next = next == lastCommand ? firstCommand : next + 1;
    return command;
}

}  // namespace

TMenuItem::TMenuItem()
    : command_(nextCommand())
{
}

TMenuItem::~TMenuItem() = default;

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item)
{
    items_.push_back(std::move(item));
    handle_.reset();
    return items_.back().get();
}

Menu* TMenuItem::Handle()
{
    if (!handle_) {
        handle_ = std::make_unique<Menu>();
        for (const auto& item : items_) {
            if (!item->Visible)
                continue;
            MenuEntry entry{item->Caption == "-" ? MFT_SEPARATOR : 0u,
                            (item->Checked ? MFS_CHECKED : 0u) | (item->Enabled ? MFS_ENABLED : MFS_DISABLED),
                            item->Command(), item->Caption, nullptr};
            if (item->Count() > 0)
                entry.subMenu = item->Handle();
            else if (item->ShortCut != 0)
                entry.text += "\t" + ShortCutToText(item->ShortCut);
            handle_->insert(-1, std::move(entry));
        }
    }
    return handle_.get();
}

void TMenuItem::Click()
{
    if (Enabled && OnClick)
        OnClick();
}

}  // namespace zorvane::sysmenu
