#pragma once

#include "BenchSuite.h"
#include "PostgresServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zorvane::bench {

// The same technotes as BenchTables', on a team's server: a private
// PostgreSQL server kept in the tables' folder, one database per size filled
// by notebin copy the first time, and for each size a folder whose
// Notebin.server names its database, as a program's folder does.
class BenchServer {
public:
    // The server with its tables, made from the table files the first time;
    // none, saying why, where PostgreSQL is not installed. Throws when making them fails.
    static std::unique_ptr<BenchServer> startWhereAvailable();

    // Runs `suite` with what `add` adds to it on the server, where there is one.
    static int runWith(BenchSuite& suite, int& argc, char** argv,
                       const std::function<void(BenchSuite&, const BenchServer&)>& add);

    // Starts the server and makes what is missing; throws when that fails.
    BenchServer();

    std::string folder(std::int64_t technotes) const;
    std::string connectionString(std::int64_t technotes) const;

private:
    void makeMissing(std::int64_t technotes);

    test::PostgresServer server_;
};

}  // namespace zorvane::bench
