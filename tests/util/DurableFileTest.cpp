#include "DurableFile.h"

#include "FileContents.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace zorvane {
namespace {

namespace fs = std::filesystem;

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(DurableFileTest, RenamesOnlyWhereNothingHasTheName)
{
    const test::TempDir dir;
    writeText(dir.file("new"), "new");
    writeText(dir.file("old"), "old");
    fs::create_directory(dir.file("folder"));

    EXPECT_FALSE(renameWithoutReplacing(dir.file("new"), dir.file("old")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(test::contentOf(dir.file("old")), "old");
    EXPECT_EQ(test::contentOf(dir.file("new")), "new");

    EXPECT_FALSE(renameWithoutReplacing(dir.file("new"), dir.file("folder")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));

    ASSERT_TRUE(renameWithoutReplacing(dir.file("new"), dir.file("free")));
    EXPECT_EQ(test::contentOf(dir.file("free")), "new");
    EXPECT_FALSE(fs::exists(dir.file("new")));

    ASSERT_TRUE(renameWithoutReplacing(dir.file("folder"), dir.file("moved")));
    EXPECT_TRUE(fs::is_directory(dir.file("moved")));

    EXPECT_FALSE(renameWithoutReplacing(dir.file("missing"), dir.file("other")));
    EXPECT_EQ(errno, ENOENT);
}

TEST(DurableFileTest, WritesEveryByteAtItsOffsetAndClosesOnce)
{
    const test::TempDir dir;
    writeText(dir.file("file"), "0123456789");
    int descriptor = ::open(dir.file("file").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(writeAll(descriptor, "abc", 4));
    ASSERT_TRUE(writeAll(descriptor, "XY", 12));
    EXPECT_TRUE(synced(descriptor));
    EXPECT_TRUE(closeChecked(descriptor));
    EXPECT_EQ(descriptor, -1);
    EXPECT_EQ(test::contentOf(dir.file("file")), std::string("0123abc789\0\0XY", 14));

    const int readOnly = ::open(dir.file("file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_FALSE(writeAll(readOnly, "z", 0));
    EXPECT_EQ(errno, EBADF);
    ::close(readOnly);
}

TEST(DurableFileTest, SyncsFilesAndFoldersByPath)
{
    const test::TempDir dir;
    writeText(dir.file("file"), "x");
    EXPECT_TRUE(syncedFile(dir.file("file")));
    EXPECT_TRUE(syncFolder(dir.path().string()));
    EXPECT_FALSE(syncFolder(dir.file("file")));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(syncedFile(dir.file("missing")));
    EXPECT_EQ(errno, ENOENT);
}

TEST(DurableFileTest, ParentOfAPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Notebin.DB", "."}, {"a/Notebin.DB", "a"}, {"/Notebin.DB", "/"}, {"/a/b/c", "/a/b"},
    };
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(parentOf(path), parent) << path;
}

}  // namespace
}  // namespace zorvane
