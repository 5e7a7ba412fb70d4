#pragma once

#include "CheckFinding.h"

#include "Connection.h"

#include <vector>

namespace zorvane::notebin {

// What notebin check says of each thing notebin adds to a table
// (NotebinAdditions): whether the file holds it as notebin makes it now, as
// an earlier notebin made it (notebin index renews or removes it) or
// otherwise, and for the search index whether its entries match the table.
// Unhealthy are only a search index out of step with the table and
// triggers left writing to one that is gone, which make every change fail.
class AdditionsCheck {
public:
    // SQLite failures come out as EngineError.
    static std::vector<CheckFinding> run(Connection& connection, bool idIsRowid);
};

}  // namespace zorvane::notebin
