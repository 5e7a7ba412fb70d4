#include "BlockCountsCheck.h"

#include "BlockCounts.h"
#include "TriggerKeptTable.h"

#include "Statement.h"

#include <string>

namespace zorvane::notebin {
namespace {

constexpr const char* label = "block counts";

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
    if (auto finding = TriggerKeptTable::absentOrAltered(connection, label, name, BlockCounts::inPlace))
        return *finding;
    const auto differing = blocksDiffering(connection);
    if (differing == 0)
        return {true, std::string(label) + ": " + name + " match the table"};
    return {false, std::string(label) + ": " + name + " do not match the table in " + std::to_string(differing) +
                       " blocks; drop " + name + " and its triggers and run notebin index"};
}

}  // namespace zorvane::notebin
