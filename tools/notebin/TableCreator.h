#pragma once

#include "Technote.h"

#include <string>
#include <vector>

namespace zorvane::notebin {

// Makes a new technote table file: table Notebin with a hidden row identity
// that VACUUM cannot renumber, generous field widths, no required field, and
// WAL journal mode. Never overwrites a file; leaves nothing behind on failure.
class TableCreator {
public:
    static constexpr const char* createTableSql =
        "CREATE TABLE Notebin ("
        "Id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "Category VARCHAR(40), "
        "Topic VARCHAR(128), "
        "DelphiVersion VARCHAR(16), "
        "TechnoteSource VARCHAR(64), "
        "Technote TEXT)";

    static void create(const std::string& path, const std::vector<Technote>& technotes);
};

}  // namespace zorvane::notebin
