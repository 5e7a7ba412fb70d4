// notebin create, generate, backup and restore onto a really full filesystem: a small
// tmpfs mounted in a mount namespace of this process's own, which the notebin
// it starts shares.
#include "NotebinToolFixture.h"
#include "PrivateMounts.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    const char* diskSize;
    std::vector<std::string> arguments;  // TABLE stands for the table on the disk, SOURCE for a table elsewhere
};

const Case cases[] = {
    {"generate", "1m", {"generate", "TABLE", "--count", "5000"}},
    {"create with the samples", "64k", {"create", "TABLE", "--samples"}},
    {"backup", "1m", {"backup", "SOURCE", "TABLE"}},
};

class TableFullDiskTest : public NotebinToolTest {
protected:
    TempDir disk;

    std::vector<std::string> onDisk() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(disk.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(TableFullDiskTest, ATableThatDoesNotFitLeavesNothingOnTheDisk)
{
    ASSERT_EQ(notebin({"generate", path, "--count", "3000"}).exitCode, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mountTmpfs(disk.path(), c.diskSize)) << std::strerror(errno);
        auto arguments = c.arguments;
        for (auto& argument : arguments)
            argument = argument == "TABLE" ? disk.file("Notebin.DB") : argument == "SOURCE" ? path : argument;

        const auto result = notebin(arguments);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.errors.find("disk is full"), std::string::npos) << result.errors;
        EXPECT_EQ(onDisk(), std::vector<std::string>{}) << "neither the table nor its temporary";
        ::umount2(disk.path().c_str(), MNT_DETACH);
    }
}

TEST_F(TableFullDiskTest, ARestoreThatDoesNotFitLeavesTheTableAsItWas)
{
    ASSERT_EQ(notebin({"generate", path, "--count", "3000"}).exitCode, 0);
    ASSERT_TRUE(mountTmpfs(disk.path(), "1m")) << std::strerror(errno);
    const auto table = disk.file("Notebin.DB");
    ASSERT_EQ(notebin({"create", table, "--samples"}).exitCode, 0);
    const TableProbe tableProbe(table);
    const auto content = [&] {
        return tableProbe.scalar("SELECT count(*) || ':' || sum(length(Technote)) FROM Notebin");
    };
    const auto before = content();
    struct stat status {};
    ASSERT_EQ(::stat(table.c_str(), &status), 0);
    const auto names = onDisk();

    const auto result = notebin({"restore", path, table});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_EQ(result.errors, "notebin restore: the copy of " + path + " beside " + table +
                                 ": database or disk is full\n");
    EXPECT_EQ(onDisk(), names) << "no copy left beside the table";
    struct stat after {};
    ASSERT_EQ(::stat(table.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, status.st_ino) << "the table's own file";
    EXPECT_EQ(content(), before);
    ::umount2(disk.path().c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace zorvane::test
