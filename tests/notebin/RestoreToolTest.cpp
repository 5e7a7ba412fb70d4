#include "NotebinToolFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* tryAgain = ". Close every program that has the table open, Zorvane too, and try again\n";

// A table changed since its backup was made: restoring gives the backup back.
class RestoreTest : public NotebinToolTest {
protected:
    std::string backup = dir.file("Backup.DB");
    std::string backupContent;

    void SetUp() override
    {
        ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
        ASSERT_EQ(notebin({"backup", path, backup}).exitCode, 0);
        ASSERT_EQ(probe.execute("DELETE FROM Notebin WHERE Id % 3 = 0; "
                                "INSERT INTO Notebin (Topic) VALUES ('SAVED AFTER THE BACKUP')"),
                  "");
        backupContent = contentOf(backup);
    }

    std::string contentOf(const std::string& table) const
    {
        return TableProbe(table).scalar("SELECT count(*) || ':' || group_concat(row, ' ') FROM (SELECT Id || '|' || "
                                        "quote(Topic) || '|' || length(Technote) AS row FROM Notebin ORDER BY Id)");
    }

    // The folder's files but the backup's own: reading a WAL file through a
    // read-only connection, as notebin check does, leaves its side files.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (!entry.path().filename().string().starts_with("Backup.DB"))
                found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    ino_t inode() const
    {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    }

    // What a refused restore must leave as it was.
    struct State {
        std::string content;
        ino_t inode;
        std::vector<std::string> names;
        bool operator==(const State&) const = default;
        friend void PrintTo(const State& state, std::ostream* out)
        {
            *out << "inode " << state.inode << ", files " << ::testing::PrintToString(state.names) << ", "
                 << state.content.substr(0, state.content.find(':')) << " technotes";
        }
    };
    State state() const { return {tableContent(), inode(), names()}; }
};

TEST_F(RestoreTest, PutsTheBackupInPlaceWithoutTheOldTablesLeftoverLog)
{
    // A program saved and was killed before it checkpointed: its save is in
    // the old table's log, which SQLite would apply to whatever file it finds.
    {
        ChildProcess writer({TABLE_HOLDER_PATH, "sqlite", path,
                             "INSERT INTO Notebin (Topic) VALUES ('IN THE OLD TABLE''S LOG')"});
        ASSERT_EQ(writer.readLine(), "held");
        writer.kill();
        writer.wait();
    }
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    ASSERT_TRUE(fs::exists(path + "-shm"));
    const auto before = inode();

    const auto result = notebin({"restore", backup, path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, path + ": restored 48 technotes from " + backup + "\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(names(), std::vector<std::string>{"Notebin.DB"}) << "no side file, copy or log left";
    EXPECT_NE(inode(), before) << "a new file took the table's name";

    EXPECT_EQ(contentOf(path), backupContent);
    const auto check = notebin({"check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(RestoreTest, PutsTheBackupWhereTheTableIsMissing)
{
    fs::remove(path);
    const auto result = notebin({"restore", backup, path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(contentOf(path), backupContent);
    EXPECT_EQ(notebin({"check", path}).exitCode, 0);
}

// A real second process that has the table open, and what restore says of it.
struct Holder {
    const char* name;
    std::vector<std::string> argv;  // "%p" for the table, "%d" for its folder, "%t" for the first topic
    const char* ready;
    std::string refusal;  // "%p" for the table, "%h" for the holder as restore names it
    bool named;           // whether the lock tells the holder's process
};

void PrintTo(const Holder& holder, std::ostream* out) { *out << holder.name; }

std::string filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [mark, value] : values) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

class RestoreRefusalTest : public RestoreTest, public ::testing::WithParamInterface<Holder> {};

TEST_P(RestoreRefusalTest, RefusesWhileAProgramHasTheTableOpenLeavingItUntouched)
{
    const auto topic = scalar("SELECT Topic FROM Notebin ORDER BY Id LIMIT 1");
    std::vector<std::string> argv;
    for (const auto& argument : GetParam().argv)
        argv.push_back(filled(argument, {{"%p", path}, {"%d", dir.path().string() + "/"}, {"%t", topic}}));
    ChildProcess holder(argv);
    ASSERT_EQ(holder.readLine(), GetParam().ready);
    const auto name = fs::path(argv[0]).filename().string();
    const auto holderText =
        GetParam().named ? "process " + std::to_string(holder.pid()) + " (" + name + ")" : "another program";
    const auto before = state();

    const auto result = notebin({"restore", backup, path});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "notebin restore: " + filled(GetParam().refusal, {{"%p", path}, {"%h", holderText}}) +
                                 tryAgain);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(state(), before) << "the table, its file and its folder as they were";

    holder.kill();
    holder.wait();
    EXPECT_EQ(notebin({"restore", backup, path}).exitCode, 0) << "the holder was all that stood in the way";
    EXPECT_EQ(contentOf(path), backupContent);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, RestoreRefusalTest,
    ::testing::Values(
        Holder{"ZorvanesCursorEditing", {LOCK_HOLDER_PATH, "%d", "%t"}, "locked",
               "%p is open in %h, which holds SQLite's lock on %p-shm", true},
        Holder{"AnSqliteConnection", {TABLE_HOLDER_PATH, "sqlite", "%p"}, "held",
               "%p is open in %h, which holds SQLite's lock on %p-shm", true},
        Holder{"ARecordLockAlone", {TABLE_HOLDER_PATH, "record-lock", "%p", "1"}, "held",
               "a technote of %p is being edited in %h, which holds its record lock in %p.lck", false},
        // In a rollback journal mode a connection holds its lock only during a transaction.
        Holder{"ATransactionInARollbackJournal",
               {TABLE_HOLDER_PATH, "sqlite", "%p",
                "PRAGMA journal_mode = DELETE; BEGIN; SELECT count(*) FROM Notebin"},
               "held", "%p is being read or written by %h, which holds SQLite's lock on it", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A backup restore must not put in place, and what it says of it.
struct BadBackup {
    const char* name;
    std::function<void(const std::string& backup)> spoil;
    std::string message;  // "%b" for the backup, "%p" for the table
};

void PrintTo(const BadBackup& backup, std::ostream* out) { *out << backup.name; }

class BadBackupTest : public RestoreTest, public ::testing::WithParamInterface<BadBackup> {};

TEST_P(BadBackupTest, IsRefusedAndNothingChanges)
{
    GetParam().spoil(backup);
    const auto before = state();
    const auto result = notebin({"restore", backup, path});
    EXPECT_EQ(result.exitCode, 1);
    const auto expected = filled(GetParam().message, {{"%b", backup}, {"%p", path}});
    EXPECT_EQ(result.errors.rfind("notebin restore: " + expected, 0), 0u) << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(state(), before) << "the table, its file and its folder as they were";
}

void overwrite(const std::string& file, std::streamoff at, const std::string& bytes)
{
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(at);
    stream << bytes;
}

constexpr const char* notOk = "%b: NOT OK, as notebin check finds; %p was left as it is\n  ";

INSTANTIATE_TEST_SUITE_P(
    Backups, BadBackupTest,
    ::testing::Values(
        BadBackup{"ADamagedPage",
                  [](const std::string& backup) {
                      // Past the schema: the table opens, and the integrity check meets the damage.
                      const auto pageSize = std::stoll(TableProbe(backup).scalar("PRAGMA page_size"));
                      const auto pages = std::stoll(TableProbe(backup).scalar("PRAGMA page_count"));
                      ASSERT_GT(pages, 4);
                      overwrite(backup, pageSize * (pages - 2), std::string(static_cast<std::size_t>(pageSize), 'Z'));
                  },
                  std::string(notOk) + "fields: "},
        BadBackup{"CutShort",
                  [](const std::string& backup) { fs::resize_file(backup, fs::file_size(backup) / 2); },
                  std::string(notOk)},
        BadBackup{"NotSqlite",
                  [](const std::string& backup) {
                      std::ofstream(backup, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
                  },
                  std::string(notOk) + "The file is not an SQLite database"},
        BadBackup{"NoTechnoteTable",
                  [](const std::string& backup) {
                      fs::remove(backup);
                      ASSERT_EQ(TableProbe(backup).execute("CREATE TABLE Notes (Topic)"), "");
                  },
                  std::string(notOk) + "The file holds no table Notebin"},
        BadBackup{"Missing", [](const std::string& backup) { fs::remove(backup); },
                  "%b: no such file; %p was left as it is\n"},
        BadBackup{"TheTableItself",
                  [](const std::string& backup) {
                      fs::remove(backup);
                      fs::create_hard_link(fs::path(backup).parent_path() / "Notebin.DB", backup);
                  },
                  "%b is the table %p itself\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvane::test
