#pragma once

#include "TComponent.h"
#include "TMenuItem.h"

namespace zorvane::sysmenu {

// A popup menu: a component whose root item holds its items. It is attached
// to no control here and never pops up by itself.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}

    TMenuItem Items;
};

}  // namespace zorvane::sysmenu
