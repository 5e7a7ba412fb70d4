#pragma once

#include <cstdint>
#include <string>

namespace zorvane::notebin {

class ProgressLine;

// Puts a backup in place of a technote table, whole or not at all: only a
// backup that passes notebin check, only while no program has the table open
// (TableLockout, held throughout), copied beside the table and renamed over
// it, and never with the old table's logs, which SQLite would apply to it.
class TableRestore {
public:
    // The number of technotes restored. ToolError when refused or failed,
    // leaving the table as it was.
    static std::int64_t restore(const std::string& backup, const std::string& table, ProgressLine& progress);
};

}  // namespace zorvane::notebin
