/*
 * Tests how two cursors on one table file get along with each other and with other programs that
 * write to it. first is the base fixture's cursor and second is opened beside it, while sql
 * changes the table behind both, as another program would. A typical test makes a change on one
 * side, may call refresh in place of the program's tick, and then checks what the other side may
 * do and shows. Locks, stale edits and the neighbour that takes a vanished record's place are
 * covered. The last fixture adds a second process that holds a lock.
 */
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
    std::string changedMessage() const
    {
        return "The record was changed by another program since it was read\nFile: " + path +
               "\nEscape in the grid drops your changes and shows the record as it is stored now.";
    }
    // For an edit that is open and has changes to lose; an Edit that could not begin fails with
    // the first two lines alone.
    std::string deletedMessage() const
    {
        return "The record was deleted by another program since it was read\nFile: " + path +
               "\nEscape in the grid drops your changes.";
    }

    // Refers to the base fixture's pointer itself, so it follows whatever SetUp puts there later.
    std::unique_ptr<Table>& first = table;
    std::unique_ptr<Table> second;
};

TEST_F(SharingTest, ARecordInEditIsLockedForASecondCursor)
{
    first->Edit();
    // Both cursors stand on A, so this asks for the very record that first holds.
    expectFailure<EngineError>([&] { second->Edit(); }, lockedMessage());
    EXPECT_EQ(second->state(), CursorState::Browse);
    expectFailure<EngineError>([&] { second->Delete(); }, lockedMessage());
    EXPECT_EQ(second->recordCount(), 3);

    second->Next();
    second->Edit();  // another record is free
    second->Cancel();
    // Back to A, so that the next Edit asks for the record first has just posted.
    second->Prior();

    first->setText("Topic", "A2");
    first->Post();
    second->Edit();  // released by the post
    EXPECT_EQ(second->text("Topic"), "A2") << "Edit reads the record again";
    EXPECT_EQ(first->state(), CursorState::Browse);
    expectFailure<EngineError>([&] { first->Edit(); }, lockedMessage());
    second->Cancel();
    first->Edit();  // released by Cancel
    // Closes in the middle of an edit, without Post or Cancel; the lock has to go all the same.
    first->Close();
    second->Edit();  // released by Close
}

TEST_F(SharingTest, PostsThroughOneCursorShowInTheOther)
{
    first->Insert();
    first->setText("Topic", "D");
    first->Post();
    second->refresh();  // a tick
    EXPECT_EQ(second->recordCount(), 4);
    second->Last();
    EXPECT_EQ(second->text("Topic"), "D");

    second->Edit();
    second->setText("Topic", "D2");
    second->Post();
    // Still four, as D2 took the place of D and added no record.
    EXPECT_EQ(first->recordCount(), 4);
    first->refresh();
    EXPECT_EQ(first->text("Topic"), "D2");

    // Both cursors stand on D2, the last record. With nothing after it, second has to fall back on
    // C.
    first->Delete();
    second->refresh();
    EXPECT_EQ(second->recordCount(), 3);
    EXPECT_EQ(second->text("Topic"), "C") << "the deleted current record gives way to its neighbour";
}

TEST_F(SharingTest, ChangesByAnotherProgramShowAtTheNextRefresh)
{
    first->Next();  // B
    sql("UPDATE Notebin SET Technote = 'changed elsewhere' WHERE Topic = 'B'");
    first->refresh();
    EXPECT_EQ(first->recordCount(), 3);
    EXPECT_EQ(first->text("Technote"), "changed elsewhere");

    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    first->refresh();
    // B was number 2 and is number 1 now that A is gone. A cursor that kept its position instead
    // of its key would show C here.
    EXPECT_EQ(first->recordNumber(), 1) << "the current record is kept by its key";
    EXPECT_EQ(first->text("Topic"), "B");
    EXPECT_EQ(first->recordCount(), 2);

    sql("INSERT INTO Notebin (Topic) VALUES ('E')");
    // No refresh comes before this: Last has to find the new row by itself, as number 3 behind B
    // and C.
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
    // Leaves the cursor without a current record, so the refresh after the insert has no key to go
    // by and must settle on the new row.
    first->refresh();
    EXPECT_EQ(first->recordCount(), 0);
    sql("INSERT INTO Notebin (Topic) VALUES ('NEW')");
    first->refresh();
    EXPECT_EQ(first->recordCount(), 1);
    EXPECT_EQ(first->text("Topic"), "NEW");
}

TEST_F(SharingTest, PostFailsWhenAnotherProgramChangedOrDeletedTheEditedRecord)
{
    first->Edit();
    first->setText("Technote", "mine");
    sql("UPDATE Notebin SET Technote = 'theirs' WHERE Topic = 'A'");
    // Post refuses instead of overwriting. The cursor keeps "mine" and the table keeps "theirs",
    // so neither text is lost until Cancel drops the edit.
    expectFailure<EngineError>([&] { first->Post(); }, changedMessage());
    EXPECT_EQ(first->state(), CursorState::Edit);
    EXPECT_EQ(first->text("Technote"), "mine");
    EXPECT_EQ(scalar("SELECT Technote FROM Notebin WHERE Topic = 'A'"), "theirs");
    first->Cancel();
    EXPECT_EQ(first->text("Technote"), "theirs") << "Cancel shows the record as it is stored now";

    first->Edit();
    first->setText("Technote", "mine");
    // The same edit again, now with its row gone. Two rows at the end show that Post did not
    // insert the record anew.
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    expectFailure<EngineError>([&] { first->Post(); }, deletedMessage());
    EXPECT_EQ(first->state(), CursorState::Edit);
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "2") << "nothing was written back";
}

TEST_F(SharingTest, EditOrDeleteOfARecordDeletedMeanwhileFailsInsteadOfHittingItsNeighbour)
{
    // Lacks the last line of deletedMessage, since no edit is open whose changes could be dropped.
    const auto deleted = "The record was deleted by another program since it was read\nFile: " + path;
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    expectFailure<EngineError>([&] { first->Edit(); }, deleted);
    EXPECT_EQ(first->state(), CursorState::Browse);
    EXPECT_EQ(first->text("Topic"), "B") << "the cursor now shows the neighbour";

    // Delete asked for the record to be gone, and it is: the neighbour that
    // took its place stays.
    sql("DELETE FROM Notebin WHERE Topic = 'A' OR Topic = 'B'");
    // second still stands on A from SetUp. Both A and B are gone, so the neighbour it has to reach
    // is C, which must not be deleted in their place.
    second->Delete();
    EXPECT_EQ(second->text("Topic"), "C");
    EXPECT_EQ(scalar("SELECT group_concat(Topic) FROM Notebin"), "C");
}

// Another program changes the record being edited, and the cursor has taken
// that in (a tick): Delete refuses, since the user would remove what they
// have not seen, removes nothing and counts nothing, and names the way out;
// Cancel then shows the table as it is.
TEST_F(SharingTest, DeleteOfAnEditedRecordThatAnotherProgramChangedIsRefused)
{
    first->Edit();
    first->setText("Technote", "mine");
    sql("UPDATE Notebin SET Topic = 'THEIRS' WHERE Topic = 'A'");
    first->refresh();
    // The refresh has already taken in THEIRS, yet Delete has to refuse: what counts is that the
    // stored record differs from the one the edit began with.
    expectFailure<EngineError>([&] { first->Delete(); }, changedMessage());
    EXPECT_EQ(first->state(), CursorState::Edit);
    EXPECT_EQ(first->recordCount(), 3) << "nothing removed, nothing counted";
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "3");
    first->Cancel();
    EXPECT_EQ(first->text("Topic"), "THEIRS");
    // If the refused Delete had lowered the count to 2, a move by that count could stop short of
    // C.
    first->Last();
    EXPECT_EQ(first->text("Topic"), "C") << "the last stored record can be reached";
    EXPECT_EQ(first->recordNumber(), 3);
}

// Another program deletes the record being edited: Delete finds it gone as
// asked, drops the edit and its lock, and makes the neighbour current, as
// any Delete does; the next edit and moves work.
TEST_F(SharingTest, DeleteOfAnEditedRecordThatAnotherProgramDeletedFinishesInBrowse)
{
    struct Case {
        const char* edited;
        const char* neighbour;
        std::int64_t number;
    };
    // The first, middle and last record. A gives way to B as number 1 and B to C as number 2; C
    // has nothing after it, so B becomes current, also as number 2.
    const Case cases[] = {{"A", "B", 1}, {"B", "C", 2}, {"C", "B", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        // Fixed ids bring back the same order for each round, whatever the round before removed.
        sql("DELETE FROM Notebin; INSERT INTO Notebin (Id, Topic) VALUES (1, 'A'), (2, 'B'), (3, 'C')");
        first->refresh();
        first->First();
        // The loop has no check for the end of the table, so it relies on the topic being there.
        while (first->text("Topic") != c.edited)
            first->Next();
        first->Edit();
        first->setText("Technote", "mine");
        sql(std::string("DELETE FROM Notebin WHERE Topic = '") + c.edited + "'");
        first->refresh();
        first->Delete();
        EXPECT_EQ(first->state(), CursorState::Browse);
        EXPECT_EQ(first->text("Topic"), c.neighbour);
        EXPECT_EQ(first->recordNumber(), c.number);
        EXPECT_EQ(first->recordCount(), 2);
        EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "2");
        // second has not seen the deletion yet; it refreshes before it walks to the record that
        // first now shows.
        second->refresh();
        second->First();
        while (second->text("Topic") != c.neighbour)
            second->Next();
        second->Edit();  // the lock of the dropped edit was released with it
        second->Cancel();
        // Nothing is compared after these moves; they have to get by without an exception, also
        // where the neighbour is the last record.
        first->Next();
        first->Prior();
    }
}

// Without a tick between, Delete still finds the record gone.
TEST_F(SharingTest, DeleteFindsTheEditedRecordGoneWithoutATick)
{
    first->Edit();
    first->setText("Technote", "mine");
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    // Post fails in this same state, because it has changes to store. Delete succeeds, because
    // nothing is left for it to do.
    first->Delete();
    EXPECT_EQ(first->state(), CursorState::Browse);
    EXPECT_EQ(first->text("Topic"), "B");
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "2");
}

TEST_F(SharingTest, CancelShowsTheNeighbourOfARecordAnotherProgramDeletedMeanwhile)
{
    first->Edit();
    first->setText("Technote", "mine");
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    expectFailure<EngineError>([&] { first->Post(); }, deletedMessage());
    // The failed Post left the cursor in Edit on a record that is gone, so Cancel has no stored
    // row to return to and shows B, which is now number 1.
    first->Cancel();
    EXPECT_EQ(first->text("Topic"), "B");
    EXPECT_EQ(first->recordNumber(), 1);
    EXPECT_EQ(first->recordCount(), 2);

    // While inserting ahead of a record that another program deletes.
    first->Next();
    // The cursor moved from B to C, so the new record stands ahead of C. Once C is deleted, Cancel
    // has to fall back on B, the one record left.
    first->Insert();
    sql("DELETE FROM Notebin WHERE Topic = 'C'");
    first->refresh();
    first->Cancel();
    EXPECT_EQ(first->text("Topic"), "B");
    EXPECT_EQ(first->recordCount(), 1);
}

// A new record shows where the record it stands ahead of stood, also once
// another program deleted that one: counted from either end of the order.
TEST_F(SharingTest, ANewRecordStandsWhereItsDeletedNeighbourStood)
{
    // A has no record before it and C none after it, so the place is checked at both ends of the
    // order.
    for (const auto& [ahead, number] : {std::pair{"A", 1}, std::pair{"C", 3}}) {
        SCOPED_TRACE(ahead);
        sql("DELETE FROM Notebin; INSERT INTO Notebin (Id, Topic) VALUES (1, 'A'), (2, 'B'), (3, 'C')");
        first->refresh();
        first->First();
        while (first->text("Topic") != ahead)
            first->Next();
        first->Insert();
        sql(std::string("DELETE FROM Notebin WHERE Topic = '") + ahead + "'");
        first->refresh();
        // Ahead of the deleted C the new record stays number 3, behind A and B, though two records
        // are stored. Ahead of the deleted A it stays number 1.
        EXPECT_EQ(first->placeNumber(), number);
        first->Cancel();
    }
}

TEST_F(SharingTest, AnEditedRecordThatAnotherProgramDeletedIsNoLongerStored)
{
    first->Edit();
    EXPECT_TRUE(first->currentStored());
    sql("DELETE FROM Notebin WHERE Topic = 'A'");
    first->refresh();
    EXPECT_FALSE(first->currentStored()) << "no grid row may be marked as the record being edited";
    first->Cancel();
    // Cancel has moved on to a neighbour, which is a stored record again.
    EXPECT_TRUE(first->currentStored());
}

class LockBetweenProcessesTest : public SharingTest {
protected:
    // Starts the helper on this fixture's folder and the record with the given topic. The process
    // runs at its own pace, so a test must read its first line before it counts on the lock.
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
    // Shows that the refused Delete left B in the table.
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'B'"), "1");

    second->Edit();  // record A is free
    second->Cancel();

    holder.kill();
    // Returns once the process has ended and its lock with it, so the next Edit can be tried at
    // once, without a loop.
    holder.wait();
    first->Edit();  // a killed holder leaves no stale lock
    first->setText("Topic", "B2");
    first->Post();
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'B2'"), "1");
}

TEST_F(LockBetweenProcessesTest, OurEditLocksTheRecordForAnotherProcess)
{
    // Our lock has to be in place before the other process starts, or that one could win the
    // record.
    first->Edit();
    ChildProcess holder = startHolder("A");
    // One line is read from the helper, so the expected text is cut at its first line break and
    // the file's name is left out.
    EXPECT_EQ(holder.readLine(), "failed: " + lockedMessage().substr(0, lockedMessage().find('\n')));
}

}  // namespace
}  // namespace zorvane::test
