#pragma once

#include "FieldValue.h"

#include <string>
#include <vector>

namespace zorvane {

// SQL text with the values of its parameters, in order. Every value a query
// depends on is a parameter, limits and offsets too: the texts stay few, and
// each is prepared once.
struct BoundSql {
    std::string sql;
    std::vector<FieldValue> parameters;
};

}  // namespace zorvane
