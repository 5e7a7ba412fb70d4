#include "EngineTable.h"
#include "TableSource.h"

namespace zorvane::test {
namespace {

// The reads of one command see one state of the table; the snapshot ends
// when the command is over, when the cursor looks for other programs'
// changes, and before any write.
class SnapshotTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        second = openTable();
    }

    // The grid's page.
    static std::vector<std::string> pageTopics(RecordCursor& cursor)
    {
        std::vector<std::string> found;
        for (const auto& record : cursor.rows(std::nullopt, Direction::Forward, 100))
            found.push_back(valueText(record.values[1]));
        return found;
    }
    // Another cursor of the program on the same table, with reads of its own.
    std::unique_ptr<Table> second;
};
ZORVANE_ENGINE_CASES(SnapshotTest);

TEST_P(SnapshotTest, TheReadsOfOneCommandSeeOneStateOfTheTable)
{
    EXPECT_EQ(table->recordCount(), 3);
    sql("INSERT INTO Notebin (Topic) VALUES ('D'); DELETE FROM Notebin WHERE Topic = 'A'");
    EXPECT_EQ(pageTopics(*table), (std::vector<std::string>{"A", "B", "C"})) << "the grid's page and the count agree";
    EXPECT_EQ(table->recordCount(), 3);

    TableSource::endSnapshots();  // the command is over
    table->refresh();
    EXPECT_EQ(table->recordCount(), 3);
    EXPECT_EQ(pageTopics(*table), (std::vector<std::string>{"B", "C", "D"}));
}

TEST_P(SnapshotTest, AWriteStartsFromTheTableAsItIs)
{
    table->Edit();
    table->setText("Technote", "mine");
    EXPECT_EQ(pageTopics(*table).size(), 3u);  // a read of this command
    sql("INSERT INTO Notebin (Topic) VALUES ('D')");
    table->Post();
    EXPECT_EQ(scalar("SELECT Technote FROM Notebin WHERE Topic = 'A'"), "mine");
    EXPECT_EQ(table->recordCount(), 4);
}

// The program's own write ends the snapshots of its other cursors on the
// table, as the next command would: its other windows read what it wrote.
TEST_P(SnapshotTest, AWriteOfAnotherCursorShowsAtTheNextRead)
{
    EXPECT_EQ(pageTopics(*table), (std::vector<std::string>{"A", "B", "C"}));
    second->Insert();
    second->setText("Topic", "D");
    second->Post();
    EXPECT_EQ(pageTopics(*table), (std::vector<std::string>{"A", "B", "C", "D"}));
}

}  // namespace
}  // namespace zorvane::test
