#include "Query.h"

#include "ServerSql.h"
#include "TopicSearch.h"

namespace zorvane {

RowFilter Query::filter(TableSource& file) const
{
    if (searchText_.size() + 2 > longestPattern) {
        RowFilter nothing;
        nothing.condition.sql = "1 = 0";
        return nothing;
    }
    // The server's own trigram index narrows its search: the condition is all it needs.
    if (file.engine() == TableSource::Engine::PostgreSQL)
        return RowFilter::where({ServerSql::topicContains(searchText_), {searchText_}});
    return TopicSearch(file, searchText_).filter();
}

}  // namespace zorvane
