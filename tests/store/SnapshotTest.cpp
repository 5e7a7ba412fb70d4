#include "Connection.h"
#include "EngineError.h"
#include "StoreTest.h"
#include "TableFile.h"

#include <sqlite3.h>

namespace zorvane::test {
namespace {

// The reads of one command see one state of the table; the snapshot ends
// when the command is over, when the cursor looks for other programs'
// changes, and before any write.
class SnapshotTest : public StoreTest {
protected:
    void SetUp() override
    {
        sql(std::string("PRAGMA journal_mode = ") + journalMode() + "; " + notebin::TableCreator::createTableSql);
        addTechnotes({"A", "B", "C"});
        first = openTable();
        second = openTable();
    }
    virtual const char* journalMode() const { return "WAL"; }

    std::vector<std::string> topics(RecordCursor& cursor) const
    {
        std::vector<std::string> found;
        for (const auto& record : cursor.rows(std::nullopt, Direction::Forward, 100))
            found.push_back(valueText(record.values[1]));
        return found;
    }

    std::unique_ptr<Table> first;
    std::unique_ptr<Table> second;
};

TEST_F(SnapshotTest, TheReadsOfOneCommandSeeOneStateOfTheTable)
{
    EXPECT_EQ(first->recordCount(), 3);
    sql("INSERT INTO Notebin (Topic) VALUES ('D'); DELETE FROM Notebin WHERE Topic = 'A'");
    EXPECT_EQ(topics(*first), (std::vector<std::string>{"A", "B", "C"})) << "the grid's page and the count agree";
    EXPECT_EQ(first->recordCount(), 3);

    TableFile::endSnapshots();  // the command is over
    first->refresh();
    EXPECT_EQ(first->recordCount(), 3);
    EXPECT_EQ(topics(*first), (std::vector<std::string>{"B", "C", "D"}));
}

TEST_F(SnapshotTest, AWriteStartsFromTheTableAsItIs)
{
    first->Edit();
    first->setText("Technote", "mine");
    EXPECT_EQ(topics(*first).size(), 3u);  // a read of this command
    sql("INSERT INTO Notebin (Topic) VALUES ('D')");
    first->Post();
    EXPECT_EQ(scalar("SELECT Technote FROM Notebin WHERE Topic = 'A'"), "mine");
    EXPECT_EQ(first->recordCount(), 4);
}

// A table in SQLite's rollback journal, as another tool may make it: a read
// transaction holds a lock that keeps writers out, so it lasts no longer
// than the command, and a write of another cursor ends it first.
class RollbackJournalSnapshotTest : public SnapshotTest {
protected:
    const char* journalMode() const override { return "DELETE"; }
};

TEST_F(RollbackJournalSnapshotTest, AnotherProgramWritesOnceTheCommandIsOver)
{
    EXPECT_EQ(first->recordCount(), 3);
    Connection other(path, SQLITE_OPEN_READWRITE, {});  // waits for no lock
    expectFailure<EngineError>([&] { other.execute("INSERT INTO Notebin (Topic) VALUES ('D')"); },
                               "database is locked");
    TableFile::endSnapshots();
    other.execute("INSERT INTO Notebin (Topic) VALUES ('D')");
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "4");
}

TEST_F(RollbackJournalSnapshotTest, ACursorsWriteEndsTheOtherCursorsSnapshot)
{
    EXPECT_EQ(first->recordCount(), 3);
    second->Edit();
    second->setText("Topic", "A2");
    second->Post();
    EXPECT_EQ(scalar("SELECT group_concat(Topic) FROM Notebin"), "A2,B,C");
    first->refresh();
    EXPECT_EQ(first->text("Topic"), "A2");
}

}  // namespace
}  // namespace zorvane::test
