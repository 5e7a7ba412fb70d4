#include "CountFloor.h"

#include "BenchTables.h"
#include "FloorConnection.h"

namespace zorvane::bench {

void CountFloor::measure(benchmark::State& state, const std::string& folder)
{
    FloorConnection floor(BenchTables::table(folder));
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.integer(sql));
}

}  // namespace zorvane::bench
