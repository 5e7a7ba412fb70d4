#pragma once

#include "Menu.h"
#include "TComponent.h"

namespace zorvane::sysmenu {

// What a window's border lets the user do, which decides its window menu.
struct WindowBorder {
    bool resizable = true;
    bool minimizeBox = true;
    bool maximizeBox = true;
};

enum class WindowShowState { Normal, Minimized, Maximized };

// A window in the component model: it owns its components and keeps its own
// system menu, which starts with the standard entries of a window menu.
class TForm : public TComponent {
public:
    TForm(TComponent* owner, WindowBorder border);

    Menu& systemMenu() { return systemMenu_; }
    const Menu& systemMenu() const { return systemMenu_; }
    // Back to the standard entries alone.
    void revertSystemMenu();
    // Enables the standard entries as the border and the window's state allow.
    void updateSystemMenu(WindowShowState state);

private:
    WindowBorder border_;
    Menu systemMenu_;
};

}  // namespace zorvane::sysmenu
