#pragma once

#include "StoredTechnote.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zorvane::notebin {

// One technote of a table file with its row id, each value as SQLite holds it.
struct TableRow {
    std::int64_t number;
    StoredTechnote values;
};

// Tells how many technotes the table file holds, then hands over each in
// record order, all read in one transaction so that the count holds while
// another program saves.
void readRows(const std::string& table, const std::function<void(std::uint64_t)>& start,
              const std::function<void(const TableRow&)>& take);

}  // namespace zorvane::notebin
