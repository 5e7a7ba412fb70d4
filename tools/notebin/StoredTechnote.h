#pragma once

#include "FieldValue.h"

#include <array>

namespace zorvane::notebin {

// The five fields of one technote as SQLite holds them, storage class and
// all, in the order of TableSchema::technoteFields.
using StoredTechnote = std::array<FieldValue, 5>;

}  // namespace zorvane::notebin
