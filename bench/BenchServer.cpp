#include "BenchServer.h"

#include "BenchTables.h"
#include "ServerAddress.h"
#include "ServerConnection.h"
#include "ServerSql.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace zorvane::bench {
namespace {

// Changed whenever notebin makes other team tables, as BenchTables' folders are.
constexpr const char* serverKind = "server-v1";

std::string database(std::int64_t technotes) { return "bench_" + std::to_string(technotes); }

}  // namespace

std::unique_ptr<BenchServer> BenchServer::startWhereAvailable()
{
    if (const auto why = test::PostgresServer::unavailable(); !why.empty()) {
        std::cerr << "no benchmarks on a team's server: " << why << "\n";
        return nullptr;
    }
    BenchTables::makeMissing();
    return std::make_unique<BenchServer>();
}

BenchServer::BenchServer()
    : server_(BenchTables::root() + "/" + serverKind)
{
    for (auto technotes : BenchTables::sizes())
        makeMissing(technotes);
}

int BenchServer::runWith(BenchSuite& suite, int& argc, char** argv,
                         const std::function<void(BenchSuite&, const BenchServer&)>& add)
{
    std::unique_ptr<BenchServer> server;
    try {
        server = startWhereAvailable();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (server)
        add(suite, *server);
    return suite.run(argc, argv);
}

std::string BenchServer::folder(std::int64_t technotes) const
{
    return BenchTables::root() + "/" + serverKind + "-folders/" + std::to_string(technotes);
}

std::string BenchServer::connectionString(std::int64_t technotes) const
{
    return server_.connectionString(test::PostgresServer::superuser, database(technotes));
}

// notebin copy makes the table in one transaction: a run broken off leaves no table, and the next copies again.
void BenchServer::makeMissing(std::int64_t technotes)
{
    ServerConnection admin(ServerAddress::parse(server_.connectionString(test::PostgresServer::superuser, "postgres"),
                                                "bench"));
    if (admin.run("SELECT count(*) FROM pg_database WHERE datname = $1", {database(technotes)}).integer(0, 0) == 0) {
        server_.sql("CREATE DATABASE " + database(technotes), "postgres");
        server_.sql("CREATE EXTENSION " + std::string(ServerSql::trigramExtension), database(technotes));
    }
    const auto serverFile = folder(technotes) + "/" + ServerAddress::fileName;
    std::filesystem::create_directories(folder(technotes));
    std::ofstream(serverFile) << connectionString(technotes) << "\n";
    const auto address = ServerAddress::parse(connectionString(technotes), "bench");
    if (ServerConnection(address).run("SELECT to_regclass($1) IS NULL", {std::string(ServerSql::tableName)})
            .integer(0, 0) != 0) {
        std::cerr << "copying " << technotes << " technotes to the server\n";
        BenchTables::notebin({"copy", BenchTables::table(BenchTables::folder(technotes)), serverFile});
    }
}

}  // namespace zorvane::bench
