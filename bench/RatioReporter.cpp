#include "RatioReporter.h"

#include <cstdio>
#include <iostream>

namespace zorvane::bench {
namespace {

std::string duration(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
    return text;
}

std::string number(double value, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const char* verdict(bool met, bool judged)
{
    if (!judged)
        return "–";
    return met ? "yes" : "**no**";
}

}  // namespace

RatioReporter::RatioReporter(std::vector<Comparison> comparisons, std::vector<Reading> readings,
                             std::string judgedAt)
    : comparisons_(std::move(comparisons))
    , readings_(std::move(readings))
    , judgedAt_(std::move(judgedAt))
{
}

// A benchmark run several times counts with its median: one slow run then moves nothing.
void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const auto& run : runs) {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred)
            continue;
        const auto& name = run.run_name.function_name;
        seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [counter, value] : run.counters)
            counters_[name][counter] = value.value;
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::cout << "\n| Operation | Technotes | Ours | Floor | Ratio | Target | Met |\n"
              << "|---|---:|---:|---:|---:|---|---|\n";
    for (const auto& comparison : comparisons_)
        printComparison(comparison);
    for (const auto& reading : readings_)
        printReading(reading);
    std::cout << std::flush;
}

void RatioReporter::printComparison(const Comparison& comparison) const
{
    const auto ours = seconds_.find(comparison.ours);
    const auto floor = seconds_.find(comparison.floor);
    if (ours == seconds_.end() || floor == seconds_.end())
        return;
    const double ratio = ours->second / floor->second;
    std::cout << "| " << comparison.operation << " | " << comparison.technotes << " | " << duration(ours->second)
              << " | " << duration(floor->second) << " | " << number(ratio, "%.3g") << " | " << comparison.target
              << " | " << verdict(ratio < comparison.limit, comparison.technotes == judgedAt_) << " |\n";
}

void RatioReporter::printReading(const Reading& reading) const
{
    const auto run = counters_.find(reading.benchmark);
    if (run == counters_.end() || !run->second.contains(reading.counter))
        return;
    const double value = run->second.at(reading.counter);
    std::cout << "| " << reading.operation << " | " << reading.technotes << " | " << number(value, "%.0f ")
              << reading.unit << " | | | " << reading.target << " | "
              << verdict(value < reading.limit, reading.technotes == judgedAt_) << " |\n";
}

}  // namespace zorvane::bench
