#include "SchemaObjects.h"

#include <SQLiteCpp/Statement.h>

#include <string>

namespace zorvane {

bool SchemaObjects::allPresent(SQLite::Database& database, const std::vector<const char*>& sqls)
{
    std::string marks;
    for (std::size_t i = 0; i < sqls.size(); ++i)
        marks += i == 0 ? "?" : ", ?";
    SQLite::Statement query(database, "SELECT count(DISTINCT sql) FROM main.sqlite_schema WHERE sql IN (" + marks + ")");
    for (std::size_t i = 0; i < sqls.size(); ++i)
        query.bind(static_cast<int>(i) + 1, sqls[i]);
    query.executeStep();
    return query.getColumn(0).getInt64() == static_cast<std::int64_t>(sqls.size());
}

}  // namespace zorvane
