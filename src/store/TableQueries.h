#pragma once

#include "Record.h"
#include "SqlQuery.h"
#include "TableFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane {

// Runs queries on a table file through its kept statements and reads what
// they return: records (rows of CursorSql's selects), or integers. Reads
// happen in the file's snapshot of the command under way.
class TableQueries {
public:
    explicit TableQueries(TableFile& file)
        : file_(file)
    {
    }

    std::vector<Record> records(const SqlQuery& query);
    std::optional<Record> record(const SqlQuery& query);
    // The first column of the first row.
    std::int64_t integer(const SqlQuery& query);
    // The same; none for no row or NULL.
    std::optional<std::int64_t> nullableInteger(const SqlQuery& query);
    // The first row's values.
    std::vector<std::int64_t> integers(const SqlQuery& query);
    // The first column of every row.
    std::vector<std::int64_t> column(const SqlQuery& query);
    void run(const SqlQuery& query);

private:
    HeldStatement reading(const SqlQuery& query);

    TableFile& file_;
};

}  // namespace zorvane
