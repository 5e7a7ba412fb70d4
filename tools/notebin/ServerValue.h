#pragma once

#include "FieldValue.h"

namespace zorvane::notebin {

// Why a team's server cannot hold a value, or nothing when it can: it keeps
// text only, in UTF-8 without NUL characters, and blanks.
const char* unfitForServer(const FieldValue& value);

}  // namespace zorvane::notebin
