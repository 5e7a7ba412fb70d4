#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::bench {

// The technote tables the benchmarks run on, made once by notebin generate
// and reused by every later run: each in a folder of its own, as the program
// looks for Notebin.DB in a folder. They live in $ZORVANE_BENCH_DIR, else in
// a folder of the build.
class BenchTables {
public:
    static const std::vector<std::int64_t>& sizes();
    static std::int64_t largest();

    static std::string folder(std::int64_t technotes);
    // The largest table with one technote in every thousand deleted: its row ids have gaps.
    static std::string gappedFolder();
    static std::string table(const std::string& folder) { return folder + "/Notebin.DB"; }

    // Makes the tables that are missing; throws when notebin fails.
    static void makeMissing();
    // The folder all the tables are kept in.
    static std::string root();
    // Runs notebin with `arguments`; throws when it fails.
    static void notebin(std::vector<std::string> arguments);
};

}  // namespace zorvane::bench
