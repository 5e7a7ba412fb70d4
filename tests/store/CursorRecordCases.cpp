/*
 * Checks how a cursor writes, deletes and moves between records, with the same cases run on each
 * engine. Tests change a record through Edit or Insert, setText and Post, then read the table with
 * separate SQL to see what was really stored. Where SQLite and PostgreSQL need different
 * statements or report different errors, dialect picks the text for the engine under test. A
 * second fixture has required columns, to show that a refused post keeps the edit buffer and the
 * cursor's place.
 */
#include "DataSetError.h"
#include "EngineError.h"
#include "EngineTable.h"
#include "StoreTest.h"

namespace zorvane::test {
namespace {

// Technotes A, B and C, open in `table`: fields, moves and deletes on every engine.
class CursorRecordTest : public EngineTest {};
ZORVANE_ENGINE_CASES(CursorRecordTest);

TEST_P(CursorRecordTest, TextFieldsAreCutToTheirWidthInCharacters)
{
    // Each case goes through the same record, so a later one overwrites what an earlier one
    // stored.
    struct Case {
        const char* field;
        std::string written;
        std::string stored;
    };
    // These 40 letters fill Category exactly, so the added YZ is what gets cut.
    const std::string umlauts40(40, 'X');
    const Case cases[] = {
        {"DelphiVersion", "1234567890123456789", "1234567890123456"},
        {"DelphiVersion", std::string(20, 'A'), std::string(16, 'A')},
        // Two-byte characters: 16 characters are 32 bytes.
        {"DelphiVersion", "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüß", "ÄÖÜäöüßÄÖÜäöüßÄÖ"},
        {"DelphiVersion", "日本語のテキストはここで切れますよね", "日本語のテキストはここで切れます"},
        {"Category", umlauts40 + "YZ", umlauts40},
        {"Technote", std::string(100000, 'M'), std::string(100000, 'M')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + std::string(" ") + c.written.substr(0, 30));
        table->Edit();
        table->setText(c.field, c.written);
        // The cut happens in setText: the shortened text shows before Post. The umlaut case has 21
        // characters, three runs of seven, and keeps two runs and two more, 16 in all. Cutting at
        // 16 bytes would keep only 8 of them.
        EXPECT_EQ(table->text(c.field), c.stored);
        table->Post();
        EXPECT_EQ(scalar("SELECT " + std::string(c.field) + " FROM Notebin WHERE Id = 1"), c.stored);
    }
}

TEST_P(CursorRecordTest, EmptyTextMakesTheFieldBlank)
{
    table->Edit();
    table->setText("Category", "");
    table->Post();
    // Blank is stored as NULL, not as an empty string, and the cursor reads NULL back as empty
    // text.
    EXPECT_EQ(scalar("SELECT Category FROM Notebin WHERE Id = 1"), "<null>");
    EXPECT_EQ(table->text("Category"), "");
}

TEST_P(CursorRecordTest, MemoKeepsItsLinesWhole)
{
    // The blank line and the closing line break are there to show that line ends are neither
    // converted nor trimmed.
    const std::string body = "line one\r\nline two\r\n\r\nline four\r\n";
    table->Edit();
    table->setText("Technote", body);
    table->Post();
    EXPECT_EQ(table->text("Technote"), body);
    EXPECT_EQ(scalar("SELECT Technote FROM Notebin WHERE Id = 1"), body);
}

TEST_P(CursorRecordTest, DeletingMovesToTheFollowingOrThePrecedingRecord)
{
    table->Next();
    // With B gone, C moves up to number 2. C has no follower, so deleting it falls back to A.
    // After the last delete there is no key, and reading a field gives empty text instead of
    // failing.
    table->Delete();
    EXPECT_EQ(table->text("Topic"), "C");
    EXPECT_EQ(table->recordNumber(), 2);
    table->Delete();
    EXPECT_EQ(table->text("Topic"), "A") << "the last record's predecessor";
    EXPECT_EQ(table->recordNumber(), 1);
    table->Delete();
    EXPECT_EQ(table->recordCount(), 0);
    EXPECT_FALSE(table->currentKey());
    EXPECT_EQ(table->text("Topic"), "");
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "0");
}

TEST_P(CursorRecordTest, NextOnTheLastAndPriorOnTheFirstStay)
{
    // Moving past either end is no error; the cursor stays on the record at that end.
    table->Prior();
    EXPECT_EQ(table->recordNumber(), 1);
    table->Last();
    EXPECT_EQ(table->text("Topic"), "C");
    EXPECT_EQ(table->recordNumber(), 3);
    table->Next();
    EXPECT_EQ(table->text("Topic"), "C");
    table->MoveBy(-2);
    EXPECT_EQ(table->text("Topic"), "A");
    table->MoveBy(10);
    EXPECT_EQ(table->text("Topic"), "C") << "a long move stops at the last record";
    EXPECT_EQ(table->recordNumber(), 3);
    table->First();
    EXPECT_EQ(table->text("Topic"), "A");
}

TEST_P(CursorRecordTest, MoveToGoesToARecordByItsKey)
{
    const auto rows = table->rows(std::nullopt, Direction::Forward, 3);
    // The second argument is the record number the caller believes the key has, which spares the
    // cursor a count.
    table->MoveTo(rows[2].key, 3);
    EXPECT_EQ(table->text("Topic"), "C");
    EXPECT_EQ(table->recordNumber(), 3);

    table->MoveTo(rows[0].key);
    EXPECT_EQ(table->recordNumber(), 1) << "counted when not given";

    // Settling posts a new record at the end: the number given before is stale.
    table->Insert();
    table->setText("Topic", "NEW");
    // While the new record stands ahead of A, B is in third place, so 3 is right when the call is
    // made. Settling then posts NEW after C, and B is number 2 again, so the cursor may not keep
    // the number it was given.
    table->MoveTo(rows[1].key, 3);
    EXPECT_EQ(table->text("Topic"), "B");
    EXPECT_EQ(table->recordNumber(), 2);
}

TEST_P(CursorRecordTest, InsertStandsAheadOfTheCurrentRecordAndLandsInItsPlaceWhenPosted)
{
    table->Next();
    const auto before = table->currentKey();
    table->Insert();
    // A new record has no key of its own yet, so currentKey still gives B's.
    EXPECT_EQ(table->currentKey(), before) << "the new record stands ahead of B";
    table->setText("Topic", "NEW");
    table->Post();
    EXPECT_EQ(table->text("Topic"), "NEW");
    // The engine gives the new row the highest id, so it moves from ahead of B to the end, and the
    // cursor follows it there.
    EXPECT_EQ(table->recordNumber(), 4) << "row id order puts it last";
    EXPECT_EQ(table->recordCount(), 4);
}

// Another program's triggers log each update of table Notebin in table
// Written: "Topic" or "Technote" when it sets that column, and "record".
void logWrites(EngineTable& engine)
{
    // An UPDATE OF trigger fires when the statement sets the column, even to the value it already
    // has, so the log shows which columns Post named and not just which values differ. PostgreSQL
    // folds unquoted names to lower case, so the tests can query Written and Field on both
    // engines. Its table and function are made so that they replace any left in the database.
    engine.sql(engine.dialect(
        {.sqlite = "CREATE TABLE Written (Field TEXT);"
                   "CREATE TRIGGER TopicWritten AFTER UPDATE OF Topic ON Notebin BEGIN "
                   "INSERT INTO Written VALUES ('Topic'); END;"
                   "CREATE TRIGGER BodyWritten AFTER UPDATE OF Technote ON Notebin BEGIN "
                   "INSERT INTO Written VALUES ('Technote'); END;"
                   "CREATE TRIGGER RecordWritten AFTER UPDATE ON Notebin BEGIN "
                   "INSERT INTO Written VALUES ('record'); END;",
         .postgres = "DROP TABLE IF EXISTS written; CREATE TABLE written (field text);"
                     "CREATE OR REPLACE FUNCTION log_write() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN INSERT INTO written VALUES (TG_ARGV[0]); RETURN NULL; END $$;"
                     "CREATE TRIGGER topic_written AFTER UPDATE OF topic ON notebin "
                     "FOR EACH ROW EXECUTE FUNCTION log_write('Topic');"
                     "CREATE TRIGGER body_written AFTER UPDATE OF technote ON notebin "
                     "FOR EACH ROW EXECUTE FUNCTION log_write('Technote');"
                     "CREATE TRIGGER record_written AFTER UPDATE ON notebin "
                     "FOR EACH ROW EXECUTE FUNCTION log_write('record')"}));
}

TEST_P(CursorRecordTest, PostWritesTheFieldsThatChangedOrTheWholeRecordWhenNoneDid)
{
    logWrites(*engine);
    struct Case {
        std::vector<std::pair<const char*, const char*>> typed;
        std::vector<std::string> written;
    };
    // The order of the cases matters. The second stores A2 as Topic, so the fourth types the value
    // already there; nothing has changed, and the whole record is written, which logs both
    // columns. Category has no trigger of its own, so the third case leaves only the "record"
    // entry.
    const Case cases[] = {
        {{{"Technote", "new body"}}, {"Technote"}},
        {{{"Topic", "A2"}, {"Technote", "newer body"}}, {"Technote", "Topic"}},
        {{{"Category", "DATABASE"}}, {}},
        {{{"Topic", "A2"}}, {"Technote", "Topic"}},
    };
    for (const auto& c : cases) {
        // Emptying the log first makes the entries below those of this one Post.
        sql("DELETE FROM Written");
        table->Edit();
        for (const auto& [field, text] : c.typed)
            table->setText(field, text);
        table->Post();
        EXPECT_EQ(column("SELECT Field FROM Written WHERE Field <> 'record' ORDER BY Field"), c.written);
        EXPECT_EQ(scalar("SELECT count(*) FROM Written WHERE Field = 'record'"), "1");
        for (const auto& [field, text] : c.typed)
            EXPECT_EQ(scalar(std::string("SELECT ") + field + " FROM Notebin WHERE Id = 1"), text);
    }
}

TEST_P(CursorRecordTest, PostWithNothingChangedWritesTheRecordAgain)
{
    logWrites(*engine);
    table->Edit();
    table->Post();
    table->Edit();
    table->Post();
    // Each Post of an untouched record still sends an update, so other programs' triggers fire for
    // it.
    EXPECT_EQ(scalar("SELECT count(*) FROM Written WHERE Field = 'record'"), "2");
    EXPECT_EQ(table->text("Topic"), "A");
}

TEST_P(CursorRecordTest, EngineRefusalKeepsTheEditBuffer)
{
    // The trigger refuses inside the engine, after the cursor's own checks, and its error undoes
    // the update on both engines.
    sql(dialect({.sqlite = "CREATE TRIGGER refuse BEFORE UPDATE ON Notebin WHEN NEW.Topic = 'BAD' BEGIN "
                           "SELECT RAISE(ABORT, 'topic refused'); END;",
                 .postgres = "CREATE OR REPLACE FUNCTION refuse_bad_topic() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN IF NEW.topic = 'BAD' THEN RAISE EXCEPTION 'topic refused'; END IF; "
                             "RETURN NEW; END $$;"
                             "CREATE TRIGGER refuse BEFORE UPDATE ON notebin "
                             "FOR EACH ROW EXECUTE FUNCTION refuse_bad_topic()"}));
    table->Edit();
    table->setText("Topic", "BAD");
    table->setText("Technote", "kept");
    expectFailure<EngineError>([&] { table->Post(); }, "topic refused\n" + engine->context());
    EXPECT_EQ(table->state(), CursorState::Edit);
    EXPECT_EQ(table->text("Technote"), "kept");
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "A");
    // Only the refused field is typed again; the rest of the buffer is still there for the second
    // Post.
    table->setText("Topic", "GOOD");
    table->Post();
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "GOOD");
}

// One technote, A, in a table whose Topic and DelphiVersion are required.
class RequiredFieldTest : public EngineTableTest<Engine> {
protected:
    void SetUp() override
    {
        // The base makes the table first, since this replaces or alters it. No technote may exist
        // by then, as PostgreSQL refuses NOT NULL on a column holding nulls. The table is opened
        // last, when its columns and its one row are final.
        EngineTableTest::SetUp();
        sql(dialect({.sqlite = "DROP TABLE Notebin; CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, "
                               "Category VARCHAR(40), Topic VARCHAR(128) NOT NULL, DelphiVersion VARCHAR(16) NOT "
                               "NULL, TechnoteSource VARCHAR(64), Technote TEXT)",
                     .postgres = "ALTER TABLE notebin ALTER topic SET NOT NULL, ALTER delphiversion SET NOT NULL"}));
        sql("INSERT INTO Notebin (Topic, DelphiVersion) VALUES ('A', '1.0')");
        table = openTable();
    }
    std::vector<std::string> topics() const override { return {}; }

    std::unique_ptr<Table> table;
};
ZORVANE_ENGINE_CASES(RequiredFieldTest);

// Notes which fields the cursor asks to have focused, and answers true to every request.
struct FocusRecorder : CursorListener {
    std::vector<std::string> asked;
    bool focusControlOf(const Field& field) override
    {
        asked.push_back(field.name);
        return true;
    }
};

TEST_P(RequiredFieldTest, PostStopsAtTheFirstEmptyRequiredFieldAndFocusesItsControl)
{
    FocusRecorder focus;
    table->addListener(&focus);
    table->Insert();
    table->setText("Category", "GENERAL");
    // Topic and DelphiVersion are both empty, but only the first is reported and focused. The
    // message is the cursor's own, without the engine's context.
    expectFailure<DataSetError>([&] { table->Post(); }, "Field 'Topic' must have a value");
    EXPECT_EQ(focus.asked, std::vector<std::string>{"Topic"});
    EXPECT_EQ(table->state(), CursorState::Insert);
    EXPECT_EQ(table->text("Category"), "GENERAL") << "the edit buffer stays";

    table->setText("Topic", "T");
    expectFailure<DataSetError>([&] { table->Post(); }, "Field 'DelphiVersion' must have a value");
    table->setText("DelphiVersion", "2.0");
    table->Post();
    EXPECT_EQ(table->recordCount(), 2);
    // The recorder is local while the table belongs to the fixture, so it must be removed before
    // it goes out of scope.
    table->removeListener(&focus);
}

TEST_P(RequiredFieldTest, AFailedSettlingStepLeavesTheCursorWhereItWas)
{
    table->Insert();
    table->setText("Category", "GENERAL");
    // Next has to post the changed new record before it can move. As that fails, there is no move:
    // -1 is the number of a record not yet posted, and the count leaves it out.
    expectFailure<DataSetError>([&] { table->Next(); }, "Field 'Topic' must have a value");
    EXPECT_EQ(table->state(), CursorState::Insert);
    EXPECT_EQ(table->recordNumber(), -1);
    EXPECT_EQ(table->text("Category"), "GENERAL");
    EXPECT_EQ(table->recordCount(), 1);
}

TEST_P(RequiredFieldTest, DuplicateKeyFailsWithTheEngineText)
{
    sql("CREATE UNIQUE INDEX OneTopic ON Notebin (Topic)");
    table->Insert();
    table->setText("Topic", "A");
    table->setText("DelphiVersion", "1.0");
    // Both required fields are filled, so this failure comes from the engine. PostgreSQL reports
    // the index as onetopic because the unquoted name was folded to lower case.
    expectFailure<EngineError>([&] { table->Post(); },
                               dialect({.sqlite = "UNIQUE constraint failed: Notebin.Topic",
                                        .postgres = "duplicate key value violates unique constraint \"onetopic\""}) +
                                   "\n" + engine->context());
    EXPECT_EQ(table->state(), CursorState::Insert);
}

}  // namespace
}  // namespace zorvane::test
