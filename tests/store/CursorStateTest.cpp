/*
 * Checks the cursor's states, Closed, Browse, Edit and Insert, and which commands lead from one to
 * another. A command that leaves a record first settles it: a modified record is posted, an
 * untouched one is let go, while Cancel and Close drop changes without posting. The tests follow
 * this through the state, the record shown and the rows really stored, on each engine. A second
 * fixture repeats the basic commands on a table without records.
 */
#include "DataSetError.h"
#include "EngineTable.h"
#include "StoreTest.h"

namespace zorvane::test {
namespace {

// The tests compare these texts exactly, so a change of wording in the cursor must be made here
// too.
constexpr const char* closedMessage = "Cannot perform this operation on a closed dataset";
constexpr const char* notEditingMessage = "Dataset not in edit or insert mode";

// Technotes A, B and C, open in `table`.
class CursorStateTest : public EngineTest {};
ZORVANE_ENGINE_CASES(CursorStateTest);

class EmptyTableTest : public EngineTest {
protected:
    // Without topics the fixture stores no technotes, so the table opens empty.
    std::vector<std::string> topics() const override { return {}; }
};
ZORVANE_ENGINE_CASES(EmptyTableTest);

TEST_P(CursorStateTest, OpenShowsTheFirstRecordInBrowse)
{
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_EQ(table->text("Topic"), "A");
    EXPECT_EQ(table->recordNumber(), 1);
    EXPECT_EQ(table->recordCount(), 3);
}

TEST_P(CursorStateTest, EditThenPostOrCancelReturnsToBrowse)
{
    table->Edit();
    EXPECT_EQ(table->state(), CursorState::Edit);
    EXPECT_FALSE(table->modified());
    table->setText("Topic", "CHANGED");
    // Entering Edit does not count as a change; the first setText does, and Cancel clears the flag
    // along with the typed text.
    EXPECT_TRUE(table->modified());
    table->Cancel();
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_FALSE(table->modified());
    EXPECT_EQ(table->text("Topic"), "A");

    table->Edit();
    table->setText("Topic", "CHANGED");
    table->Post();
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_EQ(table->text("Topic"), "CHANGED");
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "CHANGED");
}

TEST_P(CursorStateTest, EditOrInsertWhileEditingChangesNothingOrSettlesFirst)
{
    table->Edit();
    table->setText("Topic", "TYPED");
    table->Edit();
    EXPECT_EQ(table->text("Topic"), "TYPED") << "Edit in the edit state does nothing";

    table->Insert();  // settles: the typed text is posted first
    EXPECT_EQ(table->state(), CursorState::Insert);
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "TYPED");
    table->Insert();  // an untouched new record is dropped, a new one opened
    EXPECT_EQ(table->state(), CursorState::Insert);
    table->Cancel();
    // Still three: TYPED went into an existing record, and neither of the new records was ever
    // posted.
    EXPECT_EQ(table->recordCount(), 3);
}

TEST_P(CursorStateTest, MovingSettlesPostingOnlyWhatWasModified)
{
    table->Edit();
    // Nothing was typed, so the move just ends the edit.
    table->Next();
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_EQ(table->text("Topic"), "B");

    table->Edit();
    table->setText("TechnoteSource", "NEW SOURCE");
    // The change belongs to B, so it must be posted before the cursor moves to A.
    table->Prior();
    EXPECT_EQ(table->text("Topic"), "A");
    EXPECT_EQ(scalar("SELECT TechnoteSource FROM Notebin WHERE Topic = 'B'"), "NEW SOURCE");
}

TEST_P(CursorStateTest, InsertedRecordIsDroppedWhenUntouchedAndStoredWhenWritten)
{
    table->Next();
    table->Insert();
    // A new record has no number until it is posted, hence -1; placeNumber tells where it is
    // shown, here second, between A and B.
    EXPECT_EQ(table->recordNumber(), -1);
    EXPECT_EQ(table->placeNumber(), 2) << "the new record stands ahead of B";
    EXPECT_EQ(table->text("Topic"), "");
    table->Next();
    EXPECT_EQ(table->recordCount(), 3);
    EXPECT_EQ(table->text("Topic"), "C") << "after dropping the new record the move goes on from B";

    table->Insert();
    table->setText("Topic", "NEW");
    // The typed text makes this record worth keeping, so the move posts it. Fields never written
    // are stored as NULL.
    table->Next();
    EXPECT_EQ(table->recordCount(), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'NEW' AND Category IS NULL AND Technote IS NULL"),
              "1");
}

TEST_P(CursorStateTest, InsertThenDeleteDropsOnlyTheNewRecord)
{
    table->Insert();
    table->setText("Topic", "NEW");
    // In Insert, Delete drops the unposted record and leaves A, ahead of which it stood,
    // untouched.
    table->Delete();
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_EQ(table->recordCount(), 3);
    EXPECT_EQ(table->text("Topic"), "A");
}

TEST_P(CursorStateTest, DeleteInEditRemovesTheRecordWithItsChanges)
{
    table->Edit();
    table->setText("Topic", "UNSAVED");
    // Unlike in Insert, Delete in Edit removes the stored row; the typed text goes with it and is
    // not posted first.
    table->Delete();
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_EQ(table->text("Topic"), "B");
    EXPECT_EQ(column("SELECT Topic FROM Notebin ORDER BY Id"), (std::vector<std::string>{"B", "C"}));
}

TEST_P(CursorStateTest, CloseDropsAPendingChange)
{
    table->Edit();
    table->setText("Topic", "UNSAVED");
    // Close does not settle as a move does, so neither the edit nor the new record below reaches
    // the table.
    table->Close();
    EXPECT_EQ(table->state(), CursorState::Closed);
    table->Open();
    EXPECT_EQ(table->text("Topic"), "A");
    table->Insert();
    table->setText("Topic", "UNSAVED");
    table->Close();
    table->Close();  // closing a closed cursor does nothing
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "3");
}

TEST_P(CursorStateTest, CancelAfterInsertReturnsToTheRecordThatWasCurrent)
{
    table->Next();
    table->Insert();
    table->setText("Topic", "NEW");
    table->Cancel();
    EXPECT_EQ(table->text("Topic"), "B");
    EXPECT_EQ(table->recordNumber(), 2);
}

TEST_P(CursorStateTest, CancelAndPostOutsideEditing)
{
    // Cancel with nothing to cancel is harmless, but Post and setText need an open edit and fail
    // without one.
    table->Cancel();
    EXPECT_EQ(table->state(), CursorState::Browse);
    expectFailure<DataSetError>([&] { table->Post(); }, notEditingMessage);
    expectFailure<DataSetError>([&] { table->setText("Topic", "X"); }, notEditingMessage);
}

TEST_P(CursorStateTest, OperationsOnAClosedCursorFail)
{
    table->Close();
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"record count", [&] { table->recordCount(); }},
        {"record number", [&] { table->recordNumber(); }},
        {"Next", [&] { table->Next(); }},
        {"Prior", [&] { table->Prior(); }},
        {"Insert", [&] { table->Insert(); }},
        {"Edit", [&] { table->Edit(); }},
        {"Delete", [&] { table->Delete(); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        expectFailure<DataSetError>(operation, closedMessage);
    }
    // Post looks for an edit in progress, so on a closed cursor it reports that and not the closed
    // dataset. A closed cursor knows no fields, so the lookup fails as for an unknown name, and
    // Cancel stays harmless.
    expectFailure<DataSetError>([&] { table->Post(); }, notEditingMessage);
    expectFailure<DataSetError>([&] { table->fieldByName("Topic"); }, "Table: Field 'Topic' not found");
    table->Cancel();
    EXPECT_EQ(table->state(), CursorState::Closed);
}

TEST_P(CursorStateTest, FieldByNameIgnoresCaseAndNamesTheComponentWhenMissing)
{
    EXPECT_EQ(table->fieldByName("TOPIC").name, "Topic");
    EXPECT_EQ(table->fieldByName("delphiversion").name, "DelphiVersion");
    expectFailure<DataSetError>([&] { table->fieldByName("Title"); }, "Table: Field 'Title' not found");
    // The table has an Id column, but the cursor does not offer it as a field; records are reached
    // by key instead.
    expectFailure<DataSetError>([&] { table->text("Id"); }, "Table: Field 'Id' not found");
}

TEST_P(EmptyTableTest, HasNoCurrentRecord)
{
    EXPECT_EQ(table->recordCount(), 0);
    // An empty table gives 0, apart from the -1 of an unposted new record.
    EXPECT_EQ(table->recordNumber(), 0);
    EXPECT_EQ(table->text("Topic"), "");
    EXPECT_FALSE(table->currentKey());
    table->Next();
    table->Prior();
    EXPECT_EQ(table->state(), CursorState::Browse);
    expectFailure<DataSetError>([&] { table->Delete(); }, "Cannot perform this operation on an empty dataset");
}

TEST_P(EmptyTableTest, EditOpensANewRecord)
{
    // There is no record to edit, so Edit acts as Insert, and Post stores the table's first row.
    table->Edit();
    EXPECT_EQ(table->state(), CursorState::Insert);
    table->setText("Topic", "FIRST");
    table->Post();
    EXPECT_EQ(table->recordCount(), 1);
    EXPECT_EQ(table->recordNumber(), 1);
    EXPECT_EQ(table->text("Topic"), "FIRST");
}

TEST_P(EmptyTableTest, DeleteWhileInsertingDropsTheNewRecord)
{
    table->Insert();
    // Delete fails on an empty table while browsing, but here there is a new record to drop.
    table->Delete();
    EXPECT_EQ(table->state(), CursorState::Browse);
    EXPECT_EQ(table->recordCount(), 0);
}

}  // namespace
}  // namespace zorvane::test
