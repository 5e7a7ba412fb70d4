/*
 * Turns the search text into the filter the cursor reads through.
 */
#include "Query.h"

#include "TopicSearch.h"

namespace zorvane {

RowFilter Query::filter(TableSource& file) const
{
    // The 2 stands for the % put on either side: 49998 bytes still pass, 49999 match nothing.
    if (searchText_.size() + 2 > longestPattern) {
        RowFilter nothing;
        nothing.condition.sql = "1 = 0";
        return nothing;
    }
    return TopicSearch(file, searchText_).filter();
}

}  // namespace zorvane
