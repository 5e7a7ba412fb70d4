#include "BenchSuite.h"

#include "BenchTables.h"

#include <iostream>

namespace zorvane::bench {

std::string BenchSuite::name(const std::string& operation, std::int64_t technotes)
{
    return operation + "/" + std::to_string(technotes);
}

void BenchSuite::add(const std::string& operation, const Measured& measured)
{
    for (auto technotes : BenchTables::sizes())
        add(operation, technotes, BenchTables::folder(technotes), measured);
}

void BenchSuite::add(const std::string& operation, std::int64_t technotes, const std::string& folder,
                     const Measured& measured, int repetitions)
{
    const auto full = name(operation, technotes);
    if (!added_.insert(full).second)
        return;
    // Wall-clock time: waiting for the disk is part of what a user waits for.
    auto* benchmark = benchmark::RegisterBenchmark(full.c_str(), [measured, folder](benchmark::State& state) {
                          measured(state, folder);
                      })->Unit(benchmark::kMillisecond)->UseRealTime();
    if (repetitions > 1)
        benchmark->Repetitions(repetitions);
}

void BenchSuite::compare(const std::string& label, const std::string& ours, const std::string& floor, double limit,
                         const std::string& target)
{
    for (auto technotes : BenchTables::sizes())
        comparisons_.push_back(
            {label, std::to_string(technotes), name(ours, technotes), name(floor, technotes), limit, target});
}

int BenchSuite::run(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    try {
        BenchTables::makeMissing();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    RatioReporter reporter(comparisons_, readings_, std::to_string(BenchTables::largest()));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zorvane::bench
