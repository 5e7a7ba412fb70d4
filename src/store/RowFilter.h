#pragma once

#include "FoundRows.h"
#include "SqlQuery.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zorvane {

// The rows a cursor shows, and what makes counting them cheap.
struct RowFilter {
    SqlQuery condition;  // empty for every row
    // An index holding each column the condition reads, quoted for INDEXED BY:
    // counting over it reads no technote bodies. Empty: SQLite chooses.
    std::string countingIndex;
    // Its entries come in the record order, so it also finds the row at a record number.
    bool countingIndexInOrder = false;
    // The number of rows that meet the condition, when finding them counted them.
    std::optional<std::int64_t> count;
    // Every row, counted by notebin's counts per block of row ids.
    bool countedByBlock = false;
    // The rows a condition on FoundRows names, kept while the filter is.
    std::shared_ptr<const FoundRows> found;
    // An index reads walk, quoted for INDEXED BY, when the condition can be
    // tested on its entries: a row left out is then never read. Empty: SQLite chooses.
    std::string walkingIndex;
};

}  // namespace zorvane
