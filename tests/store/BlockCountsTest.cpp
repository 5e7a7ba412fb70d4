/*
 * Checks that the stored counts per block stay equal to the table's rows, and that a cursor takes
 * its record count and record numbers from them only while their triggers are in place. The change
 * cases run SQL past the cursor and compare stored with counted values. The cursor tests alter
 * counts or triggers, so the numbers returned tell which source was read.
 */
#include "BlockCounts.h"
#include "StoreTest.h"

namespace zorvane::test {
namespace {

// Table Notebin with 3,000 technotes over three blocks, and its counts per block.
class BlockCountsTest : public StoreTest {
protected:
    void SetUp() override
    {
        createTable();
        // Ids run from 1 to 3000 in step with i, which the expected numbers below rest on. The
        // counts are filled from these rows before the triggers take over.
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Notebin (Topic, Technote) SELECT 'T' || i, 'B' FROM n;" +
            std::string(BlockCounts::createSql) + ";" + BlockCounts::fillSql + ";");
        for (const auto* trigger : BlockCounts::triggerSql)
            sql(trigger);
    }

    // Blocks whose count is not the table's, as "block: stored/actual".
    std::vector<std::string> mismatches() const
    {
        return column("SELECT Block || ': ' || coalesce(Stored, '-') || '/' || coalesce(Counted, '-') FROM (" +
                      std::string(BlockCounts::mismatchSql) + ")");
    }
};

struct Change {
    const char* name;
    const char* statements;
};

void PrintTo(const Change& value, std::ostream* out) { *out << value.name; }

class BlockCountsChangeTest : public BlockCountsTest, public ::testing::WithParamInterface<Change> {};

TEST_P(BlockCountsChangeTest, TriggersKeepEachBlocksCountExact)
{
    sql(GetParam().statements);
    EXPECT_EQ(mismatches(), std::vector<std::string>());
    // A sum over no rows is NULL, so coalesce gives the 0 that count(*) returns for an emptied
    // table.
    EXPECT_EQ(scalar("SELECT coalesce(sum(Technotes), 0) FROM NotebinBlocks"), scalar("SELECT count(*) FROM Notebin"));
}

// SQLite fires delete triggers for rows pushed out by REPLACE only with recursive_triggers on, so
// replacing is tried both ways. MoveOntoAnotherRow takes Id 2000 out of the block of 1024 to 2047
// and puts it in place of Id 6: that block loses one, the first stays level.
INSTANTIATE_TEST_SUITE_P(
    Changes, BlockCountsChangeTest,
    ::testing::Values(
        Change{"Insert", "INSERT INTO Notebin (Topic) VALUES ('NEW'), ('NEWER')"},
        Change{"InsertFarAndBelowZero",
               "INSERT INTO Notebin (Id, Topic) VALUES (-1, 'A'), (-1024, 'B'), (-1025, 'C'), "
               "(9223372036854775807, 'D'), (-9223372036854775808, 'E'), (500000, 'F')"},
        Change{"Delete", "DELETE FROM Notebin WHERE Id % 3 = 0"},
        Change{"DeleteAWholeBlock", "DELETE FROM Notebin WHERE Id BETWEEN 1024 AND 2047"},
        Change{"DeleteEverything", "DELETE FROM Notebin"},
        Change{"InsertOrReplace", "INSERT OR REPLACE INTO Notebin (Id, Topic) VALUES (5, 'REPLACED'), (2000, 'X')"},
        Change{"ReplaceWithRecursiveTriggers",
               "PRAGMA recursive_triggers = 1; INSERT OR REPLACE INTO Notebin (Id, Topic) VALUES (5, 'REPLACED')"},
        Change{"MoveById", "UPDATE Notebin SET Id = Id + 100000 WHERE Id % 10 = 0"},
        Change{"MoveByRowid", "UPDATE Notebin SET rowid = 7000 WHERE Id = 10; UPDATE Notebin SET _rowid_ = -3 "
                              "WHERE Id = 11"},
        Change{"MoveOntoAnotherRow", "UPDATE OR REPLACE Notebin SET Id = 6 WHERE Id = 2000"},
        Change{"EditOnly", "UPDATE Notebin SET Topic = 'EDITED', Technote = 'NEW BODY' WHERE Id < 2000"},
        Change{"RolledBack", "BEGIN; DELETE FROM Notebin WHERE Id < 1500; ROLLBACK"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockCountsTest, TheCountAndRecordNumbersComeFromThemWhenTheyAreInPlace)
{
    sql("DELETE FROM Notebin WHERE Id = 100");
    // Counts that lie show that the cursor reads them instead of counting.
    sql("UPDATE NotebinBlocks SET Technotes = Technotes + 10 WHERE Block = 0");
    auto table = openTable();
    // One deletion leaves 2999, and the false 10 makes 3009. Record 2000 is really number 1999,
    // but block 0 lies ahead of its block, so the 10 counts there too.
    EXPECT_EQ(table->recordCount(), 3009);
    table->MoveTo(RecordKey{2000, {}});
    EXPECT_EQ(table->recordNumber(), 2009);
}

TEST_F(BlockCountsTest, TheyAreIgnoredWhenNotAsNotebinMadeThem)
{
    sql("DELETE FROM Notebin WHERE Id = 100; UPDATE NotebinBlocks SET Technotes = Technotes + 10 WHERE Block = 0");
    // A missing trigger, or one with the right name and another body, makes the cursor count rows
    // itself: 2999 and 1999, without the false 10.
    for (const std::string change : {"DROP TRIGGER NotebinBlocksDelete",
                                     "DROP TRIGGER NotebinBlocksMove; CREATE TRIGGER NotebinBlocksMove AFTER UPDATE "
                                     "OF Id ON Notebin BEGIN SELECT 1; END"}) {
        SCOPED_TRACE(change);
        sql(change);
        auto table = openTable();
        EXPECT_EQ(table->recordCount(), 2999);
        table->MoveTo(RecordKey{2000, {}});
        EXPECT_EQ(table->recordNumber(), 1999);
    }
}

TEST_F(BlockCountsTest, AnOpenCursorStopsTrustingThemWhenAnotherProgramDropsATrigger)
{
    auto table = openTable();
    EXPECT_EQ(table->recordCount(), 3000);
    // Without its trigger the delete leaves the stored counts at 3000. Only Id 5 lies ahead of
    // 2000, hence number 1999.
    sql("DROP TRIGGER NotebinBlocksDelete; DELETE FROM Notebin WHERE Id IN (5, 2500)");
    EXPECT_EQ(table->recordCount(), 2998);
    table->MoveTo(RecordKey{2000, {}});
    EXPECT_EQ(table->recordNumber(), 1999);
}

TEST_F(BlockCountsTest, ACursorSeesAnotherProgramsChangesThroughThem)
{
    auto table = openTable();
    table->MoveTo(RecordKey{2500, {}});
    EXPECT_EQ(table->recordNumber(), 2500);
    // Three rows go and one comes: 2998. Ahead of 2500, two go and one comes: 2499.
    sql("DELETE FROM Notebin WHERE Id IN (3, 1500, 2600); INSERT INTO Notebin (Id, Topic) VALUES (-7, 'FIRST')");
    EXPECT_EQ(table->recordCount(), 2998);
    EXPECT_EQ(table->recordNumber(), 2499);
    // With -7 added and 3 gone, Id 1499 is still number 1499; 1500 is deleted, so 1501 follows.
    const auto rows = table->rowsFrom(1499, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key.rowid, 1499);
    EXPECT_EQ(rows[1].key.rowid, 1501);
}

}  // namespace
}  // namespace zorvane::test
