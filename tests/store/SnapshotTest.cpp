#include "Connection.h"
#include "EngineError.h"
#include "StoreTest.h"
#include "TableFile.h"

#include <sqlite3.h>

namespace zorvane::test {
namespace {

// A table in SQLite's rollback journal, as another tool may make it: a read
// transaction holds a lock that keeps writers out, so it lasts no longer
// than the command, and a write of another cursor ends it first.
class RollbackJournalSnapshotTest : public StoreTest {
protected:
    void SetUp() override
    {
        sql(std::string("PRAGMA journal_mode = DELETE; ") + notebin::TableCreator::createTableSql);
        addTechnotes({"A", "B", "C"});
        first = openTable();
        second = openTable();
    }

    std::unique_ptr<Table> first;
    std::unique_ptr<Table> second;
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
