#pragma once

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zorvane::bench {

// The benchmarks of one program: operations over the tables of BenchTables,
// named "operation/technotes", and the rows of the ratio table that put an
// operation of ours beside its floor.
class BenchSuite {
public:
    using Measured = std::function<void(benchmark::State&, const std::string& folder)>;

    static std::string name(const std::string& operation, std::int64_t technotes);

    // `measured` over the table of each size; again under the same name, nothing.
    void add(const std::string& operation, const Measured& measured);
    // `repetitions` above 1: measured that many times, compared by the median.
    void add(const std::string& operation, std::int64_t technotes, const std::string& folder,
             const Measured& measured, int repetitions = 1);
    // A row at each size: `ours` beside `floor`, their ratio below `limit`.
    void compare(const std::string& label, const std::string& ours, const std::string& floor, double limit,
                 const std::string& target);
    void compare(Comparison comparison) { comparisons_.push_back(std::move(comparison)); }
    void read(Reading reading) { readings_.push_back(std::move(reading)); }

    // Makes the missing tables, runs what the command line selects, prints the table.
    int run(int& argc, char** argv);

private:
    std::set<std::string> added_;
    std::vector<Comparison> comparisons_;
    std::vector<Reading> readings_;
};

}  // namespace zorvane::bench
