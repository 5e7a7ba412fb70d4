#include "Connection.h"
#include "EarlierNotebin.h"
#include "Query.h"
#include "Statement.h"
#include "SearchTexts.h"
#include "StoreTest.h"
#include "TopicSearch.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>

namespace zorvane::test {
namespace {

const std::string withoutSearchIndex = "DROP TRIGGER NotebinTopicsInsert; DROP TRIGGER NotebinTopicsDelete; "
                                       "DROP TRIGGER NotebinTopicsUpdate; DROP TABLE NotebinTopics;";

struct Indexing {
    const char* name;
    std::string dropped;  // what is taken away from the table notebin makes
};

void PrintTo(const Indexing& value, std::ostream* out) { *out << value.name; }

class TopicSearchTest : public StoreTest {
protected:
    void makeTable(const std::string& dropped = "")
    {
        notebin::TableCreator::create(path, technotes());
        sql("INSERT INTO Notebin (Topic) VALUES ('')");  // blank, as another tool may write it
        sql(dropped);
    }

    // The row ids of the technotes whose topic is LIKE '%text%', as SQLite's own LIKE finds them;
    // an empty topic is blank, as NULL is.
    std::vector<std::int64_t> likeRowids(const std::string& text) const
    {
        Connection database(path, SQLITE_OPEN_READONLY, {});
        Statement query(database,
                        "SELECT Id FROM Notebin WHERE Topic LIKE '%' || ? || '%' AND Topic <> '' ORDER BY Id");
        query.bind(1, text);
        std::vector<std::int64_t> rowids;
        while (query.step())
            rowids.push_back(query.integer(0));
        return rowids;
    }

    void search(const std::string& text)
    {
        query.Close();
        query.setDatabaseName(dir.path().string());
        query.setSearchText(text);
        query.Open();
    }

    // Every row of the query, read in windows as a grid reads them.
    std::vector<std::int64_t> windowedRowids()
    {
        std::vector<std::int64_t> rowids;
        std::optional<RecordKey> last;
        while (true) {
            const auto window = query.rows(last, Direction::Forward, 64);
            if (window.empty())
                return rowids;
            for (const auto& record : window)
                rowids.push_back(record.key.rowid);
            last = window.back().key;
        }
    }

    std::vector<std::string> topicsFound(const std::string& text)
    {
        search(text);
        return currentTopics();
    }

    std::vector<std::string> currentTopics()
    {
        std::vector<std::string> topics;
        for (const auto& record : query.rows(std::nullopt, Direction::Forward, generatedTechnotes))
            topics.push_back(valueText(record.values[1]));
        return topics;
    }

    Query query;
};

class TopicSearchLikeTest : public TopicSearchTest, public ::testing::WithParamInterface<Indexing> {};

TEST_P(TopicSearchLikeTest, FindsExactlyTheRowsOfLikeInOrderWithTheirNumbers)
{
    makeTable(GetParam().dropped);
    for (const auto& text : searchTexts) {
        SCOPED_TRACE(text);
        const auto expected = likeRowids(text);
        search(text);
        EXPECT_EQ(query.recordCount(), static_cast<std::int64_t>(expected.size()));
        ASSERT_EQ(windowedRowids(), expected);
        if (expected.empty())
            continue;
        for (const auto at : {std::size_t{0}, expected.size() / 2, expected.size() - 1}) {
            query.MoveTo(RecordKey{expected[at], {}});
            EXPECT_EQ(query.recordNumber(), static_cast<std::int64_t>(at) + 1);
            const auto rows = query.rowsFrom(static_cast<std::int64_t>(at) + 1, 3);
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front().key.rowid, expected[at]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TopicSearchLikeTest,
    ::testing::Values(Indexing{"AsNotebinMakesThem", ""}, Indexing{"WithoutTheSearchIndex", withoutSearchIndex},
                      Indexing{"WithoutAnyIndex", withoutSearchIndex +
                                                      "DROP INDEX NotebinById; DROP INDEX NotebinByTopic;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counting goes on past the last listed match: equal topics on both sides of
// it, and topics stored as blobs, are each counted once.
TEST_F(TopicSearchTest, MatchesBeyondTheListAreCountedOnceWhateverTheirTopics)
{
    makeTable();
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO Notebin (Topic) SELECT CASE WHEN i % 7 = 0 THEN CAST('SAME TOPIC' AS BLOB) "
        "ELSE 'SAME TOPIC' END FROM n");
    for (const std::string text : {"SAME", "same topic", "S%E"}) {
        SCOPED_TRACE(text);
        const auto expected = likeRowids(text);
        ASSERT_GT(expected.size(), static_cast<std::size_t>(TopicSearch::listedMatches));
        search(text);
        EXPECT_EQ(query.recordCount(), static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(windowedRowids(), expected);
    }
}

// The index is taken out of step for one row, on purpose, to see which way a search went.
TEST_F(TopicSearchTest, TextsFewTopicsShareAreLookedUpInTheSearchIndexOthersScanned)
{
    makeTable();
    const auto crossing = scalar("SELECT Id FROM Notebin WHERE Topic = 'ZEBRA CROSSING'");
    sql("INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', " + crossing +
        ", 'ZEBRA CROSSING')");
    EXPECT_EQ(topicsFound("ZEBRA"), std::vector<std::string>{"zebra"}) << "looked up in the index";
    const auto frequent = topicsFound("IN");
    EXPECT_NE(std::find(frequent.begin(), frequent.end(), "ZEBRA CROSSING"), frequent.end()) << "too short";
    const auto many = topicsFound("ING");
    EXPECT_GT(many.size(), static_cast<std::size_t>(TopicSearch::listedMatches));
    EXPECT_NE(std::find(many.begin(), many.end(), "ZEBRA CROSSING"), many.end()) << "too many candidates";
}

TEST_F(TopicSearchTest, ChangesByOtherProgramsShowAtTheNextRefresh)
{
    makeTable();
    search("ZEBRA");
    EXPECT_EQ(query.recordCount(), 2);
    sql("UPDATE Notebin SET Topic = 'NO STRIPES' WHERE Topic = 'zebra';"
        "INSERT INTO Notebin (Topic) VALUES ('A ZEBRA AGAIN')");
    query.refresh();
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_EQ(currentTopics(), (std::vector<std::string>{"ZEBRA CROSSING", "A ZEBRA AGAIN"}));
}

// Whatever another program changes, the next search finds LIKE's rows: the
// full-text index is kept in step by its triggers, and LIKE has the last word.
TEST_F(TopicSearchTest, EveryChangeOfAnotherProgramIsFoundAsLikeFindsIt)
{
    makeTable();
    const auto zebra = scalar("SELECT Id FROM Notebin WHERE Topic = 'zebra'");
    const auto crossing = scalar("SELECT Id FROM Notebin WHERE Topic = 'ZEBRA CROSSING'");
    const std::pair<const char*, std::string> changes[] = {
        {"an insert", "INSERT INTO Notebin (Topic) VALUES ('A ZEBRA AGAIN')"},
        {"a topic changed away", "UPDATE Notebin SET Topic = 'NO STRIPES' WHERE Id = " + zebra},
        {"a topic changed to match", "UPDATE Notebin SET Topic = 'zebras' WHERE Id = " + zebra},
        {"another field only", "UPDATE Notebin SET Technote = 'zebra' WHERE Id = " + crossing},
        {"a row id changed", "UPDATE Notebin SET rowid = 900000 WHERE Id = " + crossing},
        {"text become a blob", "UPDATE Notebin SET Topic = CAST(Topic AS BLOB) WHERE Id = 900000"},
        {"a blank topic", "UPDATE Notebin SET Topic = NULL WHERE Topic = 'zebras'"},
        {"a replace", "INSERT OR REPLACE INTO Notebin (Id, Topic) VALUES (900000, 'ZEBRA REPLACED')"},
        {"a delete", "DELETE FROM Notebin WHERE Id = 900000"},
        {"many changes at once", "UPDATE Notebin SET Topic = Topic || ' ZEBRA' WHERE Id % 50 = 0"},
    };
    for (const auto& [change, statement] : changes) {
        SCOPED_TRACE(change);
        sql(statement);
        for (const std::string text : {"ZEBRA", "zebra", "EBRA", "Z_BRA", "%", "A%ZEBRA"}) {
            SCOPED_TRACE(text);
            search(text);
            EXPECT_EQ(windowedRowids(), likeRowids(text));
        }
    }
}

// What other programs do to the table file that a copy of the topics once
// missed: each time, a search open before and one made after find LIKE's
// rows in the file now at the table's path.
TEST_F(TopicSearchTest, EveryRebuildOfTheFileByAnotherProgramIsFoundAsLikeFindsIt)
{
    struct Case {
        const char* name;
        std::function<void(TopicSearchTest&)> act;
    };
    const auto renamedOver = [](TopicSearchTest& test) {
        // Another table notebin made, of the same schema version.
        const auto other = test.dir.file("Other.DB");
        auto list = technotes();
        for (auto& technote : list)
            technote.topic += " ZEBRA";
        notebin::TableCreator::create(other, list);
        std::filesystem::rename(other, test.path);
    };
    const auto logEmptied = [](TopicSearchTest& test) {
        test.sql(EarlierNotebin::topicLog);
        test.sql("DELETE FROM NotebinTopicLog; UPDATE Notebin SET Topic = Topic || ' ZEBRA' WHERE Id % 5 = 0");
    };
    const auto rebuilt = [](TopicSearchTest& test) {
        test.sql("CREATE TABLE Rebuilt AS SELECT * FROM Notebin ORDER BY random(); DROP TABLE Notebin;"
                 "CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category VARCHAR(32), Topic VARCHAR(128), "
                 "DelphiVersion VARCHAR(16), TechnoteSource VARCHAR(64), Technote TEXT);"
                 "INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote) SELECT Category, "
                 "Topic || ' ZEBRA', DelphiVersion, TechnoteSource, Technote FROM Rebuilt; DROP TABLE Rebuilt");
    };
    const Case cases[] = {{"renamed over by another table", renamedOver},
                          {"the topic log emptied, then topics changed", logEmptied},
                          {"the table rebuilt by another tool", rebuilt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        makeTable();
        search("ZEBRA");
        ASSERT_EQ(windowedRowids(), likeRowids("ZEBRA"));
        c.act(*this);
        query.refresh();
        EXPECT_EQ(windowedRowids(), likeRowids("ZEBRA")) << "the search open before";
        for (const std::string text : {"ZEBRA", "zebra", "EBRA C", "%"}) {
            SCOPED_TRACE(text);
            search(text);
            EXPECT_EQ(query.recordCount(), static_cast<std::int64_t>(likeRowids(text).size()));
            EXPECT_EQ(windowedRowids(), likeRowids(text));
        }
        query.Close();
    }
}

// Random topics of awkward characters, random changes and random texts drawn
// from the topics: the search finds LIKE's rows.
TEST_F(TopicSearchTest, RandomTopicsChangesAndTextsFindLikesRows)
{
    createTable();
    const std::vector<std::string> pieces = {"a", "B", "z", "%", "_", " ", "é", "É", "ω", "Ω", "日", "\u212A", "k",
                                             "\xef\xbf\xbe", "\xef\xbf\xbd", "\xc0\x80", "\xff", "\x80", "'"};
    std::mt19937 random(20261217);
    const auto topic = [&] {
        std::string made;
        for (int length = std::uniform_int_distribution(0, 8)(random); length > 0; --length)
            made += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        return made;
    };
    const auto insert = [&](const std::string& text) {
        Connection other(path, SQLITE_OPEN_READWRITE, {});
        Statement add(other, "INSERT INTO Notebin (Topic) VALUES (?)");
        add.bind(1, text).run();
    };
    for (int i = 0; i < 400; ++i)
        insert(topic());
    for (int round = 0; round < 200; ++round) {
        if (round % 5 == 0) {
            insert(topic());
            sql("UPDATE Notebin SET Topic = upper(Topic) WHERE Id = " + std::to_string(round * 2 + 1));
            sql("DELETE FROM Notebin WHERE Id = " + std::to_string(round + 3));
        }
        const auto source = scalar("SELECT Topic FROM Notebin ORDER BY random() LIMIT 1");
        auto text = source == "<null>" ? topic() : source;
        if (!text.empty()) {
            const auto from = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
            text = text.substr(from, std::uniform_int_distribution<std::size_t>(0, text.size() - from)(random));
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        const auto expected = likeRowids(text);
        search(text);
        ASSERT_EQ(windowedRowids(), expected);
    }
}

}  // namespace
}  // namespace zorvane::test
