#include "ForkedReader.h"
#include "ToolErrorText.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zorvane::notebin
