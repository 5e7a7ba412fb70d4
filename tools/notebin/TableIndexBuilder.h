#pragma once

#include "Connection.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zorvane::notebin {

// Brings what notebin adds to table Notebin (NotebinAdditions) to what it
// makes now: adds what the table lacks, renews what an earlier notebin made
// and removes what notebin no longer makes. Those kept by triggers get them
// only once built, so that a large table is indexed in one pass rather than
// row by row.
class TableIndexBuilder {
public:
    struct Removal {
        std::string label;
        std::string name;
        std::vector<std::string> triggers;
    };

    struct Changes {
        std::vector<std::string> added;
        std::vector<std::string> renewed;
        std::vector<Removal> removed;
        // Not as any notebin made them: left for the user, whose they may be.
        std::vector<std::string> leftAsTheyAre;
    };

    // Told after each one built, renewed or removed, with how many there are in all.
    using Progress = std::function<void(std::size_t done, std::size_t total)>;

    // In the caller's transaction. Those that know rows by Id are made only
    // where `idIsRowid`, as in the tables notebin makes.
    static Changes update(Connection& connection, bool idIsRowid, const Progress& progress = {});
};

}  // namespace zorvane::notebin
