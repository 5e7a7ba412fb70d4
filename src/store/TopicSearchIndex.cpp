#include "TopicSearchIndex.h"

#include <SQLiteCpp/Statement.h>

namespace zorvane {

bool TopicSearchIndex::inPlace(SQLite::Database& database)
{
    SQLite::Statement query(database, "SELECT count(*) FROM main.sqlite_schema WHERE sql IN (?, ?, ?, ?)");
    query.bind(1, createSql);
    for (std::size_t i = 0; i < triggerSql.size(); ++i)
        query.bind(static_cast<int>(i) + 2, triggerSql[i]);
    query.executeStep();
    return query.getColumn(0).getInt() == static_cast<int>(triggerSql.size()) + 1;
}

}  // namespace zorvane
