#include "TopicSearchIndex.h"

#include "SchemaObjects.h"

namespace zorvane {

bool TopicSearchIndex::inPlace(Connection& connection)
{
    return SchemaObjects::allPresent(connection, createSql, triggerSql);
}

}  // namespace zorvane
