#include "ServerFloor.h"

#include "ServerAddress.h"
#include "ServerConnection.h"

namespace zorvane::bench {
namespace {

ServerConnection connect(const std::string& connection)
{
    return ServerConnection(ServerAddress::parse(connection, "bench"));
}

const std::string sameMatch =
    "SELECT count(*) FROM notebin WHERE (topic COLLATE \"C\") ILIKE '%' || $1 || '%' ESCAPE ''";

void countRows(benchmark::State& state, const std::string& connection, const std::string& sql,
               const std::vector<FieldValue>& values, const std::string& setting = {})
{
    auto server = connect(connection);
    if (!setting.empty())
        server.execute(setting);
    for (auto _ : state)
        benchmark::DoNotOptimize(server.run(sql, values).integer(0, 0));
}

}  // namespace

void ServerFloor::count(benchmark::State& state, const std::string& connection)
{
    countRows(state, connection, "SELECT count(*) FROM notebin", {});
}

void ServerFloor::lastRows(benchmark::State& state, const std::string& connection, int rows)
{
    auto server = connect(connection);
    const auto sql = "SELECT id, category, topic, delphiversion, technotesource FROM notebin ORDER BY id DESC LIMIT " +
                     std::to_string(rows);
    for (auto _ : state) {
        const auto result = server.run(sql);
        for (int row = 0; row < result.rows(); ++row)
            benchmark::DoNotOptimize(result.value(row, 2));
    }
}

void ServerFloor::search(benchmark::State& state, const std::string& connection, const std::string& text)
{
    countRows(state, connection, sameMatch, {text});
}

void ServerFloor::searchWithoutIndex(benchmark::State& state, const std::string& connection, const std::string& text)
{
    // This session's own planner setting; the program's sessions keep the server's.
    countRows(state, connection, sameMatch, {text}, "SET enable_bitmapscan = off");
}

void ServerFloor::caseSensitiveSearch(benchmark::State& state, const std::string& connection, const std::string& text)
{
    countRows(state, connection, "SELECT count(*) FROM notebin WHERE topic LIKE '%' || $1 || '%'", {text});
}

}  // namespace zorvane::bench
