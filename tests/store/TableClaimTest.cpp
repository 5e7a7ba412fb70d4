#include "ChildProcess.h"
#include "ClaimRecord.h"
#include "EngineError.h"
#include "NetworkFilesystems.h"
#include "StoreTest.h"
#include "TableClaim.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zorvane::test {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t fuse = 0x65735546;
constexpr std::int64_t ext4 = 0xEF53;

TEST(NetworkFilesystemsTest, TellsFilesystemsOtherComputersReachFromLocalOnes)
{
    const std::pair<std::int64_t, const char*> types[] = {
        {0x6969, "NFS"},        {0x517B, "SMB"},       {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB2"},
        {fuse, "FUSE"},         {0x01021997, "9p"},    {0x5346414F, "AFS"},  {0x6B414653, "kAFS"},
        {0x00C36400, "Ceph"},   {ext4, nullptr},       {0x01021994, nullptr} /* tmpfs */,
        {0x58465342, nullptr} /* XFS */,               {0x9123683E, nullptr} /* Btrfs */,
        {0x794C7630, nullptr} /* overlay */,           {0, nullptr},
    };
    for (const auto& [type, name] : types) {
        SCOPED_TRACE(type);
        const auto found = networkFilesystemName(type);
        EXPECT_EQ(found.has_value(), name != nullptr);
        if (found && name) {
            EXPECT_EQ(*found, name);
        }
    }
}

TEST(ClaimRecordTest, ReadsBackWhatItWroteAndNothingCutShort)
{
    const ClaimRecord record{"desk-7", "alice", "machine/boot/42", "0123abcd", 1797000000, 1797000060};
    EXPECT_EQ(ClaimRecord::parse(record.text()), record);
    const auto text = record.text();
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_FALSE(ClaimRecord::parse(text.substr(0, length))) << length;
    EXPECT_FALSE(ClaimRecord::parse("something else\n"));
    auto lineBreak = record;
    lineBreak.computer = "desk\n7";
    EXPECT_EQ(ClaimRecord::parse(lineBreak.text())->computer, "desk");
}

// The table as two computers see it through one shared folder: each cursor
// is given the filesystem type and the computer it stands for.
class TableClaimTest : public StoreTest {
protected:
    void SetUp() override
    {
        createTable();
        addTechnotes({"A", "B", "C"});
    }

    static ComputerIdentity computer(const std::string& name) { return {name, "user-of-" + name, "system-" + name}; }
    static TableSharing sharing(const std::string& name, std::int64_t type = fuse,
                                ClaimTiming timing = {std::chrono::seconds(10), std::chrono::seconds(60)})
    {
        TableSharing sharing;
        sharing.filesystemType = [type](const std::string&) { return std::optional(type); };
        sharing.computer = computer(name);
        sharing.timing = timing;
        return sharing;
    }
    std::unique_ptr<Table> openOn(const TableSharing& sharing) const
    {
        auto table = std::make_unique<Table>();
        table->setDatabaseName(dir.path().string() + "/");
        table->setSharing(sharing);
        table->Open();
        return table;
    }
    std::string claimFile() const { return TableClaim::claimFilePath(path); }
    std::optional<ClaimRecord> claim() const
    {
        std::ifstream file(claimFile());
        if (!file)
            return std::nullopt;
        return ClaimRecord::parse(std::string(std::istreambuf_iterator<char>(file), {}));
    }
    void writeClaim(const ClaimRecord& record) const { std::ofstream(claimFile()) << record.text(); }
    static std::string localTime(std::int64_t seconds)
    {
        const auto time = static_cast<std::time_t>(seconds);
        std::tm parts{};
        ::localtime_r(&time, &parts);
        char text[32] = {};
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        return text;
    }
    std::string inUseMessage(const std::string& name, std::int64_t since) const
    {
        return "The technote table is in use by user-of-" + name + " on computer " + name + " since " +
               localTime(since) + "\nFile: " + path +
               "\nIn a shared folder a table is open on one computer at a time: it is free again once Zorvane "
               "closes there, or a minute after that computer stops.";
    }
    static std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }
};

// What a second computer meets, for each kind of filesystem: refused where
// other computers reach the folder, sharing as usual on a local disk.
TEST_F(TableClaimTest, ASecondComputerIsRefusedOnlyWhereTheFolderIsShared)
{
    const std::pair<std::int64_t, bool> types[] = {{fuse, true}, {0x6969, true}, {0xFF534D42, true},
                                                   {0x01021997, true}, {ext4, false}, {0x01021994, false}};
    for (const auto& [type, shared] : types) {
        SCOPED_TRACE(type);
        auto first = openOn(sharing("desk-1", type));
        EXPECT_EQ(std::filesystem::exists(claimFile()), shared);
        auto second = std::make_unique<Table>();
        second->setDatabaseName(dir.path().string() + "/");
        second->setSharing(sharing("desk-2", type));
        if (shared) {
            try {
                second->Open();
                ADD_FAILURE() << "a second computer opened a table in a shared folder";
            } catch (const EngineError& e) {
                ASSERT_TRUE(claim());
                EXPECT_EQ(e.what(), inUseMessage("desk-1", claim()->since));
            }
            EXPECT_EQ(second->state(), CursorState::Closed);
        } else {
            second->Open();
            second->Edit();
            second->setText("Topic", "A2");
            second->Post();
        }
        first.reset();
        EXPECT_FALSE(std::filesystem::exists(claimFile())) << "the claim is given up when the table closes";
        sql("UPDATE Notebin SET Topic = 'A' WHERE Topic = 'A2'");
    }
}

TEST_F(TableClaimTest, ProgramsOfOneComputerShareItsClaimAndTheLastGivesItUp)
{
    auto first = openOn(sharing("desk-1"));
    auto second = openOn(sharing("desk-1"));
    const auto claimed = claim();
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->computer, "desk-1");
    EXPECT_EQ(claimed->user, "user-of-desk-1");
    EXPECT_LE(now() - claimed->since, 5);

    first->Edit();
    first->setText("Topic", "MINE");
    first->Post();
    second->refresh();
    EXPECT_EQ(second->text("Topic"), "MINE");

    first.reset();
    EXPECT_EQ(claim(), claimed) << "the other program of this computer still holds it";
    second.reset();
    EXPECT_FALSE(std::filesystem::exists(claimFile()));
}

// A claim left by a computer that stopped renewing it is taken over once
// stale, and not before.
TEST_F(TableClaimTest, AStaleClaimIsTakenOverAndALiveOneIsNot)
{
    const ClaimRecord left{"desk-9", "user-of-desk-9", "system-desk-9/1", "feedface", now() - 3600, now() - 61};
    writeClaim(left);
    auto table = openOn(sharing("desk-1"));
    EXPECT_EQ(claim()->computer, "desk-1");
    EXPECT_NE(claim()->token, left.token);
    table.reset();

    auto live = left;
    live.renewed = now() - 30;
    writeClaim(live);
    expectFailure<EngineError>([&] { openOn(sharing("desk-1")); }, inUseMessage("desk-9", live.since));
    EXPECT_EQ(claim(), live) << "a live claim is left as it is";

    // A claim being written, not yet whole, is not taken over while its file is new.
    std::ofstream(claimFile()) << "Zorvane table claim\ncomputer: desk-9\n";
    try {
        openOn(sharing("desk-1"));
        ADD_FAILURE() << "opened beside a claim being written";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.lines().front(), "The technote table is in use on another computer");
    }
}

// The holder renews its claim at every tick that is due, so a live holder is
// never taken for a stopped one; once it stops, the table is free after the
// stated time.
TEST_F(TableClaimTest, ARenewedClaimStaysAndOneNoLongerRenewedGoesStale)
{
    const ClaimTiming quick{1s, 2s};
    auto holder = openOn(sharing("desk-1", fuse, quick));
    const auto until = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < until) {
        holder->refresh();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_THROW(openOn(sharing("desk-2", fuse, quick)), EngineError);
    holder->Edit();
    holder->setText("Topic", "LOST");

    // desk-1 stops ticking (suspended, say): desk-2 takes over.
    std::this_thread::sleep_for(3500ms);
    auto taker = openOn(sharing("desk-2", fuse, quick));
    EXPECT_EQ(claim()->computer, "desk-2");

    // desk-1 wakes up: it no longer reads or writes the table, and says who holds it.
    expectFailure<EngineError>([&] { holder->Post(); }, inUseMessage("desk-2", claim()->since));
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'LOST'"), "0");
    expectFailure<EngineError>([&] { holder->refresh(); }, inUseMessage("desk-2", claim()->since));
    EXPECT_EQ(holder->state(), CursorState::Edit) << "the typed text stays";

    // Once desk-2 has closed, desk-1 claims the table anew and goes on.
    taker.reset();
    holder->refresh();
    holder->Post();
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'LOST'"), "1");
    EXPECT_EQ(claim()->computer, "desk-1");
}

// The holder is a real process of another computer, killed with SIGKILL:
// its claim stays until stale, and is then taken over.
TEST_F(TableClaimTest, AKilledHoldersClaimIsTakenOverOnceStale)
{
    ChildProcess holder({CLAIM_HOLDER_PATH, dir.path().string() + "/", "desk-9", "1", "3"});
    ASSERT_EQ(holder.readLine(), "holding");
    const ClaimTiming quick{1s, 3s};
    const auto since = claim()->since;
    expectFailure<EngineError>([&] { openOn(sharing("desk-1", fuse, quick)); }, inUseMessage("desk-9", since));

    holder.kill();
    holder.wait();
    const auto killed = std::chrono::steady_clock::now();
    std::unique_ptr<Table> table;
    while (!table && std::chrono::steady_clock::now() - killed < 15s) {
        try {
            table = openOn(sharing("desk-1", fuse, quick));
        } catch (const EngineError& e) {
            EXPECT_EQ(e.what(), inUseMessage("desk-9", since));
            std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_TRUE(table) << "the killed holder's claim was never taken over";
    EXPECT_GE(std::chrono::steady_clock::now() - killed, 2s) << "taken over before it was stale";
    table->Edit();  // the killed holder left no record lock either
    table->setText("Topic", "AFTER");
    table->Post();
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'AFTER'"), "1");
}

}  // namespace
}  // namespace zorvane::test
