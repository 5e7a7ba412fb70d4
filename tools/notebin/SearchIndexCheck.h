#pragma once

#include "CheckFinding.h"

#include "Connection.h"

#include <string>

namespace zorvane::notebin {

// Whether a full-text index of a table file, kept from table Notebin by
// triggers, still matches the table. It works on a read-only connection:
// FTS5's own integrity check would have to write, so the index's entries are
// compared with those of a fresh index built in the connection's temporary
// database from the table's current text.
class SearchIndexCheck {
public:
    // The finding names the index but not what it is for. SQLite failures
    // come out as EngineError.
    static CheckFinding run(Connection& connection, const std::string& indexName);
};

}  // namespace zorvane::notebin
