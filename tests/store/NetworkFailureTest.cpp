// A network that fails between the program and its server while the
// program runs: the test has a network namespace of its own, with the
// server listening on its loopback interface, and takes that interface down,
// so that every packet to the server goes nowhere.
#include "ChildProcess.h"
#include "PostgresServer.h"
#include "PrivateMounts.h"
#include "ServerConnection.h"
#include "ServerTableCreator.h"
#include "Table.h"
#include "TableSource.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace zorvane::test {
namespace {

PostgresServer* server = nullptr;

// Gives why not (not root, no namespace), empty when entered with its loopback up.
std::string enterPrivateNetwork()
{
    if (::geteuid() != 0)
        return "a network namespace of its own needs root";
    if (::unshare(CLONE_NEWNET) != 0)
        return std::string("no network namespace: ") + std::strerror(errno);
    if (ChildProcess::run({"ip", "link", "set", "lo", "up"}).exitCode != 0)
        return "the namespace's loopback interface does not come up";
    return {};
}

void setLoopback(const char* state)
{
    const auto result = ChildProcess::run({"ip", "link", "set", "lo", state});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
}

class NetworkFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerConnection maker(ServerAddress::parse(server->connectionString(), "test"));
        notebin::ServerTableCreator::create(maker, [](ServerConnection& made) {
            made.run("INSERT INTO notebin (category, topic, technote) VALUES ('GENERAL', 'ALPHA', 'Body')");
        });
        std::ofstream(dir.file(ServerAddress::fileName)) << server->loopbackConnectionString() << "\n";
    }

    static std::string serverTopic()
    {
        ServerConnection reader(ServerAddress::parse(server->connectionString(), "test"));
        return std::get<std::string>(reader.run("SELECT topic FROM notebin").value(0, 0));
    }

    template <class Action>
    static std::string failure(Action&& action)
    {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no failure";
    }

    TempDir dir;
};

// Without a bound of its own the program would wait for the kernel to give
// the connection up, a quarter of an hour, its clock stopped all along.
TEST_F(NetworkFailureTest, ASaveAndATickAcrossAFailedNetworkFailAndTheNextSaveGoesThrough)
{
    Table table;
    table.setDatabaseName(dir.path().string());
    table.Open();
    table.Edit();
    table.setText("Topic", "TYPED WHILE CUT OFF");
    TableSource::endSnapshots();

    setLoopback("down");
    const auto save = failure([&] { table.Post(); });
    EXPECT_NE(save.find("Server: host=127.0.0.1"), std::string::npos) << save;
    EXPECT_EQ(table.text("Topic"), "TYPED WHILE CUT OFF") << "what was typed stays";
    const auto tick = failure([&] { table.refresh(); });
    EXPECT_NE(tick.find("Server: host=127.0.0.1"), std::string::npos) << tick;

    setLoopback("up");
    table.Post();
    EXPECT_EQ(serverTopic(), "TYPED WHILE CUT OFF");
}

}  // namespace
}  // namespace zorvane::test

int main(int argc, char** argv)
{
    using namespace zorvane::test;
    ::testing::InitGoogleTest(&argc, argv);
    if (const auto reason = PostgresServer::unavailable(); !reason.empty()) {
        std::cerr << "skipped: " << reason << '\n';
        return skippedExitCode;
    }
    if (const auto reason = enterPrivateNetwork(); !reason.empty()) {
        std::cerr << "skipped: " << reason << '\n';
        return skippedExitCode;
    }
    PostgresServer loopbackServer(PostgresServer::Listening::AlsoLoopback);
    server = &loopbackServer;
    return RUN_ALL_TESTS();
}
