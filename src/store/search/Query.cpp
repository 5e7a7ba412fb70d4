#include "Query.h"

#include "TopicSearch.h"

namespace zorvane {

RowFilter Query::filter(TableSource& file) const
{
    if (searchText_.size() + 2 > longestPattern) {
        RowFilter nothing;
        nothing.condition.sql = "1 = 0";
        return nothing;
    }
    if (file.engine() == TableSource::Engine::PostgreSQL)
        return TopicSearch(file, searchText_).filterOnServer();
    return TopicSearch(file, searchText_).filter();
}

}  // namespace zorvane
