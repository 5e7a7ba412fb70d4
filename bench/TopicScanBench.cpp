// The topics of the largest table kept in memory (TopicColumn) and scanned for
// a text, beside SQLite counting the same rows with LIKE over the Topic
// index. Each scan first checks that it finds as many rows as LIKE does.
#include "BenchTables.h"
#include "Connection.h"
#include "FloorConnection.h"
#include "LikePattern.h"
#include "Statement.h"
#include "TopicColumn.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace zorvane::bench {
namespace {

constexpr const char* texts[] = {"TQUERY", "ING", "NT", "E", "A_B", "IN%ER"};
// The bound text goes in unescaped, so its own _ and % stay wildcards: A_B becomes '%A_B%' and
// also matches AxB. Empty topics are left out here just as readColumn leaves them out, so that
// both sides count over the same rows.
constexpr const char* likeCondition = "Topic LIKE '%' || ?1 || '%' AND Topic <> ''";
constexpr double bytesPerMegabyte = 1e6;

std::string largestTable() { return BenchTables::table(BenchTables::folder(BenchTables::largest())); }

// The index on Topic alone, which SQLite reads instead of the whole table.
std::string topicIndex(FloorConnection& connection)
{
    // group_concat joins the names of an index's columns with commas, so an index on Topic and a
    // second column yields a longer text than 'Topic' and is passed over.
    auto* query = connection.statement(
        "SELECT name FROM pragma_index_list('Notebin') AS list "
        "WHERE (SELECT group_concat(name) FROM pragma_index_info(list.name)) = 'Topic'");
    if (sqlite3_step(query) != SQLITE_ROW)
        throw std::runtime_error("no index on Topic alone");
    // Copied before the reset, which ends the life of the text SQLite returned.
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_reset(query);
    return name;
}

// The floor connection only supplies the index name; the rows come through a read-only connection
// opened on each call, so a timed build includes opening it.
TopicColumn readColumn(FloorConnection& floor)
{
    TopicColumn column;
    const Connection connection(largestTable(), SQLITE_OPEN_READONLY, {});
    Statement rows(connection, "SELECT Id, Topic FROM Notebin INDEXED BY " + topicIndex(floor) + " WHERE Topic <> ''");
    while (rows.step())
        column.append(rows.integer(0), rows, 1);
    column.finish();
    return column;
}

const TopicColumn& sharedColumn()
{
    // Built by the first scan that asks and kept until the process ends, so the scans share one
    // column and none of them times its building.
    static const TopicColumn column = [] {
        FloorConnection connection(largestTable());
        return readColumn(connection);
    }();
    return column;
}

std::int64_t likeCount(FloorConnection& connection, const std::string& text)
{
    auto* count = connection.statement("SELECT count(*) FROM Notebin INDEXED BY " + topicIndex(connection) +
                                       " WHERE " + likeCondition);
    // SQLITE_TRANSIENT has SQLite take its own copy of the text.
    sqlite3_bind_text(count, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(count);
    // count(*) gives one row even when nothing matches; its value must be read before the reset
    // clears it.
    const auto rows = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    return rows;
}

void build(benchmark::State& state)
{
    FloorConnection connection(largestTable());
    std::size_t memory = 0;
    std::size_t rows = 0;
    // The counters keep the figures of the last build; each column is freed within the timed
    // iteration.
    for (auto _ : state) {
        const auto column = readColumn(connection);
        memory = column.memoryBytes();
        rows = column.size();
    }
    state.counters["memory_MB"] = static_cast<double>(memory) / bytesPerMegabyte;
    state.counters["rows"] = static_cast<double>(rows);
}

void scan(benchmark::State& state, const std::string& text)
{
    const auto& column = sharedColumn();
    const LikePattern pattern(text);
    std::size_t matches = column.scan(pattern).size();
    FloorConnection connection(largestTable());
    // Compares the number of rows, not which rows they are. It runs ahead of the loop, so the
    // check costs no measured time.
    if (static_cast<std::int64_t>(matches) != likeCount(connection, text)) {
        state.SkipWithError("the scan and LIKE find different rows");
        return;
    }
    for (auto _ : state) {
        const auto found = column.scan(pattern);
        matches = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["matches"] = static_cast<double>(matches);
}

void like(benchmark::State& state, const std::string& text)
{
    FloorConnection connection(largestTable());
    std::int64_t matches = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(matches = likeCount(connection, text));
    state.counters["matches"] = static_cast<double>(matches);
}

// With a largest size of 1000000, "topic_scan/NT" becomes "topic_scan/NT/1000000".
std::string named(const std::string& operation) { return operation + "/" + std::to_string(BenchTables::largest()); }

// Registered with the store's other benchmarks, in store_bench.
const bool registered = [] {
    benchmark::RegisterBenchmark(named("topic_column_build").c_str(), build)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The lambdas capture the string by value because they run long after this loop has ended.
    for (const std::string text : texts) {
        benchmark::RegisterBenchmark(named("topic_scan/" + text).c_str(),
                                     [text](benchmark::State& state) { scan(state, text); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(named("topic_like/" + text).c_str(),
                                     [text](benchmark::State& state) { like(state, text); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
}  // namespace zorvane::bench
