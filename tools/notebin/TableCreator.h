#pragma once

#include "Technote.h"

#include "Connection.h"

#include <functional>
#include <string>
#include <vector>

namespace zorvane::notebin {

// Makes a new technote table file: table Notebin with a hidden row identity
// that VACUUM cannot renumber, generous field widths, no required field, what
// notebin adds to it (TableIndexBuilder) and WAL journal mode. Never
// overwrites a file; built under a temporary name (PartialFile), so that a
// failed or interrupted run leaves nothing under the table's name.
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

    // Fills in the next technote to store; false when there are no more.
    using Source = std::function<bool(Technote&)>;

    // Adds the technotes, inside the transaction that makes the table.
    using Filler = std::function<void(Connection&)>;

    // `command` is the notebin command named in messages.
    static void createFilled(const std::string& path, const Filler& fill, const std::string& command);
    static void create(const std::string& path, const std::vector<Technote>& technotes,
                       const std::string& command = "create");
    static void create(const std::string& path, const Source& next, const std::string& command = "create");
};

}  // namespace zorvane::notebin
