/*
 * Holds the server's topic search to the answers SQLite's LIKE gives for the same technotes. SetUp
 * fills a table file, creates the server's table and copies the rows over with their ids, so both
 * sides can be compared as lists of ids in id order. One test goes through the shared search
 * texts; the other steers the planner to the trigram index and looks for its name in the plan.
 */
#include "Connection.h"
#include "PostgresServer.h"
#include "SearchTexts.h"
#include "ServerConnection.h"
#include "ServerSql.h"
#include "ServerStatement.h"
#include "Statement.h"
#include "StoreTest.h"
#include "Utf8.h"

#include <sqlite3.h>

namespace zorvane::test {
namespace {

// The same technotes in a table file and on the server, row ids and all.
class ServerSearchTest : public StoreTest {
protected:
    void SetUp() override
    {
        notebin::TableCreator::create(path, technotes());
        sql("INSERT INTO Notebin (Topic) VALUES (''), (NULL)");  // blank, as another tool may write it
        testServer().sql("DROP TABLE IF EXISTS notebin; " + ServerSql::createTable());
        for (const auto& index : ServerSql::createIndexes())
            testServer().sql(index);
        // One transaction around the copy spares a commit for each row.
        server.execute("BEGIN");
        Connection file(path, SQLITE_OPEN_READONLY, {});
        Statement rows(file, "SELECT Id, Topic FROM Notebin ORDER BY Id");
        while (rows.step())
            server.run("INSERT INTO notebin (id, topic) VALUES ($1, $2)", {rows.value(0), rows.value(1)});
        server.execute("COMMIT");
    }

    std::vector<std::int64_t> likeOnTheFile(const std::string& text) const
    {
        Connection file(path, SQLITE_OPEN_READONLY, {});
        // The second condition keeps blank topics out: an empty text gives the pattern '%%', which
        // matches an empty topic too. A NULL topic fails both conditions.
        Statement query(file, "SELECT Id FROM Notebin WHERE Topic LIKE '%' || ? || '%' AND Topic <> '' ORDER BY Id");
        query.bind(1, text);
        std::vector<std::int64_t> rowids;
        while (query.step())
            rowids.push_back(query.integer(0));
        return rowids;
    }

    std::vector<std::int64_t> foundOnTheServer(const std::string& text)
    {
        const auto found = server.run(
            ServerStatement::numbered("SELECT id FROM notebin WHERE " + ServerSql::topicContains(text) + " ORDER BY id"),
            {text});
        std::vector<std::int64_t> rowids;
        for (int row = 0; row < found.rows(); ++row)
            rowids.push_back(found.integer(row, 0));
        return rowids;
    }

    ServerConnection server{ServerAddress::parse(testServer().connectionString(), "test")};
};

TEST_F(ServerSearchTest, FindsExactlyTheRowsSqliteLikeFindsInTheFile)
{
    for (const auto& text : searchTexts) {
        // The server holds UTF-8 only, and the windows hand over nothing else.
        if (!utf8::valid(text))
            continue;
        SCOPED_TRACE(text);
        EXPECT_EQ(foundOnTheServer(text), likeOnTheFile(text));
    }
}

TEST_F(ServerSearchTest, TheTrigramIndexAnswersRareTextsAndLikeHasTheLastWord)
{
    // The index folds more than ASCII; the Kelvin sign stays apart from k, as in SQLite.
    server.execute("SET enable_seqscan = off");
    for (const std::string text : {"KEL", "ZEBRA", "école", "日本語"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(foundOnTheServer(text), likeOnTheFile(text));
    }
    // Equal answers do not tell whether the index was used, so the plan is read as well, one line
    // per row, and must name it.
    const auto plan = server.run(
        ServerStatement::numbered("EXPLAIN SELECT id FROM notebin WHERE " + ServerSql::topicContains("ZEBRA")),
        {std::string("ZEBRA")});
    std::string lines;
    for (int row = 0; row < plan.rows(); ++row)
        lines += std::get<std::string>(plan.value(row, 0)) + "\n";
    EXPECT_NE(lines.find(ServerSql::searchIndexName), std::string::npos) << lines;
}

}  // namespace
}  // namespace zorvane::test
