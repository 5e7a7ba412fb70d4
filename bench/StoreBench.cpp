// The store at 100, 100,000 and 1,000,000 technotes, each operation beside
// its floor: SQLite doing the least work for the same answer, in the same run.
#include "BenchServer.h"
#include "BenchSuite.h"
#include "BenchTables.h"
#include "CountFloor.h"
#include "FloorConnection.h"
#include "ServerAddress.h"
#include "ServerConnection.h"
#include "ServerFloor.h"
#include "Table.h"
#include "TableCreator.h"
#include "TempDir.h"

#include <iostream>
#include <random>

namespace zorvane::bench {
namespace {

constexpr std::size_t sampledRecords = 256;
constexpr std::uint32_t sampleSeed = 7;

std::string tablePath(const std::string& folder) { return BenchTables::table(folder); }

void openTable(Table& table, const std::string& folder)
{
    table.setDatabaseName(folder);
    table.Open();
}

// Row ids spread over the whole table, the same in every run.
std::vector<std::int64_t> sampleRowids(const std::string& folder)
{
    FloorConnection connection(tablePath(folder));
    const auto lowest = connection.integer("SELECT min(Id) FROM Notebin");
    const auto highest = connection.integer("SELECT max(Id) FROM Notebin");
    std::mt19937 random(sampleSeed);
    std::uniform_int_distribution<std::int64_t> anywhere(lowest, highest);
    std::vector<std::int64_t> rowids;
    auto* next = connection.statement("SELECT Id FROM Notebin WHERE Id >= ? ORDER BY Id LIMIT 1");
    for (std::size_t i = 0; i < sampledRecords; ++i) {
        sqlite3_reset(next);
        sqlite3_bind_int64(next, 1, anywhere(random));
        sqlite3_step(next);
        rowids.push_back(sqlite3_column_int64(next, 0));
    }
    sqlite3_reset(next);
    return rowids;
}

// A commit by another program that changes nothing but the table's version.
void touch(FloorConnection& other)
{
    other.execute("UPDATE Notebin SET TechnoteSource = TechnoteSource WHERE Id = (SELECT min(Id) FROM Notebin)");
}

void countFloorAfterChange(benchmark::State& state, const std::string& folder)
{
    FloorConnection floor(tablePath(folder));
    FloorConnection other(tablePath(folder));
    for (auto _ : state) {
        state.PauseTiming();
        touch(other);
        state.ResumeTiming();
        benchmark::DoNotOptimize(floor.integer(CountFloor::sql));
    }
}

void statusTick(benchmark::State& state, const std::string& folder)
{
    Table table;
    openTable(table, folder);
    table.recordCount();
    // What every tick does: take in other programs' changes, then count.
    for (auto _ : state) {
        table.refresh();
        benchmark::DoNotOptimize(table.recordCount());
    }
}

constexpr int insertsInOneTransaction = 10000;

// 10,000 technotes inserted in one transaction, rolled back: into a table
// notebin made (its indexes, the full-text index and its triggers), or into
// the bare table. What every program that writes the shared table pays.
void inserts(benchmark::State& state, bool notebinMade)
{
    const test::TempDir dir;
    const auto path = dir.file("Notebin.DB");
    if (notebinMade) {
        notebin::TableCreator::create(path, std::vector<notebin::Technote>{});
    } else {
        sqlite3* bare = nullptr;
        sqlite3_open(path.c_str(), &bare);
        const auto sql = std::string("PRAGMA journal_mode = WAL; ") + notebin::TableCreator::createTableSql;
        const bool made = sqlite3_exec(bare, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(bare);
        if (!made)
            return state.SkipWithError("the bare table could not be made");
    }
    FloorConnection table(path);
    const std::string sql = "INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote) "
                            "VALUES ('GENERAL', ?, '2.0', 'TEAM', 'A body of some words')";
    for (auto _ : state) {
        table.execute("BEGIN");
        for (int i = 0; i < insertsInOneTransaction; ++i) {
            auto* insert = table.statement(sql);
            const auto topic = "HOW TO USE TQUERY WITH PARAMETERS " + std::to_string(i);
            sqlite3_bind_text(insert, 1, topic.c_str(), static_cast<int>(topic.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
        }
        table.execute("ROLLBACK");
    }
}

// Moving to a record with no number at hand, then asking for its number;
// `change`, when given, is another program's commit before each move.
void moveAndNumber(benchmark::State& state, const std::string& folder, const std::vector<std::int64_t>& rowids,
                   const std::function<void()>& change)
{
    Table table;
    openTable(table, folder);
    std::size_t next = 0;
    for (auto _ : state) {
        if (change) {
            state.PauseTiming();
            change();
            state.ResumeTiming();
        }
        table.MoveTo(RecordKey{rowids[next++ % rowids.size()], {}});
        benchmark::DoNotOptimize(table.recordNumber());
    }
}

void recordNumber(benchmark::State& state, const std::string& folder, bool afterChange)
{
    FloorConnection other(tablePath(folder));
    moveAndNumber(state, folder, sampleRowids(folder), afterChange ? std::function<void()>([&] { touch(other); })
                                                                   : std::function<void()>());
}

// On a team's server holding the same technotes as the table file in `tableFolder`.
void serverRecordNumber(benchmark::State& state, const BenchServer& server, std::int64_t technotes, bool afterChange)
{
    ServerConnection other(ServerAddress::parse(server.connectionString(technotes), "bench"));
    const auto change = [&] {
        other.run("UPDATE notebin SET technotesource = technotesource WHERE id = (SELECT min(id) FROM notebin)");
    };
    moveAndNumber(state, server.folder(technotes), sampleRowids(BenchTables::folder(technotes)),
                  afterChange ? std::function<void()>(change) : std::function<void()>());
}

// Alternates the body of a technote in the middle of the table; leaves it as it was.
void post(benchmark::State& state, const std::string& folder)
{
    Table table;
    openTable(table, folder);
    table.MoveTo(RecordKey{sampleRowids(folder).front(), {}});
    const auto original = table.text("Technote");
    const std::string bodies[] = {original + " (edited)", original};
    std::size_t posts = 0;
    for (auto _ : state) {
        table.Edit();
        table.setText("Technote", bodies[posts++ % 2]);
        table.Post();
    }
    if (posts % 2 == 1) {
        table.Edit();
        table.setText("Technote", original);
        table.Post();
    }
}

void postFloor(benchmark::State& state, const std::string& folder)
{
    const auto rowid = sampleRowids(folder).front();
    FloorConnection floor(tablePath(folder));
    auto* read = floor.statement("SELECT Technote FROM Notebin WHERE Id = ?");
    sqlite3_bind_int64(read, 1, rowid);
    sqlite3_step(read);
    const std::string original = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
    sqlite3_reset(read);
    const std::string bodies[] = {original + " (edited)", original};
    std::size_t posts = 0;
    auto write = [&](const std::string& body) {
        floor.execute("BEGIN IMMEDIATE");
        auto* update = floor.statement("UPDATE Notebin SET Technote = ? WHERE Id = ?");
        sqlite3_bind_text(update, 1, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, rowid);
        sqlite3_step(update);
        sqlite3_reset(update);
        floor.execute("COMMIT");
    };
    for (auto _ : state)
        write(bodies[posts++ % 2]);
    if (posts % 2 == 1)
        write(original);
}

void addRecordNumbers(BenchSuite& suite, const std::string& suffix, const std::vector<std::int64_t>& sizes,
                      const std::function<std::string(std::int64_t)>& folderOf)
{
    for (auto technotes : sizes) {
        const auto folder = folderOf(technotes);
        suite.add("count_floor" + suffix, technotes, folder, CountFloor::measure);
        suite.add("count_floor_after_change" + suffix, technotes, folder, countFloorAfterChange);
        suite.add("record_number" + suffix, technotes, folder,
                  [](auto& state, auto& at) { recordNumber(state, at, false); });
        suite.add("record_number_after_change" + suffix, technotes, folder,
                  [](auto& state, auto& at) { recordNumber(state, at, true); });
    }
}

void addServerRecordNumbers(BenchSuite& suite, const BenchServer& server)
{
    for (auto technotes : BenchTables::sizes()) {
        const auto folder = server.folder(technotes);
        const auto connection = server.connectionString(technotes);
        suite.add("server_count_floor", technotes, folder,
                  [connection](auto& state, auto&) { ServerFloor::count(state, connection); });
        for (const bool afterChange : {false, true}) {
            suite.add(afterChange ? "server_record_number_after_change" : "server_record_number", technotes, folder,
                      [&server, technotes, afterChange](auto& state, auto&) {
                          serverRecordNumber(state, server, technotes, afterChange);
                      });
        }
    }
    suite.compare("server: record number of any record", "server_record_number", "server_count_floor", 1.5,
                  "≤ 1.5× a count");
    suite.compare("server: record number, first after another program's commit",
                  "server_record_number_after_change", "server_count_floor", 1.5, "≤ 1.5× a count");
}

}  // namespace
}  // namespace zorvane::bench

int main(int argc, char** argv)
{
    using namespace zorvane::bench;
    BenchSuite suite;
    suite.add("count_floor", CountFloor::measure);
    suite.add("status_tick", statusTick);
    addRecordNumbers(suite, "", BenchTables::sizes(), [](std::int64_t n) { return BenchTables::folder(n); });
    addRecordNumbers(suite, "_gapped", {BenchTables::largest()}, [](std::int64_t) { return BenchTables::gappedFolder(); });
    suite.add("post_floor", postFloor);
    suite.add("post", post);
    const auto largestFolder = BenchTables::folder(BenchTables::largest());
    suite.add("inserts_bare", BenchTables::largest(), largestFolder, [](auto& state, auto&) { inserts(state, false); });
    suite.add("inserts_notebin_made", BenchTables::largest(), largestFolder,
              [](auto& state, auto&) { inserts(state, true); });

    suite.compare("status line's count, each tick (no change)", "status_tick", "count_floor", 0.01, "< 1% of a count");
    suite.compare("record number of any record", "record_number", "count_floor", 1.5, "≤ 1.5× a count");
    suite.compare("record number, first after another program's commit", "record_number_after_change",
                  "count_floor_after_change", 1.5, "≤ 1.5× a count");
    const auto largest = std::to_string(BenchTables::largest());
    suite.compare({"record number of any record, row ids with gaps", largest,
                   BenchSuite::name("record_number_gapped", BenchTables::largest()),
                   BenchSuite::name("count_floor_gapped", BenchTables::largest()), 1.5, "≤ 1.5× a count"});
    suite.compare({"record number after a commit, row ids with gaps", largest,
                   BenchSuite::name("record_number_after_change_gapped", BenchTables::largest()),
                   BenchSuite::name("count_floor_after_change_gapped", BenchTables::largest()), 1.5,
                   "≤ 1.5× a count"});
    suite.compare("post one edited technote (WAL, synchronous=FULL)", "post", "post_floor", 1.5,
                  "≤ 1.5× UPDATE+COMMIT");
    suite.compare({"10,000 inserts in one transaction, into a table notebin made", largest,
                   BenchSuite::name("inserts_notebin_made", BenchTables::largest()),
                   BenchSuite::name("inserts_bare", BenchTables::largest()), 2, "≤ 2× the bare table"});
    return BenchServer::runWith(suite, argc, argv, addServerRecordNumbers);
}
