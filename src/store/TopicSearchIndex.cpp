#include "TopicSearchIndex.h"

#include "SchemaObjects.h"

namespace zorvane {

bool TopicSearchIndex::inPlace(SQLite::Database& database)
{
    return SchemaObjects::allPresent(database, createSql, triggerSql);
}

}  // namespace zorvane
