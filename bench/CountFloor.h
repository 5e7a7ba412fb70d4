#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace zorvane::bench {

// SQLite counting the technotes over its narrowest index, page by page: the
// floor of every operation that has to know how many there are.
class CountFloor {
public:
    static constexpr const char* sql = "SELECT count(*) FROM Notebin";

    static void measure(benchmark::State& state, const std::string& folder);
};

}  // namespace zorvane::bench
