// notebin export onto a really full filesystem: a small tmpfs mounted in a
// mount namespace of this process's own, which the notebin it starts shares.
#include "NotebinToolFixture.h"
#include "PrivateMounts.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

// Room for the small technotes, not for the 3 MB body.
constexpr const char* diskSize = "1m";

class ExportFullDiskTest : public NotebinToolTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountTmpfs(disk.path(), diskSize)) << std::strerror(errno);
        mounted_ = true;
        ASSERT_EQ(notebin({"create", path}).exitCode, 0);
        ASSERT_EQ(probe.execute("INSERT INTO Notebin (Id, Topic, Technote) VALUES (1, 'FIRST', 'small'), "
                                "(3, 'LAST', 'small')"),
                  "");
    }
    void TearDown() override
    {
        if (mounted_)
            ::umount2(disk.path().c_str(), MNT_DETACH);
    }

    void addLargeBody() const
    {
        ASSERT_EQ(probe.execute("INSERT INTO Notebin (Id, Topic, Technote) VALUES "
                                "(2, 'LARGE', replace(hex(zeroblob(1500000)), '00', 'ab'))"),
                  "");
    }

    // Every file and folder on the disk; a file with its size and a hash of its content.
    std::vector<std::string> diskContent() const
    {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(disk.path())) {
            const auto name = fs::relative(entry.path(), disk.path()).string();
            const auto content = entry.is_directory() ? std::string() : contentOf(entry.path().string());
            entries.push_back(entry.is_directory() ? name + "/"
                                                   : name + ": " + std::to_string(content.size()) + " bytes, hash " +
                                                         std::to_string(std::hash<std::string>{}(content)));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    std::uint64_t freeBlocks() const
    {
        struct statvfs status {};
        EXPECT_EQ(::statvfs(disk.path().c_str(), &status), 0);
        return status.f_bfree;
    }

    void save(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories(fs::path(disk.file(name)).parent_path());
        std::ofstream(disk.file(name), std::ios::binary) << bytes;
    }

    // The target and the folders made for it.
    void removeTarget(const std::string& target) const { fs::remove_all(disk.path() / *fs::path(target).begin()); }

    TempDir disk;

private:
    bool mounted_ = false;
};

struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* target;                                        // in the disk
    std::vector<std::pair<const char*, const char*>> existing;  // files already on the disk
    std::vector<std::string> written;                          // the target's names once it fits
};

const std::vector<std::string> textFiles{"000001 FIRST.tnt", "000003 LAST.tnt"};

const Case cases[] = {
    {"JSON Lines into a new folder", {}, "new/out", {}, {"technotes.jsonl"}},
    {"JSON Lines into a folder with a file of its own", {}, "out", {{"out/mine.txt", "mine"}},
     {"mine.txt", "technotes.jsonl"}},
    {"JSON Lines replacing a file", {"--force"}, "out", {{"out/technotes.jsonl", "old export"}}, {"technotes.jsonl"}},
    {"text files into a new folder", {"--format", "text"}, "new/out", {}, textFiles},
    {"text files into a folder with a file of its own", {"--format", "text"}, "out", {{"out/mine.txt", "mine"}},
     {"000001 FIRST.tnt", "000003 LAST.tnt", "mine.txt"}},
    {"text files replacing one", {"--format", "text", "--force"}, "out", {{"out/000001 FIRST.tnt", "old export"}},
     textFiles},
};

bool writesText(const Case& c) { return std::find(c.options.begin(), c.options.end(), "text") != c.options.end(); }

std::vector<std::string> exportArguments(const std::string& table, const std::string& target,
                                         const std::vector<std::string>& options)
{
    std::vector<std::string> arguments{"export", table, target};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

TEST_F(ExportFullDiskTest, AnExportThatDoesNotFitLeavesTheDiskAsItWas)
{
    addLargeBody();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : c.existing)
            save(name, bytes);
        const auto before = diskContent();
        const auto blocks = freeBlocks();

        const auto result = notebin(exportArguments(path, disk.file(c.target), c.options));
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find("No space left on device"), std::string::npos) << result.errors;
        EXPECT_EQ(diskContent(), before);
        EXPECT_EQ(freeBlocks(), blocks);
        removeTarget(c.target);
    }
}

// The same exports on the same disk, without the large body.
TEST_F(ExportFullDiskTest, AnExportThatFitsIsWritten)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : c.existing)
            save(name, bytes);
        const auto result = notebin(exportArguments(path, disk.file(c.target), c.options));
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(namesIn(disk.file(c.target)), c.written);
        const auto first = disk.file(c.target) + (writesText(c) ? "/000001 FIRST.tnt" : "/technotes.jsonl");
        EXPECT_TRUE(contentOf(first).starts_with(writesText(c) ? "Zorvane" : "{\"format\"")) << first;
        removeTarget(c.target);
    }
}

}  // namespace
}  // namespace zorvane::test
