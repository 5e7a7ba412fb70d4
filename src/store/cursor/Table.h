#pragma once

#include "RecordCursor.h"

namespace zorvane {

// The cursor over every technote of the table.
class Table : public RecordCursor {
public:
    Table() : RecordCursor("Table") {}
};

}  // namespace zorvane
