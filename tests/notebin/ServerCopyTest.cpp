#include "NotebinToolFixture.h"
#include "PostgresServer.h"
#include "ServerSql.h"

#include <sstream>

#include <sqlite3.h>

namespace zorvane::test {
namespace {

// The five fields of a technote as SQL expressions, with its Id.
struct Stored {
    int id;
    const char* category;
    const char* topic;
    const char* version;
    const char* source;
    const char* body;
};

// Values the server holds as they are: blank and empty apart, line ends of
// every kind, characters of several bytes, the longest a field allows.
const Stored holdable[] = {
    {90, "'TABS' || char(9) || 'IN'", "'  SPACES AROUND  '", "' 2.0 '", "char(9)", "'tab' || char(9) || 'end'"},
    {3, "'C' || char(13, 10) || 'R'", "'LF' || char(10) || 'CR' || char(13) || 'END'", "char(10)", "char(13, 10)",
     "'crlf' || char(13, 10) || 'lf' || char(10) || 'cr' || char(13) || 'mixed'"},
    {7000, "NULL", "''", "NULL", "''", "''"},
    {12, "''", "NULL", "''", "NULL", "NULL"},
    {400, "'CAFÉ €'", "'漢字 ✓ Ωμέγα 😀 \u202EREVERSED'", "'Ü'", "'ÆØÅ'", "'emoji 😀' || char(10) || 'ß'"},
    {5, "replace(hex(zeroblob(40)), '00', 'é')", "replace(hex(zeroblob(128)), '00', '😀')",
     "replace(hex(zeroblob(16)), '00', '€')", "replace(hex(zeroblob(64)), '00', 'ß')",
     "replace(hex(zeroblob(100000)), '00', 'λ' || char(13, 10))"},
    {6, "'$1 '' \\ %_ \"x\"'", "'Robert''); DROP TABLE notebin;--'", "NULL", "NULL", "'ok'"},
};

class ServerCopyTest : public NotebinToolTest {
protected:
    void SetUp() override
    {
        testServer().sql("DROP TABLE IF EXISTS notebin, notebin_changes; "
                         "DROP FUNCTION IF EXISTS notebin_count_change()");
        std::ofstream(serverFile) << "# the test's server\n" << testServer().connectionString() << "\n";
    }

    // A table file with untyped fields, which keeps every storage class as written.
    void makeSource(const std::vector<Stored>& rows)
    {
        probe.execute("CREATE TABLE Notebin (Id INTEGER PRIMARY KEY AUTOINCREMENT, Category, Topic, DelphiVersion, "
                      "TechnoteSource, Technote)");
        for (const auto& row : rows)
            sql("INSERT INTO Notebin VALUES (" + std::to_string(row.id) + ", " + row.category + ", " + row.topic +
                ", " + row.version + ", " + row.source + ", " + row.body + ")");
    }

    void sql(const std::string& statement) const { ASSERT_EQ(probe.execute(statement), "") << statement; }

    bool serverHasTable() const
    {
        try {
            testServer().sql("SELECT 1 FROM notebin");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::string serverFile = dir.file("Notebin.server");
};

TEST_F(ServerCopyTest, AFileGoesToTheServerAndBackByteForByte)
{
    makeSource({std::begin(holdable), std::end(holdable)});
    const auto there = notebin({"copy", path, serverFile});
    ASSERT_EQ(there.exitCode, 0) << there.errors;
    EXPECT_NE(there.output.find("copied 7 technotes to Server: host="), std::string::npos) << there.output;
    EXPECT_NE(there.output.find("GRANT SELECT, INSERT, UPDATE, DELETE ON notebin TO ROLE;"), std::string::npos)
        << there.output;
    const auto backPath = dir.file("Back.DB");
    const auto back = notebin({"copy", serverFile, backPath});
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    const TableProbe returned(backPath);
    const auto content = [](const TableProbe& table) {
        return table.scalar("SELECT group_concat(Id || '|' || quote(Category) || '|' || quote(Topic) || '|' || "
                            "quote(DelphiVersion) || '|' || quote(TechnoteSource) || '|' || quote(Technote), "
                            "char(10)) FROM (SELECT * FROM Notebin ORDER BY Id)");
    };
    EXPECT_EQ(content(returned), content(probe));
    EXPECT_EQ(notebin({"check", backPath}).exitCode, 0);
}

TEST_F(ServerCopyTest, NewTechnotesOnTheServerTakeIdsAfterTheCopiedOnes)
{
    makeSource({std::begin(holdable), std::end(holdable)});
    ASSERT_EQ(notebin({"copy", path, serverFile}).exitCode, 0);
    testServer().sql("INSERT INTO notebin (topic) VALUES ('NEW'); "
                     "DO $$ BEGIN IF (SELECT id FROM notebin WHERE topic = 'NEW') <> 7001 THEN "
                     "RAISE 'the new technote did not come after Id 7000'; END IF; END $$");
}

struct Unholdable {
    const char* name;
    Stored row;
    std::string refusal;
};

void PrintTo(const Unholdable& value, std::ostream* out) { *out << value.name; }

class ServerCopyRefusalTest : public ServerCopyTest, public ::testing::WithParamInterface<Unholdable> {};

TEST_P(ServerCopyRefusalTest, AValueTheServerCannotHoldIsNamedAndNothingIsCopied)
{
    makeSource({holdable[0], GetParam().row});
    const auto result = notebin({"copy", path, serverFile});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find(GetParam().refusal), std::string::npos) << result.errors;
    EXPECT_FALSE(serverHasTable()) << "a refused copy left a table on the server";
}

INSTANTIATE_TEST_SUITE_P(
    Values, ServerCopyRefusalTest,
    ::testing::Values(
        Unholdable{"NotUtf8", {77, "'ok'", "CAST(x'43C3' AS TEXT)", "NULL", "NULL", "NULL"},
                   "technote Id 77, field Topic: the server cannot hold this value: its text is not UTF-8"},
        Unholdable{"Nul", {78, "'ok'", "'ok'", "'ok'", "'ok'", "'N' || char(0) || 'UL'"},
                   "technote Id 78, field Technote: the server cannot hold this value: its text holds a NUL"},
        Unholdable{"Blob", {79, "x'00FF10'", "'ok'", "NULL", "NULL", "NULL"},
                   "technote Id 79, field Category: the server cannot hold this value: it is a blob"},
        Unholdable{"Number", {80, "'ok'", "'ok'", "42", "NULL", "NULL"},
                   "technote Id 80, field DelphiVersion: the server cannot hold this value: it is stored as a "
                   "number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerCopyTest, CreateMakesTheTableOnceAndATeamRoleWorksWithTheRightsItPrints)
{
    const auto created = notebin({"create", serverFile, "--samples"});
    ASSERT_EQ(created.exitCode, 0) << created.errors;
    EXPECT_NE(created.output.find("created with 48 technotes"), std::string::npos) << created.output;
    const auto again = notebin({"create", serverFile});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.errors.find("exists already"), std::string::npos) << again.errors;

    // The rights as printed, given to a role that owns nothing.
    testServer().addRole("team_member", "team password", true);
    std::string grants;
    std::istringstream lines(created.output);
    const std::string role = " TO ROLE;";
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  GRANT ") && line.ends_with(role))
            grants += line.substr(2, line.size() - 2 - role.size()) + " TO team_member; ";
    }
    ASSERT_FALSE(grants.empty()) << created.output;
    testServer().sql(grants);
    const auto asMember = [](const std::string& statements) {
        testServer().sql(statements, PostgresServer::database, "team_member");
    };
    asMember("INSERT INTO notebin (topic) VALUES ('BY A MEMBER'); UPDATE notebin SET technote = 'x' WHERE "
             "topic = 'BY A MEMBER'; DELETE FROM notebin WHERE topic = 'BY A MEMBER'");
    // Each changing statement counted, though the role has no right to change the counter itself.
    asMember("DO $$ BEGIN IF (SELECT changes FROM notebin_changes) <> 3 THEN RAISE 'not counted'; END IF; END $$");
    EXPECT_THROW(asMember("UPDATE notebin_changes SET changes = 0"), std::runtime_error);
    EXPECT_THROW(asMember("DROP TABLE notebin"), std::runtime_error);
}

TEST_F(ServerCopyTest, ExportReadsTheServerAsItReadsAFile)
{
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    const auto fromServer = notebin({"export", serverFile, dir.file("server")});
    ASSERT_EQ(fromServer.exitCode, 0) << fromServer.errors;
    EXPECT_NE(fromServer.output.find("exported 48 technotes"), std::string::npos) << fromServer.output;
    ASSERT_EQ(notebin({"export", path, dir.file("file")}).exitCode, 0);
    EXPECT_EQ(contentOf(dir.file("server") + "/technotes.jsonl"), contentOf(dir.file("file") + "/technotes.jsonl"));
}

TEST_F(ServerCopyTest, APasswordOnTheCommandLineIsRefusedWithoutBeingShown)
{
    const auto result = notebin({"create", "postgresql://zorvane:s3cret@localhost/notebin"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("must not hold a password"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("s3cret"), std::string::npos) << result.errors;
}

TEST_F(ServerCopyTest, CommandsForFilesSendAServerToItsOwnTools)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    const Case cases[] = {
        {{"backup", serverFile, dir.file("b.DB")}, "pg_dump"},
        {{"restore", dir.file("b.DB"), serverFile}, "pg_restore"},
    };
    for (const auto& given : cases) {
        const auto result = notebin(given.arguments);
        EXPECT_EQ(result.exitCode, 1) << given.arguments[0];
        EXPECT_NE(result.errors.find(given.said), std::string::npos) << result.errors;
    }
}

}  // namespace
}  // namespace zorvane::test
