#include "TriggerKeptTable.h"

#include "Statement.h"

#include <vector>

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

// Triggers whose text names the table, which fail once it is gone.
std::vector<std::string> triggersNaming(Connection& connection, const std::string& name)
{
    Statement query(connection, "SELECT name FROM main.sqlite_schema WHERE type = 'trigger' AND "
                                "instr(lower(sql), lower(?)) > 0 ORDER BY name");
    query.bind(1, name);
    std::vector<std::string> names;
    while (query.step())
        names.push_back(query.text(0));
    return names;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::optional<CheckFinding> TriggerKeptTable::absentOrAltered(Connection& connection, const std::string& label,
                                                              const std::string& name, InPlace inPlace)
{
    if (!tableExists(connection, name))
        return triggersLeft(connection, label, name).value_or(CheckFinding{true, label + ": none"});
    if (!inPlace(connection))
        return CheckFinding{false, label + ": " + name + " or its triggers are not as notebin makes them; Zorvane "
                                   "does not use them: drop " + name + " and its triggers and run notebin index"};
    return std::nullopt;
}

std::optional<CheckFinding> TriggerKeptTable::triggersLeft(Connection& connection, const std::string& label,
                                                           const std::string& name)
{
    const auto left = triggersNaming(connection, name);
    if (left.empty())
        return std::nullopt;
    return CheckFinding{false, label + ": " + name + " is gone but triggers that write to it are left, so changing "
                               "technotes fails: drop " + joined(left) + " and run notebin index"};
}

}  // namespace zorvane::notebin
