#pragma once

#include "Field.h"

namespace zorvane {

// What a data-aware control hears from a cursor, and the two things a cursor
// asks of the controls bound to it. Notifications may arrive in any state.
class CursorListener {
public:
    virtual ~CursorListener() = default;

    virtual void cursorOpened() {}
    virtual void cursorClosed() {}
    // The cursor is being destroyed: forget it, and call nothing of it.
    virtual void cursorDestroyed() {}
    // Another record became current, or the current one was read again.
    virtual void recordChanged() {}
    // Rows were added, removed, changed or reordered: cached rows are stale.
    virtual void rowsChanged() {}
    virtual void stateChanged() {}
    // A field of the current record was written.
    virtual void fieldChanged(const Field&) {}

    // Write text the user typed but has not handed over yet into the field.
    // May throw; the failure then ends the operation that asked.
    virtual void handOverPendingText() {}
    // Focus the control bound to this field; false when there is none that can take it.
    virtual bool focusControlOf(const Field&) { return false; }
};

}  // namespace zorvane
