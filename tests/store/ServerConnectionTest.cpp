/*
 * Runs statements through ServerConnection against the test server and checks the values that come
 * back and the ServerError raised on a refusal. The fixture's connection is opened when the
 * fixture is constructed, and SetUp then makes the table kept anew, so each of its cases starts
 * with an empty one. Cases that need a second party open their own connection, and refusal() hands
 * the caught error back so that its SQLSTATE, code and text can be checked.
 */
#include "PostgresServer.h"
#include "ServerConnection.h"
#include "ServerError.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace zorvane::test {
namespace {

ServerAddress addressOf(const std::string& connectionString) { return ServerAddress::parse(connectionString, "test"); }

// What a refusal says, and that it says nothing of a password.
template <class Action>
ServerError refusal(Action&& action)
{
    try {
        action();
    } catch (const ServerError& e) {
        EXPECT_EQ(std::string(e.what()).find("private test server"), std::string::npos) << e.what();
        return e;
    }
    // ADD_FAILURE does not leave the function, so an empty error is returned and the caller's own
    // checks go on.
    ADD_FAILURE() << "not refused";
    return ServerError("", {}, "");
}

class ServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { testServer().sql("DROP TABLE IF EXISTS kept; CREATE TABLE kept (id int, t text, b bytea)"); }

    ServerConnection connection{addressOf(testServer().connectionString())};
};

TEST_F(ServerConnectionTest, ValuesAreBoundAndComeBackAsTheyWent)
{
    // The first text would end the statement if it were pasted into the SQL. The blob gives its
    // length because a plain literal would stop at its first zero byte, and the empty Blob in the
    // last row must not come back as the NULL of the first.
    const std::vector<FieldValue> values[] = {
        {std::int64_t{1}, std::string("Robert'); DROP TABLE kept;--"), std::monostate{}},
        {std::int64_t{2}, std::string("$1 \\ % _ 日本語 \u212A"), Blob{std::string("\0\xff\x01", 3)}},
        {std::int64_t{3}, std::monostate{}, Blob{}},
    };
    for (const auto& row : values)
        connection.run("INSERT INTO kept VALUES ($1, $2, $3)", row);
    const auto rows = connection.run("SELECT id, t, b FROM kept ORDER BY id");
    ASSERT_EQ(rows.rows(), 3);
    for (int row = 0; row < rows.rows(); ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(rows.value(row, column), values[row][static_cast<std::size_t>(column)]) << row << ":" << column;
    }
}

TEST_F(ServerConnectionTest, TextTheServerCannotHoldIsRefusedAndNothingStored)
{
    // A zero byte is valid UTF-8 but PostgreSQL text cannot hold it; the second text is not UTF-8
    // at all. Both must end in the same SQLSTATE.
    for (const auto& text : {std::string("A\0B", 3), std::string("\xff\xfe")}) {
        const auto e = refusal([&] { connection.run("INSERT INTO kept (t) VALUES ($1)", {text}); });
        EXPECT_EQ(e.sqlState(), "22021");
    }
    EXPECT_EQ(connection.run("SELECT count(*) FROM kept").integer(0, 0), 0);
}

TEST_F(ServerConnectionTest, ARoleWithoutRightsIsDeniedAndNothingChanges)
{
    testServer().addRole("reader_only", "reader password", true);
    testServer().sql("GRANT SELECT ON kept TO reader_only");
    ServerConnection reader(addressOf(testServer().connectionString("reader_only")));
    const auto e = refusal([&] { reader.run("INSERT INTO kept (id) VALUES (1)"); });
    EXPECT_EQ(e.sqlState(), "42501");
    // The error carries a SQLite code beside the SQLSTATE: a denied write becomes SQLITE_READONLY,
    // and a lock wait given up becomes SQLITE_BUSY further down.
    EXPECT_EQ(e.code(), SQLITE_READONLY);
    EXPECT_NE(std::string(e.what()).find("permission denied"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("user=reader_only"), std::string::npos) << "names the server: " << e.what();
    EXPECT_EQ(connection.run("SELECT count(*) FROM kept").integer(0, 0), 0);
}

TEST_F(ServerConnectionTest, AServerThatRefusesThePasswordIsNamedWithoutIt)
{
    testServer().addRole("unlisted", "not in the password file", false);
    // Logging in happens in the constructor, so making the object is enough to be refused.
    const auto e = refusal([] { ServerConnection(addressOf(testServer().connectionString("unlisted"))); });
    EXPECT_TRUE(e.connectionLost());
    EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Server: host="), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("not in the password file"), std::string::npos) << e.what();
}

TEST_F(ServerConnectionTest, AStatementWaitingForALockGivesUpAndSaysSo)
{
    connection.run("INSERT INTO kept (id) VALUES (1)");
    ServerConnection holder(addressOf(testServer().connectionString()));
    // The open transaction keeps the row lock until the ROLLBACK below. That runs on this same
    // thread after the UPDATE, so the case would hang if the UPDATE waited without a limit.
    holder.execute("BEGIN; SELECT * FROM kept WHERE id = 1 FOR UPDATE");
    const auto e = refusal([&] { connection.run("UPDATE kept SET t = 'x' WHERE id = 1"); });
    EXPECT_EQ(e.sqlState(), "55P03");
    EXPECT_EQ(e.code(), SQLITE_BUSY);
    holder.execute("ROLLBACK");
}

TEST(ServerDown, AServerNotRunningIsNamedAndTheNextConnectionFindsItBack)
{
    auto& server = testServer();
    ServerConnection before(addressOf(server.connectionString()));
    server.stop();
    const auto lost = refusal([&] { before.run("SELECT 1"); });
    EXPECT_TRUE(lost.connectionLost()) << lost.what();
    const auto e = refusal([&] { ServerConnection(addressOf(server.connectionString())); });
    EXPECT_TRUE(e.connectionLost());
    EXPECT_NE(std::string(e.what()).find("Server: host="), std::string::npos) << e.what();
    // Other cases use the same testServer(), so it has to be up again when this one ends.
    server.start();
    ServerConnection after(addressOf(server.connectionString()));
    EXPECT_EQ(after.run("SELECT 41 + 1").integer(0, 0), 42);
}

}  // namespace
}  // namespace zorvane::test
