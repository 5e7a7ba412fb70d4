#pragma once

#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace zorvane::notebin {

// Gives table Notebin what keeps Zorvane instant at a million technotes: an
// index in row id order, over which counts and record numbers read no bodies;
// an index on Topic for the searches that scan; and the full-text index of
// topics with the triggers that keep it in step, made last so that a large
// table is indexed in one pass rather than row by row.
class TableIndexBuilder {
public:
    static constexpr const char* rowidIndex = "NotebinById";
    static constexpr const char* topicIndex = "NotebinByTopic";

    // Adds those the table lacks, in the caller's transaction; the names of
    // those it added. The index in row id order and the full-text index need
    // the row id to be field Id, as in the tables notebin makes.
    static std::vector<std::string> addMissing(SQLite::Database& database, bool idIsRowid);
};

}  // namespace zorvane::notebin
