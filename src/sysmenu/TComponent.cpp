#include "TComponent.h"

#include <algorithm>

namespace zorvane::sysmenu {

TComponent::TComponent(TComponent* owner)
    : owner_(owner)
{
    if (owner_)
        owner_->owned_.push_back(this);
}

TComponent::~TComponent()
{
    // Owned components go first, newest first; each leaves its owner's list.
    while (!owned_.empty())
        delete owned_.back();
    if (owner_)
        std::erase(owner_->owned_, this);
}

void TComponent::LoadFromDescription(const std::function<void()>& assignStoredProperties)
{
    loading_ = true;
    assignStoredProperties();
    loading_ = false;
    Loaded();
}

void TComponent::Loaded() {}

}  // namespace zorvane::sysmenu
