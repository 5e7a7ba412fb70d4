/*
 * Checks what a listener hears from a cursor and when text it still holds reaches the record. The
 * fixture registers one recording listener before the table opens, so the events of opening are
 * heard too. Commands on the cursor call back into the listener, which logs each call and, at the
 * hand-over, writes its text into the cursor. Changes by another program go through the engine
 * directly and are heard only after a refresh.
 */
#include "EngineError.h"
#include "EngineTable.h"

namespace zorvane::test {
namespace {

// A stand-in for a bound edit: text typed into it reaches the field only at the hand-over.
struct PendingEdit : CursorListener {
    RecordCursor& cursor;
    std::string fieldName;
    std::optional<std::string> pending;
    bool failHandOver = false;
    std::vector<std::string> heard;

    PendingEdit(RecordCursor& c, std::string name) : cursor(c), fieldName(std::move(name)) {}

    void handOverPendingText() override
    {
        // The call is logged before it can throw. The text is taken out of pending before setText
        // runs, so it is handed over once, even if setText fails or calls back here.
        heard.push_back("handOver");
        if (failHandOver)
            throw EngineError("hand-over refused", {});
        if (pending) {
            auto text = std::move(*pending);
            pending.reset();
            cursor.setText(fieldName, text);
        }
    }
    void cursorOpened() override { heard.push_back("opened"); }
    void cursorClosed() override { heard.push_back("closed"); }
    void recordChanged() override { heard.push_back("record"); }
    void rowsChanged() override { heard.push_back("rows"); }
    void stateChanged() override { heard.push_back("state"); }
    void fieldChanged(const Field& field) override { heard.push_back("field " + field.name); }
};

// Technotes A and B on the engine under test, a listener hearing the cursor from before it opens.
class CursorListenerTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        engine->make({"A", "B"});
        table.setDatabaseName(engine->folder());
        table.addListener(&edit);
        table.Open();
    }
    // The edit is declared after the table and so destroyed before it; the table must not keep a
    // pointer to it.
    void TearDown() override { table.removeListener(&edit); }
    // Another program's SQL.
    void sql(const std::string& statements) const { engine->sql(statements); }
    std::string scalar(const std::string& query) const { return engine->scalar(query); }

    // The order matters: the engine is made first and outlives the table, and the edit holds a
    // reference to the table.
    std::unique_ptr<EngineTable> engine = GetParam().make();
    Table table;
    PendingEdit edit{table, "Topic"};
};
ZORVANE_ENGINE_CASES(CursorListenerTest);

TEST_P(CursorListenerTest, PendingTextIsHandedOverBeforeThePostAndWhenSettling)
{
    table.Edit();
    edit.pending = "TYPED";
    table.Post();
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "TYPED");

    table.Edit();  // unmodified until the hand-over in the settling step
    edit.pending = "TYPED AGAIN";
    // The hand-over turns an unmodified edit into a modified one, so the move posts it to record 1
    // before going on to B.
    table.Next();
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "TYPED AGAIN");
    EXPECT_EQ(table.text("Topic"), "B");
}

TEST_P(CursorListenerTest, AFailingHandOverStopsThePost)
{
    table.Edit();
    table.setText("Technote", "kept");
    edit.failHandOver = true;
    // Post and Next both ask for the pending text first, so the exception leaves the cursor in
    // Edit with its buffer whole.
    EXPECT_THROW(table.Post(), EngineError);
    EXPECT_THROW(table.Next(), EngineError);
    EXPECT_EQ(table.state(), CursorState::Edit);
    EXPECT_EQ(table.text("Technote"), "kept");
    EXPECT_EQ(table.text("Topic"), "A");
}

TEST_P(CursorListenerTest, ListenersHearOfEveryChange)
{
    using Heard = std::vector<std::string>;
    EXPECT_EQ(edit.heard, (Heard{"opened", "state", "rows", "record"}));
    // The steps run in turn on one cursor, each starting from the state the last one left: setText
    // needs the Edit before it, and Post needs both. Each step is matched with the expected entry
    // of the same index.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"Next", [&] { table.Next(); }},
        {"Edit", [&] { table.Edit(); }},
        {"setText", [&] { table.setText("Technote", "x"); }},
        {"Post", [&] { table.Post(); }},
        {"Close", [&] { table.Close(); }},
    };
    // Post asks for pending text even when there is none, while Close does not ask.
    const Heard expected[] = {
        {"record"},
        {"state", "record"},
        {"field Technote"},
        {"handOver", "state", "rows", "record"},
        {"closed", "state", "rows", "record"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].first);
        edit.heard.clear();
        steps[i].second();
        EXPECT_EQ(edit.heard, expected[i]);
    }
}

// The count and the record number are plain reads: only a refresh (every
// tick, and the start of every command) takes in another program's change.
TEST_P(CursorListenerTest, AChangeByAnotherProgramIsHeardAtTheNextRefresh)
{
    edit.heard.clear();
    sql("UPDATE Notebin SET Topic = 'OTHER' WHERE Id = 1; INSERT INTO Notebin (Topic) VALUES ('MORE')");
    EXPECT_TRUE(edit.heard.empty());
    // The table now holds three rows, yet the count stays at 2 until the refresh below.
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.recordNumber(), 1);
    EXPECT_TRUE(edit.heard.empty()) << "a count refreshes nothing and tells no one";
    table.refresh();
    EXPECT_EQ(edit.heard, (std::vector<std::string>{"rows", "record"}));
    EXPECT_EQ(table.text("Topic"), "OTHER");
    EXPECT_EQ(table.recordCount(), 3);
}

}  // namespace
}  // namespace zorvane::test

namespace zorvane::test {
namespace {

TEST_P(CursorListenerTest, WhileEditingAChangeElsewhereLeavesTheShownRecordAlone)
{
    table.Edit();
    table.setText("Technote", "typed");
    edit.heard.clear();
    sql("INSERT INTO Notebin (Topic) VALUES ('ELSEWHERE')");
    table.refresh();
    EXPECT_EQ(table.recordCount(), 3);
    // While browsing, a refresh reports "record" as well; here only the rows are reported, so a
    // bound control has no cause to overwrite what is being typed.
    EXPECT_EQ(edit.heard, std::vector<std::string>{"rows"});
    EXPECT_EQ(table.text("Technote"), "typed");
}

}  // namespace
}  // namespace zorvane::test
