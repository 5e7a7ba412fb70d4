#pragma once

#include "CheckFinding.h"

#include "Connection.h"

#include <string>

namespace zorvane::notebin {

// Whether the search index of a table file (the FTS5 table NotebinTopics,
// kept from table Notebin by triggers) still matches the table. It works on
// a read-only connection: FTS5's own integrity check would have to write, so
// the index's entries are compared with those of a fresh index built in the
// connection's temporary database from the table's current text.
class SearchIndexCheck {
public:
    static constexpr const char* indexName = "NotebinTopics";

    using Result = CheckFinding;

    // SQLite failures come out as EngineError.
    static Result run(Connection& connection);
};

}  // namespace zorvane::notebin
