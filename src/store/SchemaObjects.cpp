#include "SchemaObjects.h"

#include "Statement.h"

#include <string>

namespace zorvane {

bool SchemaObjects::allPresent(Connection& connection, const std::vector<const char*>& sqls)
{
    std::string marks;
    for (std::size_t i = 0; i < sqls.size(); ++i)
        marks += i == 0 ? "?" : ", ?";
    Statement query(connection, "SELECT count(DISTINCT sql) FROM main.sqlite_schema WHERE sql IN (" + marks + ")");
    for (std::size_t i = 0; i < sqls.size(); ++i)
        query.bind(static_cast<int>(i) + 1, std::string(sqls[i]));
    query.step();
    return query.integer(0) == static_cast<std::int64_t>(sqls.size());
}

}  // namespace zorvane
