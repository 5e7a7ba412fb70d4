#include "BlockCounts.h"

#include "SchemaObjects.h"

namespace zorvane {

bool BlockCounts::inPlace(SQLite::Database& database) { return SchemaObjects::allPresent(database, createSql, triggerSql); }

}  // namespace zorvane
