#include "DataSetError.h"
#include "EngineError.h"
#include "StoreTest.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace zorvane::test {
namespace {

// What only a table file shows: other tools' storage classes, triggers, a full disk.
using FileRecordTest = ThreeTechnotesTest;

// Another tool may store what this program never writes: bytes that are not
// UTF-8, an empty text apart from NULL, numbers, blobs, values past the width.
// Their text written back as shown leaves them exactly as they were.
TEST_F(FileRecordTest, WritingBackTheShownTextKeepsTheStoredValueByteForByte)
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

TEST_F(FileRecordTest, ChangedTextReplacesAValueThatWasNotUtf8)
{
    sql("UPDATE Notebin SET Category = CAST(x'434154FF' AS TEXT) WHERE Id = 1");
    table->Edit();
    table->setText("Category", "CATS");
    table->Post();
    EXPECT_EQ(scalar("SELECT hex(Category) FROM Notebin WHERE Id = 1"), "43415453");
}

TEST_F(FileRecordTest, PostWritesTheFieldsThatChangedOrTheWholeRecordWhenNoneDid)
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

TEST_F(FileRecordTest, LongerValuesWrittenByOthersAreShownWhole)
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

TEST_F(FileRecordTest, PostWithNothingChangedWritesTheRecordAgain)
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

TEST_F(FileRecordTest, EngineRefusalKeepsTheEditBuffer)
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

TEST_F(FileRecordTest, FullDiskDuringPostKeepsTheRecordInEditAndTheTableUnchanged)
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
