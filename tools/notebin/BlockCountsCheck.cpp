#include "BlockCountsCheck.h"

#include "BlockCounts.h"

#include "Statement.h"

#include <string>

namespace zorvane::notebin {
namespace {

bool tableExists(Connection& connection)
{
    Statement query(connection, "SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND name = ? "
                                      "COLLATE NOCASE");
    query.bind(1, std::string(BlockCounts::name));
    query.step();
    return query.integer(0) > 0;
}

std::int64_t blocksDiffering(Connection& connection)
{
    Statement query(connection, std::string("SELECT count(*) FROM (") + BlockCounts::mismatchSql + ")");
    query.step();
    return query.integer(0);
}

}  // namespace

CheckFinding BlockCountsCheck::run(Connection& connection)
{
    const std::string name = BlockCounts::name;
    if (!tableExists(connection))
        return {true, "block counts: none"};
    if (!BlockCounts::inPlace(connection))
        return {false, "block counts: " + name + " or its triggers are not as notebin makes them; Zorvane does "
                       "not use them: drop " + name + " and its triggers and run notebin index"};
    const auto differing = blocksDiffering(connection);
    if (differing == 0)
        return {true, "block counts: " + name + " match the table"};
    return {false, "block counts: " + name + " do not match the table in " + std::to_string(differing) +
                       " blocks; drop " + name + " and its triggers and run notebin index"};
}

}  // namespace zorvane::notebin
