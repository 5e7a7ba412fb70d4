#include "TForm.h"

#include "MenuFlags.h"

namespace zorvane::sysmenu {
namespace {

struct Standard {
    std::uint32_t id;
    const char* text;
};
constexpr Standard standardEntries[] = {
    {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"}, {SC_SIZE, "&Size"}, {SC_MINIMIZE, "Mi&nimize"},
    {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr}, {SC_CLOSE, "&Close\tAlt+F4"},
};

}  // namespace

TForm::TForm(TComponent* owner, WindowBorder border)
    : TComponent(owner)
    , border_(border)
{
    revertSystemMenu();
}

void TForm::revertSystemMenu()
{
    systemMenu_ = Menu();
    for (const auto& entry : standardEntries) {
        if (!entry.text)
            systemMenu_.insert(-1, {MFT_SEPARATOR, 0, 0, {}, nullptr});
        else
            systemMenu_.insert(-1, {0, entry.id == SC_CLOSE ? MFS_DEFAULT : 0u, entry.id, entry.text, nullptr});
    }
    updateSystemMenu(WindowShowState::Normal);
}

void TForm::updateSystemMenu(WindowShowState state)
{
    const bool normal = state == WindowShowState::Normal;
    auto enable = [this](std::uint32_t id, bool enabled) {
        if (auto* entry = systemMenu_.find(id))
            entry->state = (entry->state & ~MFS_DISABLED) | (enabled ? MFS_ENABLED : MFS_DISABLED);
    };
    enable(SC_RESTORE, !normal);
    enable(SC_MOVE, state != WindowShowState::Maximized);
    enable(SC_SIZE, border_.resizable && normal);
    enable(SC_MINIMIZE, border_.minimizeBox && state != WindowShowState::Minimized);
    enable(SC_MAXIMIZE, border_.maximizeBox && state != WindowShowState::Maximized);
    enable(SC_CLOSE, true);
}

}  // namespace zorvane::sysmenu
