// main() of the test programs that need a PostgreSQL server: one private
// server for the whole program, skipped where none can run.
#include "PostgresServer.h"
#include "PrivateMounts.h"

#include <gtest/gtest.h>

#include <iostream>

namespace zorvane::test {
namespace {

PostgresServer* server = nullptr;

}  // namespace

PostgresServer& testServer() { return *server; }

}  // namespace zorvane::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const auto reason = zorvane::test::PostgresServer::unavailable(); !reason.empty()) {
        std::cerr << "skipped: " << reason << '\n';
        return zorvane::test::skippedExitCode;
    }
    zorvane::test::PostgresServer server;
    zorvane::test::server = &server;
    return RUN_ALL_TESTS();
}
