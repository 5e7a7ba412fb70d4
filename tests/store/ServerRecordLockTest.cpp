/*
 * Checks that a record lock on the server keeps out other connections, ends with a release, with
 * the taking of another record or with its owner, and does not outlive a killed process. The
 * fixture opens two connections, which play the two users; the last test puts the holder in a
 * process of its own.
 */
#include "ChildProcess.h"
#include "PostgresServer.h"
#include "ServerRecordLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace zorvane::test {
namespace {

ServerAddress serverAddress() { return ServerAddress::parse(testServer().connectionString(), "test"); }

class ServerRecordLockTest : public ::testing::Test {
protected:
    ServerConnection first{serverAddress()};
    ServerConnection second{serverAddress()};
};

TEST_F(ServerRecordLockTest, OneHolderPerRecordUntilReleased)
{
    const std::int64_t ids[] = {7, std::numeric_limits<std::int32_t>::max(),
                                std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1, -5};
    for (const auto id : ids) {
        SCOPED_TRACE(id);
        // Both locks are made anew for each id: 2147483648 is taken as the neighbour in the second
        // round and must be free again in the third.
        ServerRecordLock mine(first);
        ServerRecordLock theirs(second);
        ASSERT_TRUE(mine.acquire(id));
        EXPECT_TRUE(mine.acquire(id)) << "taken again by its holder";
        EXPECT_FALSE(theirs.acquire(id));
        EXPECT_TRUE(theirs.acquire(id + 1)) << "another record is free";
        mine.release();
        EXPECT_TRUE(theirs.acquire(id)) << "one release frees it, however often its holder took it";
    }
}

TEST_F(ServerRecordLockTest, TakingAnotherRecordLetsGoOfTheFirstAndSoDoesTheEnd)
{
    {
        ServerRecordLock mine(first);
        ASSERT_TRUE(mine.acquire(1));
        ASSERT_TRUE(mine.acquire(2));
        ServerRecordLock theirs(second);
        EXPECT_TRUE(theirs.acquire(1));
        theirs.release();
        EXPECT_FALSE(theirs.acquire(2));
    }
    ServerRecordLock theirs(second);
    EXPECT_TRUE(theirs.acquire(2)) << "the lock ended with its holder";
}

TEST(ServerRecordLockKill, AKilledHoldersLockIsFreedByTheServer)
{
    ChildProcess holder({SERVER_LOCK_HOLDER_PATH, testServer().connectionString(), "42"});
    // Waits until the other process holds the lock; without this the refusal below could be asked
    // for too early.
    ASSERT_EQ(holder.readLine(), "locked");
    ServerConnection connection(serverAddress());
    ServerRecordLock lock(connection);
    EXPECT_FALSE(lock.acquire(42));
    holder.kill();
    holder.wait();
    // The server sees the connection close when the process dies; how soon is its own affair.
    bool freed = false;
    // At most 200 tries 50 ms apart, so about ten seconds before the test gives up.
    for (int tries = 0; tries < 200 && !freed; ++tries) {
        freed = lock.acquire(42);
        if (!freed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(freed) << "the record stayed locked after its holder was killed";
}

}  // namespace
}  // namespace zorvane::test
