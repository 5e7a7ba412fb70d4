#include "Eventually.h"
#include "NotebinToolFixture.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

// More technotes than any test waits for: these runs are stopped.
const std::string endless = "100000000";

class GenerateTest : public NotebinToolTest {
protected:
    std::string schema(const std::string& table) const
    {
        return TableProbe(table).scalar("SELECT group_concat(type || ' ' || name || ' ' || coalesce(sql, ''), char(10)) "
                                        "FROM (SELECT * FROM sqlite_schema ORDER BY name)");
    }

    // The names in the test's folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string partialName() const
    {
        for (const auto& name : names()) {
            if (name.starts_with("Notebin.DB.notebin-partial-") && !name.ends_with("-journal"))
                return name;
        }
        return "";
    }
};

TEST_F(GenerateTest, MakesATableAsCreateDoesFilledWithSyntheticTechnotes)
{
    const auto result = notebin({"generate", path, "--count", "500", "--seed", "9"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find(path + ": created with 500 technotes (seed 9)"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors, "") << "no progress line off a terminal";
    EXPECT_EQ(names(), std::vector<std::string>{"Notebin.DB"}) << "no log or temporary beside it";
    const auto created = dir.file("created.DB");
    ASSERT_EQ(notebin({"create", created}).exitCode, 0);
    EXPECT_EQ(schema(path), schema(created));
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(scalar("SELECT count(*) || ' ' || count(DISTINCT Category) || ' ' || count(DISTINCT DelphiVersion) "
                     "FROM Notebin"),
              "500 38 4");
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic <> upper(Topic) OR length(Topic) > 128 OR "
                     "length(Technote) NOT BETWEEN 200 AND 8192"),
              "0");
    const auto check = notebin({"check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(GenerateTest, TheSameSeedMakesTheSameTable)
{
    const auto content = [&](const std::string& seed) {
        std::filesystem::remove(path);
        EXPECT_EQ(notebin({"generate", path, "--count", "50", "--seed", seed}).exitCode, 0);
        return tableContent();
    };
    const auto first = content("3");
    EXPECT_EQ(content("3"), first);
    EXPECT_NE(content("4"), first);
}

TEST_F(GenerateTest, NeverOverwritesAFileAndSaysSoAsGenerate)
{
    writeFile("Notebin.DB", "precious");
    const auto result = notebin({"generate", path, "--count", "5"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "notebin generate: " + path + ": file exists; notebin generate never overwrites a file\n");
    EXPECT_EQ(names(), std::vector<std::string>{"Notebin.DB"});
}

TEST_F(GenerateTest, KilledItLeavesNothingUnderTheTableNameAndATemporaryThatIsRecognised)
{
    {
        ChildProcess run({NOTEBIN_PATH, "generate", path, "--count", endless});
        ASSERT_TRUE(eventually([&] { return !partialName().empty(); }));
        run.kill();
        EXPECT_EQ(run.wait(), 128 + SIGKILL);
    }
    EXPECT_FALSE(fs::exists(path));
    const auto partial = dir.file(partialName());
    ASSERT_NE(partial, dir.file(""));

    const auto check = notebin({"check", partial});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.output.rfind(partial + ": NOT OK\n  left unfinished by a notebin run making " + path +
                                     " that was killed; not a table to use, it can be deleted",
                                 0),
              0u)
        << check.output;

    auto again = notebin({"generate", path, "--count", "5"});
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_EQ(again.errors.rfind("notebin generate: " + partial + ": left unfinished", 0), 0u) << again.errors;
    EXPECT_EQ(notebin({"check", path}).exitCode, 0);
    again = notebin({"create", path});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.errors.find(partial + ": left unfinished"), std::string::npos) << again.errors;
    EXPECT_NE(again.errors.find("file exists; notebin create never overwrites a file"), std::string::npos);
}

// notebin with its standard error on a terminal of its own, as a user runs it.
class OnTerminal {
public:
    explicit OnTerminal(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), NOTEBIN_PATH);
        pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~OnTerminal()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(terminal_);
    }
    bool started() const { return pid_ > 0; }

    // Reads what it shows until `text` appears; false when it ends first.
    bool waitFor(const std::string& text)
    {
        return eventually([&] {
            pollfd ready{terminal_, POLLIN, 0};
            char buffer[4096];
            ssize_t count;
            while (::poll(&ready, 1, 0) > 0 && (count = ::read(terminal_, buffer, sizeof buffer)) > 0)
                shown_.append(buffer, static_cast<std::size_t>(count));
            return shown_.find(text) != std::string::npos;
        });
    }
    void signal(int number) { ::kill(pid_, number); }
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    const std::string& shown() const { return shown_; }

private:
    pid_t pid_ = -1;
    int terminal_ = -1;
    std::string shown_;
};

TEST_F(GenerateTest, OnATerminalItShowsHowFarItHasGotAndCtrlCLeavesNoFile)
{
    OnTerminal run({"generate", path, "--count", endless});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor(" of " + endless + " technotes (0%)")) << run.shown();
    EXPECT_EQ(run.shown().rfind("\r\x1b[Knotebin generate: ", 0), 0u) << run.shown();
    ASSERT_FALSE(partialName().empty());
    run.signal(SIGINT);
    EXPECT_EQ(run.wait(), 128 + SIGINT);
    EXPECT_EQ(names(), std::vector<std::string>{}) << "neither the table nor its temporary";
}

}  // namespace
}  // namespace zorvane::test
