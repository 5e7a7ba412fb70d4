#include "DataSetError.h"
#include "EngineError.h"
#include "StoreTest.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace zorvane::test {
namespace {

using CursorRecordTest = ThreeTechnotesTest;

TEST_F(CursorRecordTest, TextFieldsAreCutToTheirWidthInCharacters)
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

TEST_F(CursorRecordTest, EmptyTextMakesTheFieldBlank)
{
    table->Edit();
    table->setText("Category", "");
    table->Post();
    EXPECT_EQ(scalar("SELECT Category FROM Notebin WHERE Id = 1"), "<null>");
    EXPECT_EQ(table->text("Category"), "");
}

// Another tool may store what this program never writes: bytes that are not
// UTF-8, an empty text apart from NULL, numbers, blobs, values past the width.
// Their text written back as shown leaves them exactly as they were.
TEST_F(CursorRecordTest, WritingBackTheShownTextKeepsTheStoredValueByteForByte)
{
    struct Case {
        std::string stored;  // SQL for the Category value
        std::string shown;
    };
    const Case cases[] = {
        {"CAST(x'434154FF' AS TEXT)", "CAT\xef\xbf\xbd"},
        {"''", ""},
        {"NULL", ""},
        {"42", "42"},
        {"x'414243'", "ABC"},
        {"'" + std::string(50, 'W') + "'", std::string(50, 'W')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        sql("UPDATE Notebin SET Category = " + c.stored + " WHERE Id = 1");
        const auto before = scalar("SELECT typeof(Category) || ' ' || quote(Category) FROM Notebin WHERE Id = 1");
        table->Edit();
        EXPECT_EQ(table->text("Category"), c.shown);
        table->setText("Category", table->text("Category"));
        table->setText("Topic", "EDITED");
        table->Post();
        EXPECT_EQ(scalar("SELECT typeof(Category) || ' ' || quote(Category) FROM Notebin WHERE Id = 1"), before);
        EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "EDITED");
    }
}

TEST_F(CursorRecordTest, ChangedTextReplacesAValueThatWasNotUtf8)
{
    sql("UPDATE Notebin SET Category = CAST(x'434154FF' AS TEXT) WHERE Id = 1");
    table->Edit();
    table->setText("Category", "CATS");
    table->Post();
    EXPECT_EQ(scalar("SELECT hex(Category) FROM Notebin WHERE Id = 1"), "43415453");
}

TEST_F(CursorRecordTest, PostWritesTheFieldsThatChangedOrTheWholeRecordWhenNoneDid)
{
    sql("CREATE TABLE Written (Field TEXT);"
        "CREATE TRIGGER TopicWritten AFTER UPDATE OF Topic ON Notebin BEGIN INSERT INTO Written VALUES ('Topic'); END;"
        "CREATE TRIGGER BodyWritten AFTER UPDATE OF Technote ON Notebin BEGIN "
        "INSERT INTO Written VALUES ('Technote'); END;");
    struct Case {
        std::vector<std::pair<const char*, const char*>> typed;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {{{"Technote", "new body"}}, {"Technote"}},
        {{{"Topic", "A2"}, {"Technote", "newer body"}}, {"Technote", "Topic"}},
        {{{"Category", "DATABASE"}}, {}},
        {{{"Topic", "A2"}}, {"Technote", "Topic"}},
    };
    for (const auto& c : cases) {
        sql("DELETE FROM Written");
        table->Edit();
        for (const auto& [field, text] : c.typed)
            table->setText(field, text);
        table->Post();
        EXPECT_EQ(column("SELECT Field FROM Written ORDER BY Field"), c.written);
        for (const auto& [field, text] : c.typed)
            EXPECT_EQ(scalar(std::string("SELECT ") + field + " FROM Notebin WHERE Id = 1"), text);
    }
}

TEST_F(CursorRecordTest, LongerValuesWrittenByOthersAreShownWhole)
{
    const std::string longTopic(300, 'L');
    sql("UPDATE Notebin SET Topic = '" + longTopic + "' WHERE Id = 1");
    table->refresh();
    EXPECT_EQ(table->text("Topic"), longTopic);
    table->Edit();
    table->setText("TechnoteSource", "S");
    table->Post();
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), longTopic) << "only our own writes are cut";
}

TEST_F(CursorRecordTest, MemoKeepsItsLinesWhole)
{
    const std::string body = "line one\r\nline two\r\n\r\nline four\r\n";
    table->Edit();
    table->setText("Technote", body);
    table->Post();
    EXPECT_EQ(table->text("Technote"), body);
    EXPECT_EQ(scalar("SELECT Technote FROM Notebin WHERE Id = 1"), body);
}

TEST_F(CursorRecordTest, PostWithNothingChangedWritesTheRecordAgain)
{
    sql("CREATE TABLE Writes (n); CREATE TRIGGER counted AFTER UPDATE ON Notebin BEGIN INSERT INTO Writes "
        "VALUES (1); END;");
    table->Edit();
    table->Post();
    table->Edit();
    table->Post();
    EXPECT_EQ(scalar("SELECT count(*) FROM Writes"), "2");
    EXPECT_EQ(table->text("Topic"), "A");
}

TEST_F(CursorRecordTest, DeletingMovesToTheFollowingOrThePrecedingRecord)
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

TEST_F(CursorRecordTest, NextOnTheLastAndPriorOnTheFirstStay)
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

TEST_F(CursorRecordTest, MoveToGoesToARecordByItsKey)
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

TEST_F(CursorRecordTest, InsertStandsAheadOfTheCurrentRecordAndLandsInItsPlaceWhenPosted)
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

class RequiredFieldTest : public StoreTest {
protected:
    void SetUp() override
    {
        createTable("CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category VARCHAR(40), Topic VARCHAR(128) NOT "
                    "NULL, DelphiVersion VARCHAR(16) NOT NULL, TechnoteSource VARCHAR(64), Technote TEXT)");
        sql("INSERT INTO Notebin (Topic, DelphiVersion) VALUES ('A', '1.0')");
        table = openTable();
    }
    std::unique_ptr<Table> table;
};

struct FocusRecorder : CursorListener {
    std::vector<std::string> asked;
    bool focusControlOf(const Field& field) override
    {
        asked.push_back(field.name);
        return true;
    }
};

TEST_F(RequiredFieldTest, PostStopsAtTheFirstEmptyRequiredFieldAndFocusesItsControl)
{
    FocusRecorder focus;
    table->addListener(&focus);
    table->Insert();
    table->setText("Category", "GENERAL");
    expectFailure<DataSetError>([&] { table->Post(); }, "Field 'Topic' must have a value");
    EXPECT_EQ(focus.asked, std::vector<std::string>{"Topic"});
    EXPECT_EQ(table->state(), CursorState::Insert);
    EXPECT_EQ(table->text("Category"), "GENERAL") << "the edit buffer stays";

    table->setText("Topic", "T");
    expectFailure<DataSetError>([&] { table->Post(); }, "Field 'DelphiVersion' must have a value");
    table->setText("DelphiVersion", "2.0");
    table->Post();
    EXPECT_EQ(table->recordCount(), 2);
    table->removeListener(&focus);
}

TEST_F(RequiredFieldTest, AFailedSettlingStepLeavesTheCursorWhereItWas)
{
    table->Insert();
    table->setText("Category", "GENERAL");
    expectFailure<DataSetError>([&] { table->Next(); }, "Field 'Topic' must have a value");
    EXPECT_EQ(table->state(), CursorState::Insert);
    EXPECT_EQ(table->recordNumber(), -1);
    EXPECT_EQ(table->text("Category"), "GENERAL");
    EXPECT_EQ(table->recordCount(), 1);
}

TEST_F(CursorRecordTest, EngineRefusalKeepsTheEditBuffer)
{
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON Notebin WHEN NEW.Topic = 'BAD' BEGIN SELECT RAISE(ABORT, "
        "'topic refused'); END;");
    table->Edit();
    table->setText("Topic", "BAD");
    table->setText("Technote", "kept");
    expectFailure<EngineError>([&] { table->Post(); }, "topic refused\nFile: " + path);
    EXPECT_EQ(table->state(), CursorState::Edit);
    EXPECT_EQ(table->text("Technote"), "kept");
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "A");
    table->setText("Topic", "GOOD");
    table->Post();
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "GOOD");
}

TEST_F(RequiredFieldTest, DuplicateKeyFailsWithTheEngineText)
{
    sql("CREATE UNIQUE INDEX OneTopic ON Notebin (Topic)");
    table->Insert();
    table->setText("Topic", "A");
    table->setText("DelphiVersion", "1.0");
    expectFailure<EngineError>([&] { table->Post(); },
                               "UNIQUE constraint failed: Notebin.Topic\nFile: " + path);
    EXPECT_EQ(table->state(), CursorState::Insert);
}

// Writes past a file size limit fail as on a full disk; the limit is lifted again afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(CursorRecordTest, FullDiskDuringPostKeepsTheRecordInEditAndTheTableUnchanged)
{
    const auto wal = path + "-wal";
    const auto walSize = std::filesystem::exists(wal) ? std::filesystem::file_size(wal) : 0;
    const auto largest = std::max<std::uintmax_t>(std::filesystem::file_size(path), walSize);
    const std::string body(2 * 1024 * 1024, 'B');
    table->Edit();
    table->setText("Technote", body);
    {
        FileSizeLimit limit(largest + 4096);
        EXPECT_THROW(table->Post(), EngineError);
    }
    EXPECT_EQ(table->state(), CursorState::Edit);
    EXPECT_EQ(table->text("Technote"), body);
    EXPECT_EQ(scalar("SELECT Technote FROM Notebin WHERE Id = 1"), "Body of A");
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    table->Post();
    EXPECT_EQ(scalar("SELECT length(Technote) FROM Notebin WHERE Id = 1"), std::to_string(body.size()));
}

}  // namespace
}  // namespace zorvane::test
