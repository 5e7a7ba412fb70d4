#pragma once

#include <SQLiteCpp/Database.h>

namespace zorvane::notebin {

// Gives table Notebin what keeps Zorvane instant at a million technotes: an
// index in row id order, over which counts and record numbers read no bodies;
// an index on Topic for the searches that scan; and the full-text index of
// topics with the triggers that keep it in step, made last so that a large
// table is indexed in one pass rather than row by row.
class TableIndexBuilder {
public:
    static constexpr const char* rowidIndexSql = "CREATE INDEX NotebinById ON Notebin (Id)";
    static constexpr const char* topicIndexSql = "CREATE INDEX NotebinByTopic ON Notebin (Topic)";

    // Runs in the caller's transaction.
    static void build(SQLite::Database& database);
};

}  // namespace zorvane::notebin
