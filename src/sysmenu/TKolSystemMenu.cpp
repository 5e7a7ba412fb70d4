#include "TKolSystemMenu.h"

#include "MenuFlags.h"
#include "ShortCut.h"
#include "TForm.h"
#include "WindowsMenuApi.h"

namespace zorvane::sysmenu {
namespace {

constexpr int appendPosition = -1;
constexpr std::uint32_t firstVersionWithMenuItemInfo = 4;
constexpr std::uint32_t menuItemInfoMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;

// The flag tables: one property of a popup item to the bits of an entry.
std::uint32_t separatorBits(const TMenuItem& item) { return item.Caption == "-" ? MFT_SEPARATOR : 0; }

std::uint32_t breakBits(const TMenuItem& item)
{
    switch (item.Break) {
    case TMenuBreak::mbBreak:
        return MFT_MENUBREAK;
    case TMenuBreak::mbBarBreak:
        return MFT_MENUBARBREAK;
    default:
        return 0;
    }
}

std::uint32_t checkBits(const TMenuItem& item) { return item.Checked ? MFS_CHECKED : 0; }
std::uint32_t enableBits(const TMenuItem& item) { return item.Enabled ? MFS_ENABLED : MFS_DISABLED; }
std::uint32_t radioBits(const TMenuItem& item) { return item.RadioItem ? MFT_RADIOCHECK : 0; }
std::uint32_t defaultBits(const TMenuItem& item) { return item.Default ? MFS_DEFAULT : 0; }

}  // namespace

TKolSystemMenu::TKolSystemMenu(TComponent* owner)
    : TComponent(owner)
    , position_(appendPosition)
{
}

TKolSystemMenu::~TKolSystemMenu()
{
    // Only a component that installed its hook has a handler to put back; one
    // that never did must not take away a handler somebody else installed.
    if (hooked_)
        applicationMessages().SetOnMessage(savedHandler_);
}

void TKolSystemMenu::SetPopupMenu(TPopupMenu* value)
{
    if (value == popupMenu_)
        return;
    popupMenu_ = value;
    MergePopupItems();
}

void TKolSystemMenu::SetPosition(int value)
{
    if (value == position_)
        return;
    position_ = value;
    MergePopupItems();
}

void TKolSystemMenu::Loaded()
{
    savedHandler_ = applicationMessages().OnMessage();
    applicationMessages().SetOnMessage([this](Message& message, bool& handled) { HandleAppMessage(message, handled); });
    hooked_ = true;
    TComponent::Loaded();
}

void TKolSystemMenu::MergePopupItems()
{
    if (Designing())
        return;
    auto* form = dynamic_cast<TForm*>(Owner());
    if (!form)
        throw EInvalidCast();
    auto* systemMenu = GetSystemMenu(*form, false);
    if (!popupMenu_)
        return;
    auto& items = popupMenu_->Items;
    for (int i = 0; i < items.Count(); ++i)
        InsertSystemMenuEntry(items.Items(i), systemMenu, position_ == appendPosition ? appendPosition : position_ + i);
}

void TKolSystemMenu::InsertSystemMenuEntry(TMenuItem* item, Menu* menu, int position)
{
    if (!item->Visible)
        return;
    auto text = item->Caption;
    Menu* subMenu = nullptr;
    if (item->Count() > 0)
        subMenu = item->Handle();
    else if (item->ShortCut != 0)
        text += "\t" + ShortCutToText(item->ShortCut);

    if ((GetVersion() & 0xFF) < firstVersionWithMenuItemInfo) {
        auto flags = separatorBits(*item) | breakBits(*item) | checkBits(*item) | enableBits(*item) | MF_BYPOSITION;
        std::uintptr_t id = item->Command();
        if (subMenu) {
            flags |= MF_POPUP;
            id = reinterpret_cast<std::uintptr_t>(subMenu);
        }
        InsertMenuA(menu, position, flags, id, text);
        return;
    }
    MENUITEMINFO info;
    info.cbSize = menuItemInfoSize;
    info.fMask = menuItemInfoMask;
    info.fType = radioBits(*item) | breakBits(*item) | separatorBits(*item);
    info.fState = checkBits(*item) | enableBits(*item) | defaultBits(*item);
    info.wID = item->Command();
    info.hSubMenu = subMenu;
    info.dwTypeData = text;
    InsertMenuItemA(menu, position, true, info);
}

void TKolSystemMenu::HandleAppMessage(Message& message, bool& handled)
{
    if (savedHandler_)
        savedHandler_(message, handled);
    if (!handled && message.message == WM_SYSCOMMAND && popupMenu_) {
        ClickItemWithCommand(&popupMenu_->Items, static_cast<std::uint16_t>(message.wParam & 0xFFFF));
        // The window still gets the command; it ignores what it does not know.
        handled = false;
    }
}

void TKolSystemMenu::ClickItemWithCommand(TMenuItem* parent, std::uint16_t command)
{
    for (int i = 0; i < parent->Count(); ++i) {
        auto* item = parent->Items(i);
        if (item->Command() == command) {
            item->Click();
            return;
        }
        ClickItemWithCommand(item, command);
    }
}

}  // namespace zorvane::sysmenu
