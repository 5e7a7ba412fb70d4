#include "ExtractFile.h"
#include "OutputError.h"
#include "TempDir.h"
#include "WithoutRoot.h"
#include "WrittenFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorvane::test {
namespace {

QByteArray fixedLines(const char* number, const char* topic, const char* category, const char* version)
{
    return QByteArray("Zorvane\r\n---------------\r\nTechnote No. : ") + number + "\r\n\r\nTopic : \r\n" + topic +
           "\r\n\r\nCategory : \r\n" + category + "\r\n\r\nDelphi Version : \r\n" + version +
           "\r\n\r\nTechnote : \r\n";
}

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

// The process's umask for one scope.
class UmaskForTest {
public:
    explicit UmaskForTest(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskForTest() { ::umask(saved_); }
    UmaskForTest(const UmaskForTest&) = delete;
    UmaskForTest& operator=(const UmaskForTest&) = delete;

private:
    mode_t saved_;
};

// To the user runWithoutRoot runs as, when that is another one.
void giveAway(const std::string& path)
{
    if (::geteuid() == 0 && ::chown(path.c_str(), nobody, nobody) != 0)
        throw std::runtime_error("chown failed: " + path);
}

TEST(ExtractFileTest, BytesOfTheFile)
{
    struct Case {
        const char* name;
        ExtractedTechnote technote;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty body: fourteen lines", {3, "TOPIC", "FORMS", "2.0", {}}, fixedLines("3", "TOPIC", "FORMS", "2.0")},
        {"body lines", {12, "T", "C", "All", {"first", "second"}},
         fixedLines("12", "T", "C", "All") + "first\r\nsecond\r\n"},
        {"empty lines inside and at the end", {1, "T", "C", "1.0", {"a", "", "b", ""}},
         fixedLines("1", "T", "C", "1.0") + "a\r\n\r\nb\r\n\r\n"},
        {"a new technote", {-1, "", "", "", {}}, fixedLines("-1", "", "", "")},
        {"an empty table", {0, "", "", "", {}}, fixedLines("0", "", "", "")},
        {"text beyond ASCII, in the locale's encoding", {2, "ÉCOLE", "Ü", "日本", {"naïve"}},
         fixedLines("2", "ÉCOLE", "Ü", "日本") + "naïve\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extractFileBytes(c.technote), c.bytes);
    }
}

class WriteExtractFileTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WriteExtractFileTest, CreatesOrReplacesTheFile)
{
    const auto path = dir.file("note.tnt");
    writeExtractFile(QString::fromStdString(path), "first");
    EXPECT_EQ(contentOf(path), "first");
    writeExtractFile(QString::fromStdString(path), "second, longer");
    EXPECT_EQ(contentOf(path), "second, longer");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST_F(WriteExtractFileTest, AFileThatCannotBeCreatedNamesTheFile)
{
    struct Case {
        const char* name;
        const char* target;
        std::function<void(const TempDir&)> prepare;
    };
    const Case cases[] = {
        {"a folder that does not exist", "missing-folder/note.tnt", [](const TempDir&) {}},
        {"a folder in the file's place", "folder.tnt",
         [](const TempDir& dir) { fs::create_directory(dir.file("folder.tnt")); }},
        {"a link to no file: following it would create a file elsewhere", "dangling.tnt",
         [](const TempDir& dir) { fs::create_symlink("nowhere/else.tnt", dir.file("dangling.tnt")); }},
        {"a link to a folder", "to-folder.tnt",
         [](const TempDir& dir) {
             fs::create_directory(dir.file("folder"));
             fs::create_symlink("folder", dir.file("to-folder.tnt"));
         }},
        {"a named pipe, which is no file to write", "pipe.tnt",
         [](const TempDir& dir) { ASSERT_EQ(::mkfifo(dir.file("pipe.tnt").c_str(), 0644), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        c.prepare(here);
        const auto before = namesIn(here.path());
        const auto path = here.file(c.target);
        EXPECT_EQ(extractMessage(path, "x"), "Cannot create file " + path);
        EXPECT_EQ(namesIn(here.path()), before) << "nothing created";
    }
}

TEST_F(WriteExtractFileTest, ALinkStaysALinkToTheFileWritten)
{
    struct Case {
        const char* name;
        const char* file;                                   // the file written
        std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
    };
    const Case cases[] = {
        {"a link beside the file", "note.tnt", {{"link.tnt", "note.tnt"}}},
        {"a link into a subfolder", "sub/note.tnt", {{"link.tnt", "sub/note.tnt"}}},
        {"a link to a link", "note.tnt", {{"link.tnt", "middle.tnt"}, {"middle.tnt", "note.tnt"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        fs::create_directories(fs::path(here.file(c.file)).parent_path());
        std::ofstream(here.file(c.file)) << "old";
        for (const auto& [name, target] : c.links)
            fs::create_symlink(target, here.file(name));
        const auto filesBefore = namesIn(fs::path(here.file(c.file)).parent_path());

        EXPECT_EQ(extractMessage(here.file("link.tnt"), "new content"), "");
        EXPECT_EQ(contentOf(here.file(c.file)), "new content");
        for (const auto& [name, target] : c.links) {
            ASSERT_TRUE(fs::is_symlink(here.file(name))) << name;
            EXPECT_EQ(fs::read_symlink(here.file(name)), target);
        }
        EXPECT_EQ(namesIn(fs::path(here.file(c.file)).parent_path()), filesBefore) << "no temporary left";
    }
}

// A umask that would narrow them shows they are copied, not made anew.
TEST_F(WriteExtractFileTest, AReplacedFileKeepsItsPermissions)
{
    const UmaskForTest narrow(077);
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0664), fs::perms(0755)}) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::oct << static_cast<int>(mode));
        const auto path = dir.file("note.tnt");
        std::ofstream(path) << "old";
        fs::permissions(path, mode);
        EXPECT_EQ(extractMessage(path, "new"), "");
        EXPECT_EQ(contentOf(path), "new");
        EXPECT_EQ(fs::status(path).permissions(), mode);
    }
}

TEST_F(WriteExtractFileTest, ANewFileHasThePermissionsOfAnyCreatedFile)
{
    struct Case {
        mode_t umask;
        fs::perms mode;
    };
    for (const auto& c : {Case{022, fs::perms(0644)}, Case{077, fs::perms(0600)}, Case{002, fs::perms(0664)}}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask);
        const UmaskForTest mask(c.umask);
        const auto path = dir.file("new-" + std::to_string(c.umask) + ".tnt");
        EXPECT_EQ(extractMessage(path, "new"), "");
        EXPECT_EQ(fs::status(path).permissions(), c.mode);
    }
}

TEST_F(WriteExtractFileTest, AHardLinkedFileIsWrittenInPlace)
{
    const auto path = dir.file("note.tnt");
    const auto other = dir.file("other name.tnt");
    std::ofstream(path) << "the old technote, longer than the new one";
    fs::create_hard_link(path, other);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    for (const char* content : {"shorter", "and now a good deal longer than all before"}) {
        SCOPED_TRACE(content);
        EXPECT_EQ(extractMessage(path, content), "");
        EXPECT_EQ(contentOf(path), content);
        EXPECT_EQ(contentOf(other), content);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"note.tnt", "other name.tnt"}));
}

TEST_F(WriteExtractFileTest, AFileOfAnotherOwnerKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another owner";
    const auto path = dir.file("note.tnt");
    std::ofstream(path) << "old";
    ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_EQ(extractMessage(path, "new"), "");
    EXPECT_EQ(contentOf(path), "new");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, nobody);
    EXPECT_EQ(after.st_gid, nobody);
}

// File permissions do not bind root: the writing runs as nobody in a child
// process, which reports each case's message on a pipe.
TEST_F(WriteExtractFileTest, AFolderThatRefusesNewFiles)
{
    struct Case {
        const char* name;
        const char* target;
        std::string message;
        const char* content;  // afterwards; nullptr: no such file
    };
    const std::string lockedNew = dir.file("locked/new.tnt");
    const std::string lockedReadOnly = dir.file("locked/read-only.tnt");
    const std::string openReadOnly = dir.file("open/read-only.tnt");
    const Case cases[] = {
        {"a writable file in it is written in place", "locked/note.tnt", "", "the new technote, longer"},
        {"a new file cannot be created", "locked/new.tnt", "Cannot create file " + lockedNew, nullptr},
        {"a read-only file in it", "locked/read-only.tnt", "Cannot create file " + lockedReadOnly, "old"},
        {"a read-only file in a writable folder", "open/read-only.tnt", "Cannot create file " + openReadOnly, "old"},
    };
    fs::permissions(dir.path(), fs::perms(0755));
    for (const char* folder : {"locked", "open"})
        fs::create_directory(dir.file(folder));
    for (const char* file : {"locked/note.tnt", "locked/read-only.tnt", "open/read-only.tnt"}) {
        std::ofstream(dir.file(file)) << "old";
        giveAway(dir.file(file));
    }
    giveAway(dir.file("open"));
    fs::permissions(dir.file("locked/read-only.tnt"), fs::perms(0444));
    fs::permissions(dir.file("open/read-only.tnt"), fs::perms(0444));
    fs::permissions(dir.file("locked"), fs::perms(0555));

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // Run here, not forked, when not root: the pipe's buffer holds the lines.
    const int code = runWithoutRoot([&] {
        for (const auto& c : cases) {
            const auto line = extractMessage(dir.file(c.target), c.content ? c.content : "new") + "\n";
            if (::write(pipe[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                return 1;
        }
        return 0;
    });
    ::close(pipe[1]);
    std::string reported;
    char buffer[512];
    ssize_t count;
    while ((count = ::read(pipe[0], buffer, sizeof buffer)) > 0)
        reported.append(buffer, static_cast<std::size_t>(count));
    ::close(pipe[0]);
    if (code == 97)
        GTEST_SKIP() << "cannot give up root for the nobody user";
    ASSERT_EQ(code, 0);

    std::istringstream messages(reported);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        ASSERT_TRUE(std::getline(messages, message));
        EXPECT_EQ(message, c.message);
        if (c.content) {
            EXPECT_EQ(contentOf(dir.file(c.target)), c.content);
        } else {
            EXPECT_FALSE(fs::exists(dir.file(c.target)));
        }
    }
    EXPECT_EQ(namesIn(dir.file("locked")), (std::vector<std::string>{"note.tnt", "read-only.tnt"}));
    EXPECT_EQ(namesIn(dir.file("open")), std::vector<std::string>{"read-only.tnt"});
}

// Writes past a file size limit fail as on a full disk.
TEST_F(WriteExtractFileTest, AFullDiskLeavesTheOldFileAsItWas)
{
    const auto path = dir.file("note.tnt");
    std::ofstream(path) << "the old technote";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string message;
    try {
        writeExtractFile(QString::fromStdString(path), QByteArray(64 * 1024, 'x'));
    } catch (const OutputError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(contentOf(path), "the old technote");
}

}  // namespace
}  // namespace zorvane::test
