#pragma once

#include "BoundSql.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zorvane {

// The rows a cursor shows, and what makes counting them cheap.
struct RowFilter {
    BoundSql condition;  // empty for every row
    // An index holding each column the condition reads, quoted for INDEXED BY:
    // counting over it reads no technote bodies. Empty: SQLite chooses.
    std::string countingIndex;
    // Where there is no condition: a query reading the number of rows the engine keeps, instead of counting them.
    std::string keptCount;
    // The number of rows that meet the condition, when finding them counted them.
    std::optional<std::int64_t> count;

    // The rows meeting `condition`, counted over `index` where one is given.
    static RowFilter where(BoundSql condition, std::string index = {})
    {
        RowFilter filter;
        filter.condition = std::move(condition);
        filter.countingIndex = std::move(index);
        return filter;
    }
    // The rows meeting `condition`, whose number finding them told.
    static RowFilter counted(BoundSql condition, std::int64_t rows, std::string index = {})
    {
        auto filter = where(std::move(condition), std::move(index));
        filter.count = rows;
        return filter;
    }
};

}  // namespace zorvane
