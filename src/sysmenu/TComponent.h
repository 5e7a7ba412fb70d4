#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zorvane::sysmenu {

// The component model the merger lives in: an owner that frees what it owns,
// a name, and the design and loading states with the loaded notification.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Being edited in a form designer.
    bool Designing() const { return designing_; }
    void SetDesigning(bool designing) { designing_ = designing; }
    bool Loading() const { return loading_; }

    // What building a window from its form description does to a component:
    // the stored properties are assigned, then the loaded notification runs.
    void LoadFromDescription(const std::function<void()>& assignStoredProperties);

protected:
    virtual void Loaded();

private:
    TComponent* owner_;
    std::string name_;
    bool designing_ = false;
    bool loading_ = false;
    std::vector<TComponent*> owned_;
};

}  // namespace zorvane::sysmenu
