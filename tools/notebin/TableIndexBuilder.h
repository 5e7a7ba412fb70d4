#pragma once

#include "Connection.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zorvane::notebin {

// Gives table Notebin what keeps Zorvane instant at a million technotes: an
// index in row id order, over which counts and record numbers read no bodies;
// the technote counts per block of row ids, from which they come in a thousand
// small steps; the log of the row ids whose topic changed, from which a copy
// of the topics learns what another program changed; an index on Topic for
// the searches that scan; and the full-text index of topics. Those kept by
// triggers get them only once built, so that a large table is indexed in one
// pass rather than row by row.
class TableIndexBuilder {
public:
    static constexpr const char* rowidIndex = "NotebinById";
    static constexpr const char* topicIndex = "NotebinByTopic";

    // Told after each one built, with how many are to be built in all.
    using Progress = std::function<void(std::size_t built, std::size_t total)>;

    // Adds those the table lacks, in the caller's transaction; the names of
    // those it added. All but the index on Topic need the row id to be field
    // Id, as in the tables notebin makes.
    static std::vector<std::string> addMissing(Connection& connection, bool idIsRowid,
                                               const Progress& progress = {});
};

}  // namespace zorvane::notebin
