#include "BlockCounts.h"

#include "SchemaObjects.h"

namespace zorvane {

bool BlockCounts::inPlace(Connection& connection) { return SchemaObjects::allPresent(connection, createSql, triggerSql); }

}  // namespace zorvane
