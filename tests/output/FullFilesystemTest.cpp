// Extract on a really full filesystem, and into a folder made immutable:
// small filesystems mounted in a mount namespace of this process's own, so
// no other process sees or fills them.
#include "ChildProcess.h"
#include "PrivateMounts.h"
#include "TempDir.h"
#include "WrittenFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

constexpr off_t kib = 1024;
constexpr uid_t nobody = 65534;

bool mountSmallTmpfs(const fs::path& where) { return mountTmpfs(where, "64k"); }

// Where a test fails to set up a filesystem that the machine may not offer.
class Unavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string firstExisting(std::initializer_list<const char*> paths)
{
    for (const char* path : paths) {
        if (::access(path, X_OK) == 0)
            return path;
    }
    throw Unavailable(std::string(*paths.begin()) + " is not installed");
}

// A small filesystem with a folder `notes` for the technotes and, once
// filled, a file `filler` beside it that takes all space but what a test
// leaves. A 64 KiB tmpfs, or a 256 KiB ext2 on a loop device: ext2 cannot
// reserve space ahead (no fallocate).
class SmallFilesystem {
public:
    enum class Kind { Tmpfs, Ext2 };

    explicit SmallFilesystem(Kind kind = Kind::Tmpfs)
    {
        if (kind == Kind::Tmpfs) {
            if (!mountSmallTmpfs(dir_.path()))
                throw std::runtime_error(std::string("cannot mount a tmpfs: ") + std::strerror(errno));
        } else {
            mountExt2();
            // Freeing data blocks may free an indirect block with them.
            slack_ = 4 * kib;
        }
        fs::create_directory(notes());
    }
    ~SmallFilesystem() { ::umount2(dir_.path().c_str(), MNT_DETACH); }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    fs::path notes() const { return dir_.path() / "notes"; }
    std::string note(const char* name) const { return (notes() / name).string(); }

    off_t freeBytes() const
    {
        struct statvfs status {};
        if (::statvfs(dir_.path().c_str(), &status) != 0)
            throw std::runtime_error("statvfs failed");
        return static_cast<off_t>(status.f_bavail * status.f_frsize);
    }

    // Writes until the filesystem refuses, then gives `left` bytes back.
    void fillLeaving(off_t left) const
    {
        const int filler = ::open((dir_.path() / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (filler < 0)
            throw std::runtime_error("cannot create the filler");
        const std::string block(4096, 'f');
        off_t size = 0;
        ssize_t count;
        while ((count = ::pwrite(filler, block.data(), block.size(), size)) > 0)
            size += count;
        const bool full = count < 0 && errno == ENOSPC;
        const bool shrunk = size >= left && ::ftruncate(filler, size - left) == 0;
        ::close(filler);
        const auto room = freeBytes();
        if (!full || !shrunk || room < left || room >= left + slack_)
            throw std::runtime_error("cannot fill the filesystem to leave " + std::to_string(left) + " bytes");
    }

private:
    void mountExt2()
    {
        const auto image = images_.file("ext2.img");
        std::ofstream(image).close();
        fs::resize_file(image, 256 * kib);
        const auto made = ChildProcess::run({firstExisting({"/usr/sbin/mkfs.ext2", "/sbin/mkfs.ext2"}), "-F", "-q",
                                             "-b", "1024", "-m", "0", "-N", "16", image});
        if (made.exitCode != 0)
            throw Unavailable("mkfs.ext2 failed: " + made.errors);
        const auto mounted = ChildProcess::run({firstExisting({"/usr/bin/mount", "/bin/mount"}), "-t", "ext2", "-o",
                                                "loop,nosuid,nodev", image, dir_.path().string()});
        if (mounted.exitCode != 0)
            throw Unavailable("no loop mount: " + mounted.errors);
    }

    TempDir dir_;
    TempDir images_;
    off_t slack_ = 1;
};

std::string bytesOf(off_t size, char first)
{
    std::string bytes;
    for (off_t i = 0; i < size; ++i)
        bytes += i % 64 == 63 ? '\n' : static_cast<char>(first + i % 23);
    return bytes;
}

void save(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Says where contents part rather than printing kilobytes of them.
::testing::AssertionResult holds(const std::string& path, const std::string& expected)
{
    const auto actual = contentOf(path);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure() << path << " holds " << actual.size() << " bytes instead of "
                                         << expected.size() << ", differing from byte "
                                         << (mismatch.first - actual.begin());
}

std::string extract(const std::string& path, const std::string& bytes)
{
    return extractMessage(path, QByteArray::fromStdString(bytes));
}

struct Existing {
    const char* name;
    // Makes old.TNT's other names or owner; gives every name in the folder.
    std::function<std::vector<std::string>(const SmallFilesystem&)> prepare;
    const char* writtenThrough;
};

const Existing existingFiles[] = {
    {"a file of its own, replaced by rename", [](const SmallFilesystem&) { return std::vector<std::string>{"old.TNT"}; },
     "old.TNT"},
    {"a file reached through a symbolic link",
     [](const SmallFilesystem& filesystem) {
         fs::create_symlink("old.TNT", filesystem.note("link.TNT"));
         return std::vector<std::string>{"link.TNT", "old.TNT"};
     },
     "link.TNT"},
    {"a hard-linked file, rewritten in place",
     [](const SmallFilesystem& filesystem) {
         fs::create_hard_link(filesystem.note("old.TNT"), filesystem.note("other.TNT"));
         return std::vector<std::string>{"old.TNT", "other.TNT"};
     },
     "old.TNT"},
    {"a file of another owner, rewritten in place",
     [](const SmallFilesystem& filesystem) {
         if (::chown(filesystem.note("old.TNT").c_str(), nobody, nobody) != 0)
             throw std::runtime_error("chown failed");
         return std::vector<std::string>{"old.TNT"};
     },
     "old.TNT"},
};

// Room left, and a new content one page or more too large for it even where
// the old file's own page is reused. Sizes below Qt's 16 KiB write buffer
// are the ones a buffered writer gets wrong.
struct Shortage {
    off_t left;
    off_t newSize;
};
const Shortage shortages[] = {{0, 6000}, {4 * kib, 10 * kib}, {8 * kib, 32 * kib}};

std::string describe(const Shortage& shortage)
{
    return std::to_string(shortage.newSize) + " bytes with " + std::to_string(shortage.left) + " left";
}

TEST(FullFilesystemTest, AnExistingFileTooLargeToReplaceStaysAsItWas)
{
    const auto oldBytes = bytesOf(3000, 'a');
    for (const auto& c : existingFiles) {
        for (const auto& shortage : shortages) {
            SCOPED_TRACE(std::string(c.name) + ", " + describe(shortage));
            SmallFilesystem filesystem;
            const auto old = filesystem.note("old.TNT");
            save(old, oldBytes);
            const auto names = c.prepare(filesystem);
            struct stat before {};
            ASSERT_EQ(::stat(old.c_str(), &before), 0);
            filesystem.fillLeaving(shortage.left);

            EXPECT_EQ(extract(filesystem.note(c.writtenThrough), bytesOf(shortage.newSize, 'A')),
                      "Stream write error");
            EXPECT_TRUE(holds(old, oldBytes));
            EXPECT_EQ(namesIn(filesystem.notes()), names) << "no temporary left";
            EXPECT_EQ(filesystem.freeBytes(), shortage.left) << "no space kept by a removed but open file";
            struct stat after {};
            ASSERT_EQ(::stat(old.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
}

TEST(FullFilesystemTest, ANewFileTooLargeLeavesNoFile)
{
    for (const auto& shortage : shortages) {
        SCOPED_TRACE(describe(shortage));
        SmallFilesystem filesystem;
        filesystem.fillLeaving(shortage.left);
        EXPECT_EQ(extract(filesystem.note("new.TNT"), bytesOf(shortage.newSize, 'A')), "Stream write error");
        EXPECT_EQ(namesIn(filesystem.notes()), std::vector<std::string>{});
        EXPECT_EQ(filesystem.freeBytes(), shortage.left);
    }
}

TEST(FullFilesystemTest, AWriteThatFitsIsWritten)
{
    struct Case {
        const char* name;
        off_t oldSize;  // 0: no file before
        bool hardLinked;
        off_t left;
        off_t newSize;
    };
    const Case cases[] = {
        {"a new file", 0, false, 8 * kib, 4 * kib},
        {"an existing file replaced by rename", 3000, false, 8 * kib, 6 * kib},
        {"a hard-linked file grown in place", 3000, true, 8 * kib, 6 * kib},
        // In place needs no second copy: a shrinking rewrite fits on a disk with no room left.
        {"a hard-linked file shrunk in place on a disk with no room", 20 * kib, true, 0, 3 * kib},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallFilesystem filesystem;
        const auto path = filesystem.note("note.TNT");
        std::vector<std::string> names{"note.TNT"};
        if (c.oldSize > 0)
            save(path, bytesOf(c.oldSize, 'a'));
        if (c.hardLinked) {
            fs::create_hard_link(path, filesystem.note("other.TNT"));
            names.push_back("other.TNT");
        }
        filesystem.fillLeaving(c.left);

        const auto newBytes = bytesOf(c.newSize, 'A');
        EXPECT_EQ(extract(path, newBytes), "");
        EXPECT_TRUE(holds(path, newBytes));
        if (c.hardLinked) {
            EXPECT_TRUE(holds(filesystem.note("other.TNT"), newBytes));
        }
        EXPECT_EQ(namesIn(filesystem.notes()), names);
    }
}

// With no way to reserve, a rewrite in place writes the growth past the old
// end first and takes it back when it does not fit, before an old byte changes.
TEST(FullFilesystemTest, WithoutReservationAFileRewrittenInPlaceStaysAsItWas)
{
    std::unique_ptr<SmallFilesystem> filesystem;
    try {
        filesystem = std::make_unique<SmallFilesystem>(SmallFilesystem::Kind::Ext2);
    } catch (const Unavailable& e) {
        GTEST_SKIP() << e.what();
    }
    const auto old = filesystem->note("old.TNT");
    const auto oldBytes = bytesOf(3000, 'a');
    save(old, oldBytes);
    fs::create_hard_link(old, filesystem->note("other.TNT"));
    const int probe = ::open(old.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    const int reserved = ::fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, 8 * kib);
    const int reason = errno;
    ::close(probe);
    ASSERT_NE(reserved, 0) << "this filesystem reserves space; the fallback would go untried";
    ASSERT_EQ(reason, EOPNOTSUPP);
    filesystem->fillLeaving(2 * kib);
    const auto room = filesystem->freeBytes();
    const std::vector<std::string> names{"old.TNT", "other.TNT"};

    EXPECT_EQ(extract(old, bytesOf(20 * kib, 'A')), "Stream write error");
    EXPECT_TRUE(holds(old, oldBytes));
    EXPECT_EQ(fs::hard_link_count(old), 2u);
    EXPECT_EQ(namesIn(filesystem->notes()), names);
    EXPECT_EQ(filesystem->freeBytes(), room);

    // One block more than the old content took.
    const auto fitting = bytesOf(4000, 'A');
    EXPECT_EQ(extract(old, fitting), "");
    EXPECT_TRUE(holds(filesystem->note("other.TNT"), fitting));
    EXPECT_EQ(namesIn(filesystem->notes()), names);
}

// chattr's immutable flag on a folder: no name in it may be added, removed or
// replaced, and the refusal is EPERM where missing permissions give EACCES;
// the files already in it may still be written.
class ImmutableFolder {
public:
    explicit ImmutableFolder(fs::path folder)
        : folder_(std::move(folder))
        , chattr_(firstExisting({"/usr/bin/chattr", "/bin/chattr", "/usr/sbin/chattr", "/sbin/chattr"}))
    {
        const auto set = ChildProcess::run({chattr_, "+i", folder_.string()});
        if (set.exitCode != 0)
            throw Unavailable("chattr +i failed: " + set.errors);
    }
    // Cleared whatever the test did, or the folder could not be removed.
    ~ImmutableFolder()
    {
        try {
            const auto cleared = ChildProcess::run({chattr_, "-i", folder_.string()});
            if (cleared.exitCode != 0)
                ADD_FAILURE() << "chattr -i failed: " << cleared.errors;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "chattr -i failed: " << e.what();
        }
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

private:
    fs::path folder_;
    std::string chattr_;
};

// The temporary a replacement needs cannot be made, nor renamed: an existing
// file is rewritten in place, and only a new file is refused.
TEST(FullFilesystemTest, InAnImmutableFolderAnExistingFileIsRewrittenInPlace)
{
    struct Case {
        const char* name;
        off_t oldSize;  // 0: no file before
        off_t newSize;
        const char* message;  // after the path; empty: written
    };
    const Case cases[] = {
        {"a file that grows", 3000, 7000, ""},
        {"a file that shrinks", 7000, 3000, ""},
        {"a new file", 0, 3000, "Cannot create file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SmallFilesystem> filesystem;
        try {
            filesystem = std::make_unique<SmallFilesystem>(SmallFilesystem::Kind::Ext2);
        } catch (const Unavailable& e) {
            GTEST_SKIP() << e.what();
        }
        const auto path = filesystem->note("note.TNT");
        const auto oldBytes = bytesOf(c.oldSize, 'a');
        if (c.oldSize > 0)
            save(path, oldBytes);
        struct stat before {};
        const bool existed = ::stat(path.c_str(), &before) == 0;
        const auto names = namesIn(filesystem->notes());

        std::unique_ptr<ImmutableFolder> immutable;
        try {
            immutable = std::make_unique<ImmutableFolder>(filesystem->notes());
        } catch (const Unavailable& e) {
            GTEST_SKIP() << e.what();
        }
        const int created = ::open(filesystem->note("probe").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const int reason = errno;
        ASSERT_LT(created, 0) << "the folder still takes new files";
        ASSERT_EQ(reason, EPERM);

        const auto newBytes = bytesOf(c.newSize, 'A');
        const std::string message = *c.message ? c.message + path : "";
        EXPECT_EQ(extract(path, newBytes), message);
        if (message.empty()) {
            EXPECT_TRUE(holds(path, newBytes));
        }
        EXPECT_EQ(namesIn(filesystem->notes()), names) << "no temporary left, no file made";
        if (existed) {
            struct stat after {};
            ASSERT_EQ(::stat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
}

}  // namespace
}  // namespace zorvane::test
