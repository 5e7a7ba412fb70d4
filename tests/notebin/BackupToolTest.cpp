/*
 * Runs notebin backup on table files and reads the results back through SQLite. A forked Writer
 * keeps adding numbered technotes during the first backup; since a number is saved only after the
 * one before it, a copy of one moment must hold 1 to k without a gap. BackupTest counts those rows
 * apart from the rest, which must be equal in table and copy. The Writer has to have saved rows
 * before the backup starts and still be running after it, or the test would show nothing about
 * concurrent saves. The other tests cover refusals, which must leave the folder as it was.
 */
#include "Eventually.h"
#include "NotebinToolFixture.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace zorvane::test {
namespace {

// Another program saving technotes "WRITER 1", "WRITER 2", ... each in a
// transaction of its own, as fast as it can, until it is killed. It never
// checkpoints, so that what it saved stays in the table's log.
class Writer {
public:
    explicit Writer(const std::string& table)
    {
        // The child leaves through _exit, so it runs no destructors or exit handlers of the test
        // process it was copied from. It gets there only when a save fails; otherwise the
        // destructor kills it.
        pid_ = ::fork();
        if (pid_ == 0)
            ::_exit(write(table));
    }
    ~Writer()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    // A copy would kill and wait for the same process a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Whether it still runs: a failed save ends it.
    bool running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    static int write(const std::string& table)
    {
        // Opened in the child, after the fork: an SQLite connection must not be carried across
        // one.
        sqlite3* database = nullptr;
        // Without SQLITE_OPEN_CREATE a missing table file is an error rather than a new empty
        // database. The busy timeout lets a save wait up to 10 seconds for a lock instead of
        // ending the writer.
        if (sqlite3_open_v2(table.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(database, "PRAGMA busy_timeout = 10000; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return 1;
        // The number goes up only after its insert has succeeded, so the saved topics have no gap
        // at any moment.
        for (long number = 1;; ++number) {
            const auto insert = "INSERT INTO Notebin (Topic, Technote) VALUES ('WRITER " + std::to_string(number) +
                                "', 'saved while the backup ran')";
            if (sqlite3_exec(database, insert.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return 1;
            ::usleep(pause);
        }
    }

    // In microseconds: 2 ms between saves, so at most about 500 a second.
    static constexpr useconds_t pause = 2000;

    pid_t pid_ = -1;
    int status_ = 0;
};

class BackupTest : public NotebinToolTest {
protected:
    // Declared before copyProbe, which is initialised from it.
    std::string copy = dir.file("Copy.DB");
    TableProbe copyProbe{copy};

    long written(const TableProbe& table) const
    {
        return std::stol(table.scalar("SELECT count(*) FROM Notebin WHERE Topic LIKE 'WRITER %'"));
    }

    // What of a table does not come from the writer, and how SQLite keeps it.
    static std::string keptApart(const TableProbe& table)
    {
        // Joined into one text, so that a single comparison covers schema, page size, journal mode
        // and rows. quote() keeps NULL apart from an empty text, and coalesce keeps schema entries
        // without SQL, which would otherwise turn NULL and be skipped by group_concat.
        return table.scalar("SELECT (SELECT group_concat(type || ' ' || name || ' ' || coalesce(sql, ''), char(10)) "
                            "FROM (SELECT * FROM sqlite_schema ORDER BY name)) || char(10) || "
                            "(SELECT page_size FROM pragma_page_size) || char(10) || "
                            "(SELECT journal_mode FROM pragma_journal_mode) || char(10) || "
                            "(SELECT group_concat(Id || quote(Topic) || quote(Technote), char(10)) FROM "
                            "(SELECT * FROM Notebin WHERE Topic NOT LIKE 'WRITER %' ORDER BY Id))");
    }
};

TEST_F(BackupTest, CopiesAConsistentMomentOfATableAnotherProgramKeepsSavingIn)
{
    ASSERT_EQ(notebin({"generate", path, "--count", "3000"}).exitCode, 0);
    Writer writer(path);
    ASSERT_TRUE(eventually([&] { return written(probe) >= 20; }));

    const auto result = notebin({"backup", path, copy});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors, "") << "no progress line off a terminal";
    ASSERT_TRUE(writer.running()) << "the writer saved throughout";

    const auto copied = written(copyProbe);
    EXPECT_GE(copied, 20) << "saves still in the table's log are in the copy";
    const auto k = std::to_string(copied);
    // The number starts at character 8, after "WRITER ". With 25 saves copied the query must give
    // "25 1..25"; a lost save in the middle would lower the first number but not the last.
    EXPECT_EQ(copyProbe.scalar("SELECT count(DISTINCT Topic) || ' ' || min(Number) || '..' || max(Number) FROM "
                               "(SELECT Topic, CAST(substr(Topic, 8) AS INTEGER) AS Number FROM Notebin "
                               "WHERE Topic LIKE 'WRITER %')"),
              k + " 1.." + k)
        << "the writer's saves 1 to k, no gap, nothing in part";
    // Counted in the copy, because the table itself has moved on since the backup.
    EXPECT_EQ(result.output, path + ": backed up " + std::to_string(3000 + copied) + " technotes to " + copy + "\n");
    EXPECT_EQ(keptApart(copyProbe), keptApart(probe));
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal")) << "the copy is whole in its file";
    const auto check = notebin({"check", copy});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("technotes: " + std::to_string(3000 + copied)), std::string::npos) << check.output;
}

TEST_F(BackupTest, NeverOverwritesAFile)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    ASSERT_EQ(notebin({"backup", path, copy}).exitCode, 0);
    const auto content = TableProbe(copy).scalar("SELECT count(*) FROM Notebin");
    // Emptying the source makes it differ from the copy, so a second backup that did overwrite
    // would show in the count.
    ASSERT_EQ(probe.execute("DELETE FROM Notebin"), "");
    struct stat before {};
    ASSERT_EQ(::stat(copy.c_str(), &before), 0);

    const auto result = notebin({"backup", path, copy});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "notebin backup: " + copy + ": file exists; notebin backup never overwrites a file\n");
    struct stat after {};
    ASSERT_EQ(::stat(copy.c_str(), &after), 0);
    // A new file renamed over the copy would change the inode; writing into the old one would
    // change its size or times.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(TableProbe(copy).scalar("SELECT count(*) FROM Notebin"), content);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".notebin-partial-"), std::string::npos) << entry.path();
}

TEST_F(BackupTest, RefusesWhatIsNoTechnoteTableWritingNothing)
{
    // A valid SQLite database, so the refusal comes from the missing table and not from an
    // unreadable file.
    ASSERT_EQ(probe.execute("CREATE TABLE Notes (x)"), "");
    const auto result = notebin({"backup", path, copy});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("The file holds no table Notebin"), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
}  // namespace zorvane::test
