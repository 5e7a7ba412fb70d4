#include "ExtractFile.h"
#include "OutputError.h"
#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace zorvane::test {
namespace {

QByteArray fixedLines(const char* number, const char* topic, const char* category, const char* version)
{
    return QByteArray("Zorvane\r\n---------------\r\nTechnote No. : ") + number + "\r\n\r\nTopic : \r\n" + topic +
           "\r\n\r\nCategory : \r\n" + category + "\r\n\r\nDelphi Version : \r\n" + version +
           "\r\n\r\nTechnote : \r\n";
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
    std::string read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
};

TEST_F(WriteExtractFileTest, CreatesOrReplacesTheFile)
{
    const auto path = dir.file("note.tnt");
    writeExtractFile(QString::fromStdString(path), "first");
    EXPECT_EQ(read(path), "first");
    writeExtractFile(QString::fromStdString(path), "second, longer");
    EXPECT_EQ(read(path), "second, longer");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST_F(WriteExtractFileTest, AFileThatCannotBeCreatedNamesTheFile)
{
    const auto path = dir.file("missing-folder/note.tnt");
    try {
        writeExtractFile(QString::fromStdString(path), "x");
        FAIL() << "written";
    } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
    }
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
    EXPECT_EQ(read(path), "the old technote");
}

}  // namespace
}  // namespace zorvane::test
