#include "WindowsMenuApi.h"

#include "TForm.h"
#include "MenuFlags.h"

namespace zorvane::sysmenu {
namespace {

constexpr std::uint32_t typeBits = MFT_SEPARATOR | MFT_MENUBREAK | MFT_MENUBARBREAK | MFT_RADIOCHECK;
constexpr std::uint32_t stateBits = MFS_CHECKED | MFS_DISABLED | MFS_DEFAULT;
// A Windows-NT-like version; what the newer call needs.
constexpr std::uint32_t currentVersion = 0x0A;

std::function<std::uint32_t()>& versionSource()
{
    static std::function<std::uint32_t()> source = [] { return currentVersion; };
    return source;
}

std::vector<MENUITEMINFO>& infos()
{
    static std::vector<MENUITEMINFO> all;
    return all;
}

}  // namespace

bool InsertMenuA(Menu* menu, int position, std::uint32_t flags, std::uintptr_t id, const std::string& text)
{
    if (!menu || !(flags & MF_BYPOSITION))
        return false;
    MenuEntry entry{flags & typeBits, flags & stateBits, 0, text, nullptr};
    if (flags & MF_POPUP)
        entry.subMenu = reinterpret_cast<Menu*>(id);
    else
        entry.id = static_cast<std::uint32_t>(id);
    menu->insert(position, std::move(entry));
    return true;
}

bool InsertMenuItemA(Menu* menu, int position, bool byPosition, const MENUITEMINFO& info)
{
    if (!menu || !byPosition)
        return false;
    infos().push_back(info);
    menu->insert(position, {info.fType, info.fState, info.wID, info.dwTypeData, info.hSubMenu});
    return true;
}

Menu* GetSystemMenu(TForm& window, bool revert)
{
    if (revert)
        window.revertSystemMenu();
    return &window.systemMenu();
}

std::uint32_t GetVersion() { return versionSource()(); }

void setVersionSource(std::function<std::uint32_t()> source) { versionSource() = std::move(source); }

const std::vector<MENUITEMINFO>& insertedMenuItemInfos() { return infos(); }

}  // namespace zorvane::sysmenu
