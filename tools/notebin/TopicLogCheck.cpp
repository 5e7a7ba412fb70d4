#include "TopicLogCheck.h"

#include "TopicChangeLog.h"
#include "TriggerKeptTable.h"

#include <string>

namespace zorvane::notebin {
namespace {

constexpr const char* label = "topic log";

}  // namespace

CheckFinding TopicLogCheck::run(Connection& connection)
{
    const std::string name = TopicChangeLog::name;
    if (auto finding = TriggerKeptTable::absentOrAltered(connection, label, name, TopicChangeLog::inPlace))
        return *finding;
    return {true, std::string(label) + ": " + name + " keeps the last changes of topics"};
}

}  // namespace zorvane::notebin
