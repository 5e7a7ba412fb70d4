#include "TopicChangeLog.h"

#include "SchemaObjects.h"

namespace zorvane {

bool TopicChangeLog::inPlace(Connection& connection)
{
    return SchemaObjects::allPresent(connection, createSql, triggerSql);
}

}  // namespace zorvane
