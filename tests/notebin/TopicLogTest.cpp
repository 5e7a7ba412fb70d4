#include "NotebinToolFixture.h"

namespace zorvane::test {
namespace {

// A table notebin made, with three technotes whose every change the log tells.
class TopicLogTest : public NotebinToolTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(notebin({"create", path}).exitCode, 0);
        ASSERT_EQ(probe.execute("INSERT INTO Notebin (Id, Topic, Technote) VALUES (1, 'ONE', 'a'), (2, 'TWO', 'b'), "
                                "(3, 'THREE', 'c')"),
                  "");
    }

    std::string newestSeq() const { return scalar("SELECT coalesce(max(Seq), 0) FROM NotebinTopicLog"); }

    // The row ids logged after entry `seq`, oldest first.
    std::vector<std::string> loggedAfter(const std::string& seq) const
    {
        return column("SELECT Id FROM NotebinTopicLog WHERE Seq > " + seq + " ORDER BY Seq");
    }

    std::string entriesUpTo(const std::string& seq) const
    {
        return scalar("SELECT group_concat(Seq || ':' || Id, ' ') FROM NotebinTopicLog WHERE Seq <= " + seq);
    }
};

TEST_F(TopicLogTest, TellsTheInsertsOfTheTableItIsMadeFor)
{
    EXPECT_EQ(entriesUpTo(newestSeq()), "1:1 2:2 3:3");
}

struct Change {
    const char* name;
    std::string setup;  // made before the newest entry is noted
    std::string change;
    std::vector<std::string> logged;
};

void PrintTo(const Change& value, std::ostream* out) { *out << value.name; }

class TopicLogChangeTest : public TopicLogTest, public ::testing::WithParamInterface<Change> {};

TEST_P(TopicLogChangeTest, LogsEachChangedRowIdAfterTheEntriesBefore)
{
    ASSERT_EQ(probe.execute(GetParam().setup), "");
    const auto seq = newestSeq();
    const auto earlier = entriesUpTo(seq);
    ASSERT_EQ(probe.execute(GetParam().change), "");
    EXPECT_EQ(loggedAfter(seq), GetParam().logged);
    EXPECT_EQ(entriesUpTo(seq), earlier) << "earlier entries stay as they were";
}

using Ids = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Changes, TopicLogChangeTest,
    ::testing::Values(
        Change{"Insert", "", "INSERT INTO Notebin (Id, Topic) VALUES (10, 'NEW')", Ids{"10"}},
        Change{"InsertWithoutTopic", "", "INSERT INTO Notebin (Category) VALUES ('X')", Ids{"4"}},
        // The replaced row goes without a delete trigger: the insert alone tells it.
        Change{"InsertOrReplace", "", "INSERT OR REPLACE INTO Notebin (Id, Topic) VALUES (2, 'REPLACED')", Ids{"2"}},
        Change{"InsertOrReplaceWithRecursiveTriggers", "",
               "PRAGMA recursive_triggers = 1; INSERT OR REPLACE INTO Notebin (Id, Topic) VALUES (2, 'REPLACED')",
               Ids{"2", "2"}},
        Change{"Topic", "", "UPDATE Notebin SET Topic = 'CHANGED' WHERE Id = 2", Ids{"2", "2"}},
        Change{"TopicToNull", "", "UPDATE Notebin SET Topic = NULL WHERE Id = 2", Ids{"2", "2"}},
        Change{"TopicFromNull", "UPDATE Notebin SET Topic = NULL WHERE Id = 2",
               "UPDATE Notebin SET Topic = 'BACK' WHERE Id = 2", Ids{"2", "2"}},
        Change{"TopicSameBytesAsBlob", "UPDATE Notebin SET Topic = 'a' WHERE Id = 2",
               "UPDATE Notebin SET Topic = x'61' WHERE Id = 2", Ids{"2", "2"}},
        Change{"TopicToTheSameText", "", "UPDATE Notebin SET Topic = 'TWO' WHERE Id = 2", Ids{}},
        Change{"OtherFieldsOnly", "",
               "UPDATE Notebin SET Category = 'C', DelphiVersion = '3.0', TechnoteSource = 'S', Technote = 'BODY' "
               "WHERE Id = 2",
               Ids{}},
        Change{"Rowid", "", "UPDATE Notebin SET rowid = 20 WHERE Id = 2", Ids{"2", "20"}},
        Change{"Id", "", "UPDATE Notebin SET Id = 30 WHERE Id = 3", Ids{"3", "30"}},
        Change{"Delete", "", "DELETE FROM Notebin WHERE Id = 1", Ids{"1"}},
        Change{"EveryTopic", "", "UPDATE Notebin SET Topic = Topic || '!'", Ids{"1", "1", "2", "2", "3", "3"}},
        Change{"RolledBack", "", "BEGIN; DELETE FROM Notebin WHERE Id = 1; ROLLBACK", Ids{}}),
    [](const auto& info) { return std::string(info.param.name); });

// Many changes at once, without the other triggers that would only slow them down.
TEST_F(TopicLogTest, KeepsTheNewest65536EntriesAndNeverItsNewest)
{
    constexpr int trimEvery = 1024;
    constexpr int kept = 65536;
    const int changes = 70 * trimEvery;
    ASSERT_EQ(probe.execute("DROP TRIGGER NotebinBlocksInsert; "
                            "DROP TRIGGER NotebinBlocksDelete; DROP TRIGGER NotebinBlocksMove; "
                            "DROP TRIGGER NotebinTopicsInsert; DROP TRIGGER NotebinTopicsDelete; "
                            "DROP TRIGGER NotebinTopicsUpdate"),
              "");
    const auto insert = [&](int count) {
        ASSERT_EQ(probe.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(count) +
                                ") INSERT INTO Notebin (Topic) SELECT 'T' || i FROM n"),
                  "");
    };
    // Entry n tells row id n: the row ids and the log count alike from an empty table, as after SetUp.
    const auto entries = [&] {
        return scalar("SELECT count(*) || ' from ' || min(Seq) || ' to ' || max(Seq) || ', ' || "
                      "sum(Id <> Seq) || ' astray' FROM NotebinTopicLog");
    };
    const auto span = [](int count, int newest) {
        return std::to_string(count) + " from " + std::to_string(newest - count + 1) + " to " +
               std::to_string(newest) + ", 0 astray";
    };
    insert(changes - std::stoi(newestSeq()));
    EXPECT_EQ(entries(), span(kept, changes));
    // Between trims the log only grows.
    insert(trimEvery - 1);
    EXPECT_EQ(entries(), span(kept + trimEvery - 1, changes + trimEvery - 1));
    insert(1);
    EXPECT_EQ(entries(), span(kept, changes + trimEvery));
}

// notebin index on a table it did not make: the log starts empty, its triggers follow what comes after.
TEST_F(NotebinToolTest, IndexStartsTheLogEmptyAndItFollowsLaterChanges)
{
    ASSERT_EQ(probe.execute("CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category, Topic, DelphiVersion, "
                            "TechnoteSource, Technote); INSERT INTO Notebin (Topic) VALUES ('ONE'), ('TWO')"),
              "");
    ASSERT_EQ(notebin({"index", path}).exitCode, 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM NotebinTopicLog"), "0");
    ASSERT_EQ(probe.execute("UPDATE Notebin SET Topic = 'CHANGED' WHERE Id = 2; DELETE FROM Notebin WHERE Id = 1"), "");
    EXPECT_EQ(column("SELECT Seq || ':' || Id FROM NotebinTopicLog ORDER BY Seq"), (Ids{"1:2", "2:2", "3:1"}));
}

}  // namespace
}  // namespace zorvane::test
