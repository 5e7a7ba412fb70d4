#pragma once

#include <string>
#include <vector>

namespace zorvane {

// The files beside a technote table that belong to it: SQLite's write-ahead
// log and shared-memory index, the record locks' file, and the claim of the
// computer that holds a table in a shared folder.
std::vector<std::string> tableSideFiles(const std::string& tablePath);

// Whether `candidate` is one of the table's files: the table itself or a side
// file, by device and inode whatever the name, or by a side file's name
// before that file exists. Decided without opening anything.
bool isTableFile(const std::string& candidate, const std::string& tablePath);

}  // namespace zorvane
