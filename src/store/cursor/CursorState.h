#pragma once

namespace zorvane {

enum class CursorState {
    Closed,
    Browse,  // open, reading
    Edit,    // the current record is being changed
    Insert,  // a new record is being added
};

}  // namespace zorvane
