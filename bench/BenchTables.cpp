#include "BenchTables.h"

#include "FloorConnection.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

extern char** environ;

namespace zorvane::bench {
namespace {

constexpr std::int64_t gapEvery = 1000;
// Part of each folder's name, changed whenever notebin makes other tables, so
// that no run measures tables of an older kind.
constexpr const char* tableKind = "-v4";

}  // namespace

std::string BenchTables::root()
{
    const char* chosen = std::getenv("ZORVANE_BENCH_DIR");
    return chosen && *chosen ? chosen : DEFAULT_BENCH_DIR;
}

void BenchTables::notebin(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), NOTEBIN_PATH);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + arguments[0] + " " + arguments[1] + " " + arguments[2]);
}

namespace {

// Made in a folder of another name and renamed when complete: a run broken
// off half way leaves nothing that a later run would take for a table.
void generate(const std::string& folder, std::int64_t technotes, const std::string& removedRows = "")
{
    const auto part = folder + ".part";
    std::filesystem::remove_all(part);
    std::filesystem::create_directories(part);
    std::cerr << "making " << BenchTables::table(folder) << " (" << technotes << " technotes)\n";
    BenchTables::notebin({"generate", BenchTables::table(part), "--count", std::to_string(technotes)});
    if (!removedRows.empty()) {
        FloorConnection(BenchTables::table(part)).execute("DELETE FROM Notebin WHERE " + removedRows);
    }
    std::filesystem::rename(part, folder);
}

}  // namespace

const std::vector<std::int64_t>& BenchTables::sizes()
{
    static const std::vector<std::int64_t> list = {100, 100'000, 1'000'000};
    return list;
}

std::int64_t BenchTables::largest() { return sizes().back(); }

std::string BenchTables::folder(std::int64_t technotes)
{
    return root() + "/" + std::to_string(technotes) + tableKind;
}

std::string BenchTables::gappedFolder() { return folder(largest()) + "-gapped"; }

void BenchTables::makeMissing()
{
    for (auto technotes : sizes()) {
        if (!std::filesystem::exists(table(folder(technotes))))
            generate(folder(technotes), technotes);
    }
    if (!std::filesystem::exists(table(gappedFolder())))
        generate(gappedFolder(), largest(),
                 "Id % " + std::to_string(gapEvery) + " = " + std::to_string(gapEvery / 2));
}

}  // namespace zorvane::bench
