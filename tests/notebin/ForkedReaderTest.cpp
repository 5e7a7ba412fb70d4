#include "Eventually.h"
#include "ForkedReader.h"
#include "ToolErrorText.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace zorvane::notebin {
namespace {

std::string failure(ForkedReader& reader)
{
    return toolErrorText([&] { reader.finish(); });
}

TEST(ForkedReaderTest, HandsOverWhatTheChildWrites)
{
    ForkedReader reader("writer", [](int out) { ::write(out, "hello", 5); });
    char text[5];
    ASSERT_TRUE(reader.read(text, 5));
    EXPECT_EQ(std::string(text, 5), "hello");
    EXPECT_FALSE(reader.read(text, 1));
    EXPECT_EQ(failure(reader), noToolError);
}

TEST(ForkedReaderTest, AnExceptionInTheChildBecomesAToolErrorWithItsMessage)
{
    ForkedReader reader("writer", [](int) { throw ToolError("not a Paradox table"); });
    EXPECT_EQ(failure(reader), "not a Paradox table");
}

TEST(ForkedReaderTest, ACrashOfTheChildBecomesAToolErrorNamingIt)
{
    ForkedReader reader("pxlib", [](int out) {
        ::write(out, "partial", 7);
        std::abort();
    });
    char text[100];
    EXPECT_FALSE(reader.read(text, sizeof text));
    EXPECT_EQ(failure(reader), "pxlib crashed (Aborted)");
}

TEST(ForkedReaderTest, AChildSilentForTooLongIsStopped)
{
    ForkedReader reader("pxlib", [](int) { ::pause(); }, std::chrono::milliseconds(100));
    char text[1];
    EXPECT_EQ(toolErrorText([&] { reader.read(text, 1); }), "pxlib gave no answer for 100 ms and was stopped");
}

TEST(ForkedReaderTest, LeavingEarlyEndsAChildThatIsStillWriting)
{
    pid_t child = 0;
    {
        ForkedReader reader("writer", [](int out) {
            const pid_t self = ::getpid();
            ::write(out, &self, sizeof self);
            const std::string block(4096, 'x');
            while (::write(out, block.data(), block.size()) > 0) {
            }
        });
        ASSERT_TRUE(reader.read(reinterpret_cast<char*>(&child), sizeof child));
        EXPECT_EQ(::kill(child, 0), 0) << "still writing";
    }
    EXPECT_EQ(::kill(child, 0), -1) << "ended and reaped";
    EXPECT_EQ(errno, ESRCH);
}

// Orphans of the test's children come back to it, so that it can see them end and reap them.
class Subreaper {
public:
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

TEST(ForkedReaderTest, TheReaderDiesWithItsParentKilledOutright)
{
    const Subreaper subreaper;
    int pids[2];
    ASSERT_EQ(::pipe(pids), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        // A parent whose reader is stuck in an endless read of a damaged file, as notebin import may be.
        try {
            ForkedReader reader("pxlib", [](int out) {
                const pid_t self = ::getpid();
                ::write(out, &self, sizeof self);
                for (;;)
                    ::pause();
            });
            pid_t reading = 0;
            if (reader.read(reinterpret_cast<char*>(&reading), sizeof reading))
                ::write(pids[1], &reading, sizeof reading);
            // Still holding the reader when the kill comes: no destructor will end it.
            for (;;)
                ::pause();
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(pids[1]);
    pid_t reader = 0;
    ASSERT_EQ(::read(pids[0], &reader, sizeof reader), static_cast<ssize_t>(sizeof reader));
    ::close(pids[0]);
    ASSERT_EQ(::kill(parent, SIGKILL), 0);
    ASSERT_EQ(::waitpid(parent, nullptr, 0), parent);

    int status = 0;
    const bool ended = zorvane::test::eventually([&] { return ::waitpid(reader, &status, WNOHANG) == reader; });
    if (!ended) {
        ::kill(reader, SIGKILL);
        ::waitpid(reader, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the reader outlived its parent";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace zorvane::notebin
