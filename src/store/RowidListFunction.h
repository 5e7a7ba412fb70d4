#pragma once

#include <sqlite3.h>

namespace zorvane {

// The aggregate SQL function rowid_list(rowid, limit): the row ids it was
// given as a JSON array in ascending order, or NULL when there were more than
// `limit` of them. One scan then gives both the count of a search and, when
// it is short, the list of its rows.
class RowidListFunction {
public:
    static constexpr const char* name = "zorvane_rowid_list";

    static void registerOn(sqlite3* connection);
};

}  // namespace zorvane
