#pragma once

#include "StoredTechnote.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zorvane::notebin {

// One technote of a table with its row id (Id), each value as the engine holds it.
struct TableRow {
    std::int64_t number;
    StoredTechnote values;
};

// Tells how many technotes the table holds, then hands over each in record
// order, all read in one transaction so that the count holds while another
// program saves. `table` is a table file or a team's server (ServerTarget).
void readRows(const std::string& table, const std::function<void(std::uint64_t)>& start,
              const std::function<void(const TableRow&)>& take);

}  // namespace zorvane::notebin
