/*
 * Drives Table and Query against a real PostgreSQL server, which they find through the
 * Notebin.server file in a temporary folder. The base fixture makes the table anew with five rows
 * and writes that file; a case then opens cursors on the folder and checks their effect through
 * separate connections, or changes rows there and looks at what the cursors show. LostCommitTest
 * adds a role of its own and a commit slow enough to be cut off halfway. Cursors can hold a
 * snapshot open between calls, so cases end it before changes that would wait for readers.
 */
#include "ChildProcess.h"
#include "Messages.h"
#include "PostgresServer.h"
#include "Query.h"
#include "ServerConnection.h"
#include "ServerTableCreator.h"
#include "Table.h"
#include "TableSource.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvane::test {
namespace {

// Inserted in this order into a new table, so the ids run from 1 to 5 and the cases can address
// ALPHA as id 1. ECHO is the one topic without an A, which the search for "a" relies on.
const char* const topics[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"};

// A team's table on the test server with five technotes, and a folder whose
// Notebin.server names it, as a program's folder does.
class ServerCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counting function is dropped along with the tables, so that create starts from
        // nothing.
        testServer().sql("DROP TABLE IF EXISTS notebin, notebin_changes; "
                         "DROP FUNCTION IF EXISTS notebin_count_change()");
        ServerConnection maker(address());
        // The callback inserts the rows while create is still running, and the kept count has to
        // include them: a newly opened table reports 5.
        notebin::ServerTableCreator::create(maker, [](ServerConnection& server) {
            for (const char* topic : topics)
                server.run("INSERT INTO notebin (category, topic, technote) VALUES ('GENERAL', $1, $2)",
                           {std::string(topic), std::string("Body of ") + topic});
        });
        std::ofstream(dir.file("Notebin.server")) << testServer().connectionString() << "\n";
    }

    // Static, so that the lambda without captures that counts sessions can call it too.
    static ServerAddress address() { return ServerAddress::parse(testServer().connectionString(), "test"); }

    // Cases that need another role rewrite Notebin.server before they call this, and the new table
    // then connects as that role.
    std::unique_ptr<Table> openTable() const
    {
        auto table = std::make_unique<Table>();
        table->setDatabaseName(dir.path().string());
        table->Open();
        return table;
    }

    // Another program on another computer.
    std::string otherSees(const std::string& query)
    {
        // std::get throws if the value is not text, so queries passed here have to return a
        // string; that is why a count is cast with ::text.
        auto result = other.run(query);
        return std::get<std::string>(result.value(0, 0));
    }

    // Returns the message, or "not refused" when nothing was thrown, which then fails the caller's
    // search in it. A find() that gives 0 means the message begins with the expected text.
    template <class Action>
    static std::string refusal(Action&& action)
    {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "not refused";
    }

    TempDir dir;
    ServerConnection other{address()};
};

TEST_F(ServerCursorTest, MovesCountsAndNumbersFollowIdOrder)
{
    auto table = openTable();
    EXPECT_EQ(table->recordCount(), 5);
    EXPECT_EQ(table->text("Topic"), "ALPHA");
    table->Next();
    table->Next();
    EXPECT_EQ(table->text("Topic"), "CHARLIE");
    EXPECT_EQ(table->recordNumber(), 3);
    table->Last();
    EXPECT_EQ(table->text("Topic"), "ECHO");
    EXPECT_EQ(table->recordNumber(), 5);
    table->Prior();
    EXPECT_EQ(table->text("Topic"), "DELTA");
    // Two rows from number 2 on are BRAVO and CHARLIE, so window[1] is CHARLIE; values[1] is its
    // topic.
    const auto window = table->rowsFrom(2, 2);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(std::get<std::string>(window[1].values[1]), "CHARLIE");
    EXPECT_EQ(table->fieldByName("Topic").width, 128u);
}

TEST_F(ServerCursorTest, EditPostInsertAndDeleteReachTheServer)
{
    auto table = openTable();
    table->Edit();
    table->setText("Topic", "ALPHA EDITED");
    table->Post();
    EXPECT_EQ(otherSees("SELECT topic FROM notebin WHERE id = 1"), "ALPHA EDITED");
    table->Insert();
    table->setText("Topic", "FOXTROT");
    table->Post();
    EXPECT_EQ(table->recordCount(), 6);
    EXPECT_EQ(otherSees("SELECT string_agg(topic, ',' ORDER BY id) FROM notebin"),
              "ALPHA EDITED,BRAVO,CHARLIE,DELTA,ECHO,FOXTROT");
    EXPECT_EQ(table->text("Topic"), "FOXTROT");
    // The inserted record has the highest id and is current after the Post, so Prior lands on ECHO
    // and that is what Delete removes.
    table->Prior();
    table->Delete();
    EXPECT_EQ(table->recordCount(), 5);
    EXPECT_EQ(table->text("Topic"), "FOXTROT") << "the neighbour after the deleted record is current";
    EXPECT_EQ(otherSees("SELECT string_agg(topic, ',' ORDER BY id) FROM notebin"),
              "ALPHA EDITED,BRAVO,CHARLIE,DELTA,FOXTROT");
}

TEST_F(ServerCursorTest, ARecordBeingEditedIsLockedForEveryOtherProgram)
{
    auto mine = openTable();
    auto theirs = openTable();
    mine->Edit();
    EXPECT_EQ(refusal([&] { theirs->Edit(); }).find(messages::recordLocked), 0u);
    EXPECT_EQ(theirs->state(), CursorState::Browse);
    // Cancel has to give the lock up at once: mine stays open while theirs tries again.
    mine->Cancel();
    theirs->Edit();
    EXPECT_EQ(theirs->state(), CursorState::Edit);
}

TEST_F(ServerCursorTest, OtherProgramsChangesShowAtTheNextRefreshAndGuardThePost)
{
    auto table = openTable();
    other.run("INSERT INTO notebin (topic) VALUES ('GOLF')");
    other.run("UPDATE notebin SET topic = 'ALPHA BY ANOTHER' WHERE id = 1");
    table->refresh();
    EXPECT_EQ(table->recordCount(), 6);
    EXPECT_EQ(table->text("Topic"), "ALPHA BY ANOTHER");

    table->Edit();
    table->setText("Topic", "MINE");
    // This plain UPDATE gets through although the record is being edited, so the edit lock does
    // not hold back programs that do not ask for it. Post has to find the change itself and
    // refuse, or it would overwrite the other program's text.
    other.run("UPDATE notebin SET topic = 'CHANGED AGAIN' WHERE id = 1");
    EXPECT_EQ(refusal([&] { table->Post(); }).find(messages::recordChanged), 0u);
    EXPECT_EQ(otherSees("SELECT topic FROM notebin WHERE id = 1"), "CHANGED AGAIN");
    EXPECT_EQ(table->text("Topic"), "MINE") << "what was typed stays";
}

// The server keeps the number of technotes beside the change counter: bulk
// statements, deletes and TRUNCATE move it as they move the rows.
TEST_F(ServerCursorTest, TheCountTheServerKeepsFollowsEveryKindOfChange)
{
    auto table = openTable();
    // Each number builds on the step before: 5 rows and 3 more make 8, less ALPHA and GOLF 6,
    // unchanged by the update, doubled to 12, unchanged by a delete that matches nothing, and 0
    // after TRUNCATE.
    const struct {
        const char* change;
        std::int64_t technotes;
    } changes[] = {
        {"INSERT INTO notebin (topic) VALUES ('GOLF'), ('HOTEL'), ('INDIA')", 8},
        {"DELETE FROM notebin WHERE topic IN ('ALPHA', 'GOLF')", 6},
        {"UPDATE notebin SET topic = lower(topic)", 6},
        {"INSERT INTO notebin (topic) SELECT topic || ' AGAIN' FROM notebin", 12},
        {"DELETE FROM notebin WHERE false", 12},
        {"TRUNCATE notebin", 0},
    };
    for (const auto& step : changes) {
        // As between two commands: TRUNCATE waits for every reader of the table.
        TableSource::endSnapshots();
        other.run(step.change);
        // The refresh reads the table again, which is why snapshots are ended in each round and
        // not once before the loop.
        table->refresh();
        EXPECT_EQ(table->recordCount(), step.technotes) << step.change;
        EXPECT_EQ(otherSees("SELECT count(*)::text FROM notebin"), std::to_string(step.technotes)) << step.change;
    }
}

// The count shown is the kept one, read instead of counting.
TEST_F(ServerCursorTest, TheCountIsReadFromTheCounter)
{
    // The table still holds five rows, so 42 can come only from the column changed here.
    testServer().sql("UPDATE notebin_changes SET technotes = 42");
    EXPECT_EQ(openTable()->recordCount(), 42);
}

TEST_F(ServerCursorTest, ASearchOverTheServerFindsAsLikeDoes)
{
    Query query;
    query.setDatabaseName(dir.path().string());
    query.setSearchText("a");
    query.Open();
    std::vector<std::string> found;
    // Without a key to start from, Forward begins at the first match. The limit of 10 is above the
    // four matches, so the list is complete.
    for (const auto& record : query.rows(std::nullopt, Direction::Forward, 10))
        found.push_back(std::get<std::string>(record.values[1]));
    EXPECT_EQ(found, (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE", "DELTA"}));
    EXPECT_EQ(query.recordCount(), 4);
}

// Up to 2,000 matches are listed by Id, more are counted: both give the
// same rows in the same order, with their number.
TEST_F(ServerCursorTest, ASearchListsOrCountsItsMatchesAlikeOnEitherSideOfTheListedLimit)
{
    for (const int matches : {1999, 2000, 2001, 2100}) {
        TableSource::endSnapshots();
        other.run("DELETE FROM notebin WHERE topic LIKE 'MANY %'");
        // Even numbers match the search and odd ones do not, so twice as many rows are made as
        // matches wanted. For 1999 matches n runs to 3998: the last match is "MANY MATCH 3998" and
        // the first two end in 2 and 4.
        other.run("INSERT INTO notebin (topic) SELECT CASE WHEN n % 2 = 0 THEN 'MANY MATCH ' ELSE 'MANY other ' END || n "
                  "FROM generate_series(1, $1) n",
                  {std::int64_t{2 * matches}});
        Query query;
        query.setDatabaseName(dir.path().string());
        // The underscore is LIKE's wildcard for one character and stands for the space here, and
        // the lower case has to match the capitals.
        query.setSearchText("many_match");
        query.Open();
        EXPECT_EQ(query.recordCount(), matches);
        const auto last = query.rows(std::nullopt, Direction::Backward, 1);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(std::get<std::string>(last.front().values[1]), "MANY MATCH " + std::to_string(2 * matches));
        const auto first = query.rows(std::nullopt, Direction::Forward, 2);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(std::get<std::string>(first[1].values[1]), "MANY MATCH 4");
    }
}

TEST_F(ServerCursorTest, AServerRestartDuringAnEditKeepsTheTypedTextAndTheNextSaveReconnects)
{
    auto table = openTable();
    table->Edit();
    table->setText("Topic", "TYPED BEFORE THE RESTART");
    testServer().stop();
    const auto said = refusal([&] { table->Post(); });
    // Started again before the second Post, which has to connect anew from the same Table, without
    // reopening it.
    testServer().start();
    EXPECT_NE(said.find("Server: host="), std::string::npos) << said;
    EXPECT_EQ(table->state(), CursorState::Edit);
    EXPECT_EQ(table->text("Topic"), "TYPED BEFORE THE RESTART");
    table->Post();
    // The restart ended the session of the fixture's own connection, so the result is read through
    // a new one.
    ServerConnection after(address());
    EXPECT_EQ(std::get<std::string>(after.run("SELECT topic FROM notebin WHERE id = 1").value(0, 0)),
              "TYPED BEFORE THE RESTART");
}

// A commit that waits in a deferred trigger, and another process that ends
// the saving program's connection while it waits (then, when told, keeps
// its role from logging in again): the connection is lost during COMMIT.
class LostCommitTest : public ServerCursorTest {
protected:
    // The base SetUp has to run first, as the grants and the trigger need the table.
    // Notebin.server is rewritten last, so the tables under test log in as saver while the test's
    // own connections keep their role, and the watcher can tell the saving session by its user
    // name.
    void SetUp() override
    {
        ServerCursorTest::SetUp();
        testServer().sql("DROP ROLE IF EXISTS saver; CREATE ROLE saver LOGIN PASSWORD 'saver password'");
        testServer().addRoleToPasswords("saver", "saver password");
        // The loop works on a copy of each grant, whose ending " TO ROLE", 8 characters long,
        // becomes " TO saver".
        for (auto grant : notebin::ServerTableCreator::grants())
            testServer().sql(grant.replace(grant.find(" TO ROLE"), 8, " TO saver"));
        // A deferred constraint trigger runs at COMMIT and not at the UPDATE, so the sleep falls
        // inside the commit. It fires for any update of the table, so the cases drop it before an
        // update that is meant to go through.
        testServer().sql("CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$ BEGIN PERFORM pg_sleep(30); RETURN NULL; END $$; "
                         "CREATE CONSTRAINT TRIGGER slow_commit AFTER UPDATE ON notebin DEFERRABLE INITIALLY "
                         "DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()");
        std::ofstream(dir.file("Notebin.server")) << testServer().connectionString("saver") << "\n";
    }
    // The login right is given back because a case may have taken it. DROP OWNED removes the
    // role's grants, without which the DROP ROLE in the next SetUp would be refused.
    void TearDown() override
    {
        commandOver();
        // The role is made again by the next case: sessions of this one, which the
        // program keeps for its next table, end with it.
        testServer().sql("ALTER ROLE saver LOGIN; DROP TRIGGER IF EXISTS slow_commit ON notebin; "
                         "DROP FUNCTION IF EXISTS slow_commit(); DROP OWNED BY saver; "
                         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'saver'");
    }

    // What the program's event loop does once a command is over: a snapshot
    // held open would keep the test's own changes to the table waiting.
    static void commandOver() { TableSource::endSnapshots(); }

    // Ends the connection that waits in the commit, once it does.
    std::unique_ptr<ChildProcess> endCommitWhenItWaits(bool lockOut)
    {
        // Looks up to 600 times, 0.05 seconds apart, for a session of saver that sleeps in the
        // trigger. The watcher sleeps with the same wait event, but under another role, so it does
        // not find itself.
        const std::string watch =
            "DO $$ DECLARE p int; BEGIN FOR i IN 1..600 LOOP SELECT pid INTO p FROM pg_stat_activity "
            "WHERE wait_event = 'PgSleep' AND usename = 'saver'; EXIT WHEN p IS NOT NULL; PERFORM pg_sleep(0.05); "
            "END LOOP; IF p IS NULL THEN RAISE 'the commit never waited'; END IF; " +
            (lockOut ? std::string("EXECUTE 'ALTER ROLE saver NOLOGIN'; ") : std::string()) +
            "PERFORM pg_terminate_backend(p); END $$";
        // A process of its own, because Post blocks the test's thread until the connection is cut.
        // If the RAISE is reached psql ends with an error code, so a wait() of 0 shows that a
        // waiting commit was found.
        return std::make_unique<ChildProcess>(std::vector<std::string>{
            "psql", "--no-psqlrc", "--quiet", "--set=ON_ERROR_STOP=1", "--dbname=" + testServer().connectionString(),
            "--command=" + watch});
    }
};

TEST_F(LostCommitTest, ACommitLostWithItsConnectionIsReadAgainAndToldNotSaved)
{
    auto table = openTable();
    table->Edit();
    table->setText("Topic", "TYPED");
    // Has to be started before the Post, which does not return while the commit waits.
    auto ender = endCommitWhenItWaits(false);
    const auto said = refusal([&] { table->Post(); });
    commandOver();
    EXPECT_EQ(ender->wait(), 0);
    EXPECT_EQ(said.find(messages::saveLost), 0u) << said;
    EXPECT_EQ(table->state(), CursorState::Edit);
    EXPECT_EQ(table->text("Topic"), "TYPED");
    // Ending the session in the middle of its commit rolled the update back, so the old topic is
    // still there.
    EXPECT_EQ(otherSees("SELECT topic FROM notebin WHERE id = 1"), "ALPHA");
    testServer().sql("DROP TRIGGER slow_commit ON notebin");
    table->Post();
    EXPECT_EQ(otherSees("SELECT topic FROM notebin WHERE id = 1"), "TYPED");
}

TEST_F(LostCommitTest, ACommitThatCannotBeCheckedIsNeverCalledDoneAndTheNextSaveAsksAgain)
{
    auto table = openTable();
    table->Edit();
    table->setText("Topic", "TYPED");
    // With the role barred from logging in, the program cannot read the row again to learn how the
    // commit ended, so it may report neither success nor loss.
    auto ender = endCommitWhenItWaits(true);
    const auto said = refusal([&] { table->Post(); });
    commandOver();
    EXPECT_EQ(ender->wait(), 0);
    EXPECT_EQ(said.find(messages::saveUnconfirmed), 0u) << said;
    EXPECT_EQ(table->text("Topic"), "TYPED");
    // As if the commit had gone through before the connection went.
    testServer().sql("DROP TRIGGER slow_commit ON notebin; UPDATE notebin SET topic = 'TYPED' WHERE id = 1; "
                     "ALTER ROLE saver LOGIN");
    // The row already holds the typed text, so this Post still raises a message, but one that says
    // the text was saved, and the edit is over.
    const auto second = refusal([&] { table->Post(); });
    EXPECT_EQ(second.find(messages::savedDespiteLostConnection), 0u) << second;
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_EQ(table->text("Topic"), "TYPED");
}

TEST_F(ServerCursorTest, ARoleWithoutAnyRightOnTheTableIsToldPermissionDenied)
{
    testServer().addRole("stranger", "stranger password", true);
    std::ofstream(dir.file("Notebin.server")) << testServer().connectionString("stranger") << "\n";
    // The table exists but this role has no grant on it, and that must not be reported as a
    // missing table.
    const auto told = refusal([&] { openTable(); });
    EXPECT_NE(told.find("permission denied for table notebin"), std::string::npos) << told;
    EXPECT_EQ(told.find(messages::serverTableMissing), std::string::npos) << told;
}

// Each search opens a table: the session of a closed one serves the next
// instead of a new one, and one that a server restart ended is replaced.
TEST_F(ServerCursorTest, AClosedTablesSessionServesTheNextOneUnlessTheServerRestarted)
{
    // Counts through a connection of its own and leaves that one out by its pid, so looking does
    // not change the result.
    const auto sessions = [] {
        ServerConnection looker(address());
        return looker
            .run("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> "
                 "pg_backend_pid()")
            .integer(0, 0);
    };
    // Sessions that earlier cases left kept end: only this case's count.
    other.run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE backend_type = 'client backend' AND "
              "pid <> pg_backend_pid()");
    const auto before = sessions();
    // The temporary pointer is reset at once, so the table is already closed when the sessions are
    // counted again.
    openTable().reset();
    const auto afterOne = sessions();
    EXPECT_EQ(afterOne, before + 1) << "the closed table's session is kept";
    // Each Query is destroyed at the end of its round, so one kept session can serve the three in
    // turn and the count stays the same.
    for (int search = 0; search < 3; ++search) {
        Query query;
        query.setDatabaseName(dir.path().string());
        query.setSearchText("ECHO");
        query.Open();
        EXPECT_EQ(query.recordCount(), 1);
    }
    EXPECT_EQ(sessions(), afterOne);

    testServer().stop();
    testServer().start();
    // The kept session died with the restart, so opening has to notice that and make a new one
    // instead of failing on it.
    auto table = openTable();
    EXPECT_EQ(table->recordCount(), 5);
}

TEST_F(ServerCursorTest, AMissingTableIsToldWithTheServersName)
{
    // The server still answers and the address file is unchanged, so the message has to name both
    // the absent table and the server.
    testServer().sql("DROP TABLE notebin CASCADE");
    const auto said = refusal([&] { openTable(); });
    EXPECT_NE(said.find("The server holds no table notebin"), std::string::npos) << said;
    EXPECT_NE(said.find("Server: host="), std::string::npos) << said;
}

}  // namespace
}  // namespace zorvane::test
