#pragma once

#include "Connection.h"

#include <array>
#include <cstddef>
#include <vector>

namespace zorvane {

// Whether the file's schema holds a table and its triggers word for word as
// they were made: anything else may have been changed by hand, and is not trusted.
class SchemaObjects {
public:
    template <std::size_t N>
    static bool allPresent(Connection& connection, const char* table, const std::array<const char*, N>& triggers)
    {
        std::vector<const char*> all{table};
        all.insert(all.end(), triggers.begin(), triggers.end());
        return allPresent(connection, all);
    }

    static bool allPresent(Connection& connection, const std::vector<const char*>& sqls);
};

}  // namespace zorvane
