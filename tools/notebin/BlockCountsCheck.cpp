#include "BlockCountsCheck.h"

#include "BlockCounts.h"

#include <SQLiteCpp/Statement.h>

#include <string>

namespace zorvane::notebin {
namespace {

bool tableExists(SQLite::Database& database)
{
    SQLite::Statement query(database, "SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND name = ? "
                                      "COLLATE NOCASE");
    query.bind(1, BlockCounts::name);
    query.executeStep();
    return query.getColumn(0).getInt() > 0;
}

std::int64_t blocksDiffering(SQLite::Database& database)
{
    SQLite::Statement query(database, std::string("SELECT count(*) FROM (") + BlockCounts::mismatchSql + ")");
    query.executeStep();
    return query.getColumn(0).getInt64();
}

}  // namespace

CheckFinding BlockCountsCheck::run(SQLite::Database& database)
{
    const std::string name = BlockCounts::name;
    if (!tableExists(database))
        return {true, "block counts: none"};
    if (!BlockCounts::inPlace(database))
        return {false, "block counts: " + name + " or its triggers are not as notebin makes them; Zorvane does "
                       "not use them: drop " + name + " and its triggers and run notebin index"};
    const auto differing = blocksDiffering(database);
    if (differing == 0)
        return {true, "block counts: " + name + " match the table"};
    return {false, "block counts: " + name + " do not match the table in " + std::to_string(differing) +
                       " blocks; drop " + name + " and its triggers and run notebin index"};
}

}  // namespace zorvane::notebin
