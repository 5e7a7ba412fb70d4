/*
 * Writes an address file into a temporary folder, reads it with ServerAddress::fromFile and checks
 * either the description it yields or the error it raises. A Given with a description is expected
 * to be accepted; one without goes to the refusal path, where the message has to name the file and
 * must not contain the password used in the cases.
 */
#include "EngineError.h"
#include "ServerAddress.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvane::test {
namespace {

struct Given {
    const char* name;
    std::string fileText;
    std::string description;  // empty: refused
    std::string refusal;      // a line the refusal holds
};

// GoogleTest finds this by argument lookup and prints a case by its name instead of the struct's
// raw bytes.
void PrintTo(const Given& given, std::ostream* out) { *out << given.name; }

class ServerAddressTest : public ::testing::TestWithParam<Given> {};

TEST_P(ServerAddressTest, TheFileGivesOneConnectionStringWithoutPassword)
{
    const auto& given = GetParam();
    TempDir dir;
    const auto path = dir.file(ServerAddress::fileName);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // fromFile opens the path.
    std::ofstream(path) << given.fileText;
    if (!given.description.empty()) {
        const auto address = ServerAddress::fromFile(path);
        EXPECT_EQ(address.description(), given.description);
        return;
    }
    try {
        ServerAddress::fromFile(path);
        FAIL() << "accepted";
    } catch (const EngineError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(given.refusal), std::string::npos) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cret"), std::string::npos) << "the message shows the password: " << message;
    }
}

// The sslmode of the accepted cases does not show in their descriptions, and a file with nothing
// else counts as the local default. Two refused cases put the password where the string cannot be
// parsed, behind an open quote and after an unknown keyword, since a parser's own message could
// repeat it.
INSTANTIATE_TEST_SUITE_P(
    Files, ServerAddressTest,
    ::testing::Values(
        Given{"KeywordsWithCommentsAndBlankLines",
              "# the team's library\n\nhost=db.example.org port=5433 dbname=notebin user=alice sslmode=verify-full\n",
              "Server: host=db.example.org port=5433 dbname=notebin user=alice", ""},
        Given{"Uri", "postgresql://alice@db.example.org/notebin?sslmode=require\n",
              "Server: host=db.example.org dbname=notebin user=alice", ""},
        Given{"NothingGivenIsTheLocalDefault", "sslmode=prefer\n", "Server: the local default", ""},
        Given{"PasswordKeyword", "host=db dbname=notebin password=s3cret\n", "", "must not hold a password"},
        Given{"PasswordInUri", "postgresql://alice:s3cret@db/notebin\n", "", "must not hold a password"},
        Given{"NotAConnectionString", "host=db dbname='s3cret\n", "", "not a PostgreSQL connection string"},
        Given{"UnknownKeyword", "host=db colour=s3cret\n", "", "not a PostgreSQL connection string"},
        Given{"Empty", "# nothing yet\n", "", "one connection string"},
        Given{"TwoLines", "host=a\nhost=b\n", "", "one connection string"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder is new and nothing is written to it, so the path does not exist.
TEST(ServerAddressFile, AFileThatCannotBeReadIsNamed)
{
    TempDir dir;
    const auto path = dir.file(ServerAddress::fileName);
    try {
        ServerAddress::fromFile(path);
        FAIL() << "read a missing file";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace zorvane::test
