#pragma once

#include "Menu.h"
#include "MessageLoop.h"
#include "TComponent.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"

#include <stdexcept>

namespace zorvane::sysmenu {

// The platform's invalid-typecast error.
class EInvalidCast : public std::runtime_error {
public:
    EInvalidCast() : std::runtime_error("Invalid class typecast") {}
};

// Copies the items of a popup menu into the system menu of the window that
// owns it, and clicks the matching item when the user chooses one of the
// copies there (the system command passes the application's message handler).
class TKolSystemMenu : public TComponent {
public:
    // Create.
    explicit TKolSystemMenu(TComponent* owner);
    // Destroy: puts back the message handler this component replaced.
    ~TKolSystemMenu() override;

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    // Merges when the value changes; the value is kept even if the merge fails.
    void SetPopupMenu(TPopupMenu* value);
    int Position() const { return position_; }
    void SetPosition(int value);

    void MergePopupItems();
    void InsertSystemMenuEntry(TMenuItem* item, Menu* menu, int position);
    void HandleAppMessage(Message& message, bool& handled);
    void ClickItemWithCommand(TMenuItem* parent, std::uint16_t command);

protected:
    void Loaded() override;

private:
    TPopupMenu* popupMenu_ = nullptr;
    int position_;
    MessageEvent savedHandler_;
    bool hooked_ = false;
};

}  // namespace zorvane::sysmenu
