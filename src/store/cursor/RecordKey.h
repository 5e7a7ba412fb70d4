#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <vector>

namespace zorvane {

// Where a record stands: its row id, which identifies it, and the values of
// the order columns that come before the row id in the record order.
struct RecordKey {
    std::int64_t rowid = 0;
    std::vector<FieldValue> order;
    bool operator==(const RecordKey&) const = default;
};

}  // namespace zorvane
