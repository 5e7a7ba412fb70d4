#include "TriggerKeptTable.h"

#include "Statement.h"

namespace zorvane::notebin {

namespace {

bool tableExists(Connection& connection, const std::string& name)
{
    Statement query(connection, "SELECT count(*) FROM main.sqlite_schema WHERE type = 'table' AND name = ? "
                                      "COLLATE NOCASE");
    query.bind(1, name);
    query.step();
    return query.integer(0) > 0;
}

}  // namespace

std::optional<CheckFinding> TriggerKeptTable::absentOrAltered(Connection& connection, const std::string& label,
                                                              const std::string& name, InPlace inPlace)
{
    if (!tableExists(connection, name))
        return CheckFinding{true, label + ": none"};
    if (!inPlace(connection))
        return CheckFinding{false, label + ": " + name + " or its triggers are not as notebin makes them; Zorvane "
                                   "does not use them: drop " + name + " and its triggers and run notebin index"};
    return std::nullopt;
}

}  // namespace zorvane::notebin
