#include "Query.h"

namespace zorvane {

SqlQuery Query::filter(const TableSchema& schema) const
{
    if (searchText_.size() + 2 > longestPattern)
        return {"0", {}};
    const auto topic = schema.column(*schema.fieldIndex("Topic"));
    // Bound as text even when empty: '%' || NULL || '%' would match nothing.
    return {topic + " LIKE '%' || ? || '%'", {FieldValue(searchText_)}};
}

}  // namespace zorvane
