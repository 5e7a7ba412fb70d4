#include "ChildProcess.h"
#include "EngineError.h"
#include "StoreTest.h"

namespace zorvane::test {
namespace {

class SharingTest : public ThreeTechnotesTest {
protected:
    void SetUp() override
    {
        ThreeTechnotesTest::SetUp();
        second = openTable();
    }
    std::string lockedMessage() const { return "Record locked by another user\nFile: " + path; }

    std::unique_ptr<Table>& first = table;
    std::unique_ptr<Table> second;
};

TEST_F(SharingTest, ARecordInEditIsLockedForASecondCursor)
{
    first->Edit();
    expectFailure<EngineError>([&] { second->Edit(); }, lockedMessage());
    EXPECT_EQ(second->state(), CursorState::Browse);
    expectFailure<EngineError>([&] { second->Delete(); }, lockedMessage());
    EXPECT_EQ(second->recordCount(), 3);

    second->Next();
    second->Edit();  // another record is free
    second->Cancel();
    second->Prior();

    first->setText("Topic", "A2");
    first->Post();
    second->Edit();  // released by the post
    EXPECT_EQ(second->text("Topic"), "A2") << "Edit reads the record again";
    EXPECT_EQ(first->state(), CursorState::Browse);
    expectFailure<EngineError>([&] { first->Edit(); }, lockedMessage());
    second->Cancel();
    first->Edit();  // released by Cancel
    first->Close();
    second->Edit();  // released by Close
}

TEST_F(SharingTest, PostsThroughOneCursorShowInTheOther)
{
    first->Insert();
    first->setText("Topic", "D");
    first->Post();
    EXPECT_EQ(second->recordCount(), 4);
    second->Last();
    EXPECT_EQ(second->text("Topic"), "D");

    second->Edit();
    second->setText("Topic", "D2");
    second->Post();
    EXPECT_EQ(first->recordCount(), 4);
    first->refresh();
    EXPECT_EQ(first->text("Topic"), "D2");

    first->Delete();
    EXPECT_EQ(second->recordCount(), 3);
    EXPECT_EQ(second->text("Topic"), "C") << "the deleted current record gives way to its neighbour";
}

TEST_F(SharingTest, ChangesByAnotherProgramShowAtTheNextRead)
{
    first->Next();  // B
    sql("UPDATE Notebin SET Technote = 'changed elsewhere' WHERE Topic = 'B'");
    EXPECT_EQ(first->recordCount(), 3);
    EXPECT_EQ(first->text("Technote"), "changed elsewhere");

    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    EXPECT_EQ(first->recordNumber(), 1) << "the current record is kept by its key";
    EXPECT_EQ(first->text("Topic"), "B");
    EXPECT_EQ(first->recordCount(), 2);

    sql("INSERT INTO Notebin (Topic) VALUES ('E')");
    first->Last();
    EXPECT_EQ(first->text("Topic"), "E");
    EXPECT_EQ(first->recordNumber(), 3);

    sql("DELETE FROM Notebin WHERE Topic = 'E'");
    first->refresh();
    EXPECT_EQ(first->text("Topic"), "C") << "a deleted last record gives way to the one before";
}

TEST_F(SharingTest, AnEmptyTableThatGainsRecordsShowsThem)
{
    sql("DELETE FROM Notebin");
    first->refresh();
    EXPECT_EQ(first->recordCount(), 0);
    sql("INSERT INTO Notebin (Topic) VALUES ('NEW')");
    EXPECT_EQ(first->recordCount(), 1);
    EXPECT_EQ(first->text("Topic"), "NEW");
}

TEST_F(SharingTest, PostFailsWhenAnotherProgramChangedOrDeletedTheEditedRecord)
{
    first->Edit();
    first->setText("Technote", "mine");
    sql("UPDATE Notebin SET Technote = 'theirs' WHERE Topic = 'A'");
    expectFailure<EngineError>([&] { first->Post(); },
                               "The record was changed by another program since it was read\nFile: " + path);
    EXPECT_EQ(first->state(), CursorState::Edit);
    EXPECT_EQ(first->text("Technote"), "mine");
    EXPECT_EQ(scalar("SELECT Technote FROM Notebin WHERE Topic = 'A'"), "theirs");
    first->Cancel();
    EXPECT_EQ(first->text("Technote"), "theirs") << "Cancel shows the record as it is stored now";

    first->Edit();
    first->setText("Technote", "mine");
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    expectFailure<EngineError>([&] { first->Post(); },
                               "The record was deleted by another program since it was read\nFile: " + path);
    EXPECT_EQ(first->state(), CursorState::Edit);
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "2") << "nothing was written back";
}

TEST_F(SharingTest, EditOrDeleteOfARecordDeletedMeanwhileFailsInsteadOfHittingItsNeighbour)
{
    const auto deleted = "The record was deleted by another program since it was read\nFile: " + path;
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    expectFailure<EngineError>([&] { first->Edit(); }, deleted);
    EXPECT_EQ(first->state(), CursorState::Browse);
    EXPECT_EQ(first->text("Topic"), "B") << "the cursor now shows the neighbour";

    sql("DELETE FROM Notebin WHERE Topic = 'A' OR Topic = 'B'");
    expectFailure<EngineError>([&] { second->Delete(); }, deleted);
    EXPECT_EQ(scalar("SELECT group_concat(Topic) FROM Notebin"), "C");
}

// Another program deletes or changes the record being edited, and the
// cursor has taken that in (a tick): Delete refuses, removes nothing and
// counts nothing; Cancel then shows the table as it is.
TEST_F(SharingTest, DeleteOfAnEditedRecordThatAnotherProgramDeletedOrChangedIsRefused)
{
    struct Case {
        const char* theirs;
        std::string message;
        const char* shownAfterCancel;
    };
    const Case cases[] = {
        {"DELETE FROM Notebin WHERE Topic = 'A'",
         "The record was deleted by another program since it was read\nFile: " + path, "B"},
        {"UPDATE Notebin SET Topic = 'THEIRS' WHERE Topic = 'A'",
         "The record was changed by another program since it was read\nFile: " + path, "THEIRS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theirs);
        sql("DELETE FROM Notebin; INSERT INTO Notebin (Id, Topic) VALUES (1, 'A'), (2, 'B'), (3, 'C')");
        first->refresh();
        first->First();
        first->Edit();
        first->setText("Technote", "mine");
        sql(c.theirs);
        first->refresh();
        expectFailure<EngineError>([&] { first->Delete(); }, c.message);
        EXPECT_EQ(first->state(), CursorState::Edit);
        const auto stored = scalar("SELECT count(*) FROM Notebin");
        EXPECT_EQ(std::to_string(first->recordCount()), stored) << "nothing removed, nothing counted";
        first->Cancel();
        EXPECT_EQ(first->text("Topic"), c.shownAfterCancel);
        first->Last();
        EXPECT_EQ(first->text("Topic"), "C") << "the last stored record can be reached";
        EXPECT_EQ(std::to_string(first->recordNumber()), stored);
    }
}

TEST_F(SharingTest, CancelShowsTheNeighbourOfARecordAnotherProgramDeletedMeanwhile)
{
    const auto deleted = "The record was deleted by another program since it was read\nFile: " + path;
    first->Edit();
    first->setText("Technote", "mine");
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    expectFailure<EngineError>([&] { first->Post(); }, deleted);
    first->Cancel();
    EXPECT_EQ(first->text("Topic"), "B");
    EXPECT_EQ(first->recordNumber(), 1);
    EXPECT_EQ(first->recordCount(), 2);

    // While inserting ahead of a record that another program deletes.
    first->Next();
    first->Insert();
    sql("DELETE FROM Notebin WHERE Topic = 'C'");
    first->refresh();
    first->Cancel();
    EXPECT_EQ(first->text("Topic"), "B");
    EXPECT_EQ(first->recordCount(), 1);
}

TEST_F(SharingTest, AnEditedRecordThatAnotherProgramDeletedIsNoLongerStored)
{
    first->Edit();
    EXPECT_TRUE(first->currentStored());
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    first->refresh();
    EXPECT_FALSE(first->currentStored()) << "no grid row may be marked as the record being edited";
    first->Cancel();
    EXPECT_TRUE(first->currentStored());
}

class LockBetweenProcessesTest : public SharingTest {
protected:
    ChildProcess startHolder(const std::string& topic)
    {
        return ChildProcess({LOCK_HOLDER_PATH, dir.path().string() + "/", topic});
    }
};

TEST_F(LockBetweenProcessesTest, AnotherProcessesEditLocksTheRecordUntilItDies)
{
    ChildProcess holder = startHolder("B");
    ASSERT_EQ(holder.readLine(), "locked");

    first->Next();
    expectFailure<EngineError>([&] { first->Edit(); }, lockedMessage());
    EXPECT_EQ(first->state(), CursorState::Browse);
    expectFailure<EngineError>([&] { first->Delete(); }, lockedMessage());
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'B'"), "1");

    second->Edit();  // record A is free
    second->Cancel();

    holder.kill();
    holder.wait();
    first->Edit();  // a killed holder leaves no stale lock
    first->setText("Topic", "B2");
    first->Post();
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'B2'"), "1");
}

TEST_F(LockBetweenProcessesTest, OurEditLocksTheRecordForAnotherProcess)
{
    first->Edit();
    ChildProcess holder = startHolder("A");
    EXPECT_EQ(holder.readLine(), "failed: " + lockedMessage().substr(0, lockedMessage().find('\n')));
}

}  // namespace
}  // namespace zorvane::test
