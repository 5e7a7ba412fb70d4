#pragma once

#include "Record.h"
#include "BoundSql.h"
#include "TableSource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane {

// Runs queries on a table file through its kept statements and reads what
// they return: records (rows of CursorSql's selects), or integers. Reads
// happen in the file's snapshot of the command under way.
class QueryRunner {
public:
    explicit QueryRunner(TableSource& file)
        : file_(file)
    {
    }

    std::vector<Record> records(const BoundSql& query);
    std::optional<Record> record(const BoundSql& query);
    // The first column of the first row.
    std::int64_t integer(const BoundSql& query);
    // The first row's values.
    std::vector<std::int64_t> integers(const BoundSql& query);
    // The first column of every row.
    std::vector<std::int64_t> column(const BoundSql& query);
    // Every row's values.
    std::vector<std::vector<FieldValue>> rows(const BoundSql& query);
    void run(const BoundSql& query);

private:
    HeldStatement reading(const BoundSql& query);

    TableSource& file_;
};

}  // namespace zorvane
