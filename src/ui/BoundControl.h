#pragma once

#include <QString>

namespace zorvane {

// A control bound to one field through a DataSource: what the data source
// asks of it before a post, and when a required field is empty.
class BoundControl {
public:
    virtual ~BoundControl() = default;
    virtual QString fieldName() const = 0;
    // Writes text typed since the field was last shown into the field.
    virtual void handOver() = 0;
    // Takes the focus if it can; false when hidden or disabled.
    virtual bool takeFocus() = 0;
};

}  // namespace zorvane
