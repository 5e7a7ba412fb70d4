#include "EngineTable.h"

namespace zorvane::test {
namespace {

// Technotes A, B and C, open in `table`: fields, moves and deletes on every engine.
class CursorRecordTest : public EngineTest {};
ZORVANE_ENGINE_CASES(CursorRecordTest);

TEST_P(CursorRecordTest, TextFieldsAreCutToTheirWidthInCharacters)
{
    struct Case {
        const char* field;
        std::string written;
        std::string stored;
    };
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
    EXPECT_EQ(scalar("SELECT Category FROM Notebin WHERE Id = 1"), "<null>");
    EXPECT_EQ(table->text("Category"), "");
}

TEST_P(CursorRecordTest, MemoKeepsItsLinesWhole)
{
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
    table->MoveTo(rows[2].key, 3);
    EXPECT_EQ(table->text("Topic"), "C");
    EXPECT_EQ(table->recordNumber(), 3);

    table->MoveTo(rows[0].key);
    EXPECT_EQ(table->recordNumber(), 1) << "counted when not given";

    // Settling posts a new record at the end: the number given before is stale.
    table->Insert();
    table->setText("Topic", "NEW");
    table->MoveTo(rows[1].key, 3);
    EXPECT_EQ(table->text("Topic"), "B");
    EXPECT_EQ(table->recordNumber(), 2);
}

TEST_P(CursorRecordTest, InsertStandsAheadOfTheCurrentRecordAndLandsInItsPlaceWhenPosted)
{
    table->Next();
    const auto before = table->currentKey();
    table->Insert();
    EXPECT_EQ(table->currentKey(), before) << "the new record stands ahead of B";
    table->setText("Topic", "NEW");
    table->Post();
    EXPECT_EQ(table->text("Topic"), "NEW");
    EXPECT_EQ(table->recordNumber(), 4) << "row id order puts it last";
    EXPECT_EQ(table->recordCount(), 4);
}

}  // namespace
}  // namespace zorvane::test
