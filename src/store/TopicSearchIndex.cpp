#include "TopicSearchIndex.h"

#include "SchemaObjects.h"

namespace zorvane {

bool TopicSearchIndex::inPlace(Connection& connection)
{
    return SchemaObjects::allPresent(connection, createSql, triggerSql);
}

bool TopicSearchIndex::outdated(Connection& connection)
{
    return SchemaObjects::allPresent(connection, {createSql, triggerSql[0], triggerSql[1], outdatedUpdateSql});
}

}  // namespace zorvane
