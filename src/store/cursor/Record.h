#pragma once

#include "FieldValue.h"
#include "RecordKey.h"

#include <vector>

namespace zorvane {

// A stored record: its key and one value per cursor field.
struct Record {
    RecordKey key;
    std::vector<FieldValue> values;
    bool operator==(const Record&) const = default;
};

}  // namespace zorvane
