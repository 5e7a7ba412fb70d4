#include "EngineError.h"
#include "StoreTest.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace zorvane::test {
namespace {

// What only a table file shows: other tools' storage classes and values
// past a field's width, which a server's typed columns refuse; a full disk.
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
