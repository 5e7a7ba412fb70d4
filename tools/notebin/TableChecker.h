#pragma once

#include "TableSchema.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::notebin {

// What `notebin check` found in a table file.
struct CheckReport {
    bool healthy = false;
    std::vector<std::string> findings;  // one line each, for the user
    std::int64_t technotes = -1;        // -1 when they could not be counted
};

// Reads a table file without changing it: its structure as the program
// needs it, SQLite's integrity check, the number of technotes and what it
// holds of what notebin adds (AdditionsCheck).
class TableChecker {
public:
    static CheckReport check(const std::string& path);
    // "fields: Category text(40), ...": the fields as the program reads them.
    static std::string fieldsFinding(const TableSchema& schema);
};

}  // namespace zorvane::notebin
