#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zorvane::bench {

// An operation measured beside its floor: the ratio of their times must stay below `limit`.
struct Comparison {
    std::string operation;
    std::string technotes;
    std::string ours;   // benchmark names
    std::string floor;
    double limit;
    std::string target;  // the limit as people read it
};

// A figure a benchmark reports as a counter, such as the memory in use.
struct Reading {
    std::string operation;
    std::string technotes;
    std::string benchmark;
    std::string counter;
    std::string unit;
    double limit;
    std::string target;
};

// The console's report, then a table of each operation's time beside its
// floor's from the same run, with the ratio and whether it meets its target.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Targets hold at `judgedAt` technotes; smaller tables are shown for comparison.
    RatioReporter(std::vector<Comparison> comparisons, std::vector<Reading> readings, std::string judgedAt);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    void printComparison(const Comparison& comparison) const;
    void printReading(const Reading& reading) const;

    std::vector<Comparison> comparisons_;
    std::vector<Reading> readings_;
    std::string judgedAt_;
    std::map<std::string, double> seconds_;  // per iteration, by benchmark name
    std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace zorvane::bench
