/*
 * Drives the real notebin executable through its command line and judges it by exit code, by what
 * it prints on its two output streams and by what the table file then holds. A typical test
 * prepares a file at path, through notebin create or through SQL sent by the probe, runs one
 * command on it and reads the result back. The probe stands apart from the tool, so a table is
 * checked without trusting notebin's own report. Parameterised suites run one test body over a
 * list of table shapes, file faults, declared types or search index states. Exit code 0 stands for
 * success, 1 for a refusal or a finding, and 2 for a command line that makes no sense.
 */
#include "NotebinToolFixture.h"
#include "EarlierNotebin.h"
#include "NotebinAdditions.h"
#include "Table.h"
#include "DeclaredTypes.h"
#include "UnopenableFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

TEST_F(NotebinToolTest, CreateMakesAnEmptyTechnoteTableInWalMode)
{
    const auto result = notebin({"create", path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    // Each row becomes "name type notnull pk", so "Id INTEGER 0 1" is a column without NOT NULL
    // that is the first primary key column. The inner quotes around notnull are needed because the
    // bare word is an SQL keyword.
    EXPECT_EQ(column("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || pk FROM pragma_table_info('Notebin')"),
              (std::vector<std::string>{"Id INTEGER 0 1", "Category VARCHAR(40) 0 0", "Topic VARCHAR(128) 0 0",
                                        "DelphiVersion VARCHAR(16) 0 0", "TechnoteSource VARCHAR(64) 0 0",
                                        "Technote TEXT 0 0"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "0");

    // The new file must also serve the program's own Table class. It is given the folder, not the
    // file, and writes one record through Insert, setText and Post, which the probe then reads
    // with plain SQL.
    Table table;
    table.setDatabaseName(dir.path().string());
    table.Open();
    EXPECT_EQ(table.fields().size(), 5u) << "Id is the hidden record identity";
    table.Insert();
    table.setText("Topic", "WORKS");
    table.Post();
    EXPECT_EQ(scalar("SELECT Topic FROM Notebin"), "WORKS");
}

TEST_F(NotebinToolTest, CreateIndexesTheTableForCountingAndSearching)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    // An underscore is a wildcard in LIKE, so it is escaped to hide just the tables FTS5 makes for
    // itself, such as NotebinTopics_config, while NotebinTopics stays in the list. Names sort by
    // byte value, which puts the lower-case sqlite_sequence last. SQLite adds that table itself
    // when a table uses AUTOINCREMENT.
    EXPECT_EQ(column("SELECT type || ' ' || name FROM sqlite_schema WHERE name NOT LIKE 'NotebinTopics\\_%' "
                     "ESCAPE '\\' ORDER BY name"),
              (std::vector<std::string>{"table Notebin", "index NotebinById", "index NotebinByTopic",
                                        "table NotebinTopics", "trigger NotebinTopicsDelete",
                                        "trigger NotebinTopicsInsert", "trigger NotebinTopicsUpdate",
                                        "table sqlite_sequence"}))
        << "nothing else";
    // The index must find the same rows as a plain substring search, even inside a word: ING has
    // to find PRINTING. The double quotes make FTS5 take the text as one string and not as query
    // syntax. Both sides give their ids in ascending order, so the joined lists can be compared as
    // text.
    for (const char* text : {"THE", "ING", "TION"}) {
        EXPECT_EQ(scalar(std::string("SELECT group_concat(rowid) FROM NotebinTopics WHERE NotebinTopics MATCH '\"") +
                         text + "\"'"),
                  scalar(std::string("SELECT group_concat(Id) FROM (SELECT Id FROM Notebin WHERE Topic LIKE '%") +
                         text + "%' ORDER BY Id)"))
            << text;
    }
    EXPECT_EQ(scalar("PRAGMA page_size"), "8192") << "half the pages for a count to read";
    // FTS5 keeps an option in its config table once it has been set, and 1048576 is its default of
    // 1024 * 1024 bytes. Finding that value here shows that a larger one used for the build was
    // set back.
    EXPECT_EQ(scalar("SELECT v FROM NotebinTopics_config WHERE k = 'hashsize'"), "1048576")
        << "the index was built in large steps; later changes flush it as usual";
}

// A technote table made without notebin, together with what notebin index should add to it.
struct Unindexed {
    const char* name;
    // Has no closing semicolon, since the test appends "; INSERT ..." to it.
    const char* ddl;
    // The names in the order notebin prints them, unlike indexes, which is sorted by name to match
    // the query.
    const char* added;
    std::vector<std::string> indexes;
    const char* searchIndex;  // what check then says of it
};

// GoogleTest finds this overload through the namespace of the type. Without it a failing case
// would be shown as the raw bytes of the struct.
void PrintTo(const Unindexed& value, std::ostream* out) { *out << value.name; }

// NotebinToolTest is already a ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class IndexCommandTest : public NotebinToolTest, public ::testing::WithParamInterface<Unindexed> {};

TEST_P(IndexCommandTest, AddsTheIndexesATableLacksOnceAndKeepsItsTechnotes)
{
    // The probe's execute gives back an empty string on success, so a failed statement stops the
    // test here and shows its message.
    ASSERT_EQ(probe.execute(std::string(GetParam().ddl) +
                            "; INSERT INTO Notebin (Topic, Technote) VALUES ('HOW TO PRINT', 'a'), ('ZEBRA', 'b')"),
              "");
    const auto before = tableContent();
    auto result = notebin({"index", path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, path + ": added " + GetParam().added + "\n");
    // NotebinTopics is a virtual table and has type 'table' in the schema, so it has to be asked
    // for by name beside the ordinary indexes.
    EXPECT_EQ(column("SELECT name FROM sqlite_schema WHERE type = 'index' OR name = 'NotebinTopics' ORDER BY name"),
              GetParam().indexes);
    EXPECT_EQ(tableContent(), before);
    const auto check = notebin({"check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find(GetParam().searchIndex), std::string::npos) << check.output;
    // A second run must find nothing to do and still succeed, so that the command can be repeated
    // at will.
    result = notebin({"index", path});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, path + ": has every index already\n");
}

// With an Id column a table gets all three additions. Without one it gets NotebinByTopic alone,
// and check then reports no search index yet still exits with 0.
INSTANTIATE_TEST_SUITE_P(
    Tables, IndexCommandTest,
    ::testing::Values(
        Unindexed{"KeyedById", "CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category, Topic, DelphiVersion, "
                               "TechnoteSource, Technote)",
                  "NotebinTopics, NotebinById, NotebinByTopic", {"NotebinById", "NotebinByTopic", "NotebinTopics"},
                  "search index: NotebinTopics matches the table\n"},
        Unindexed{"WithoutId", "CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote)",
                  "NotebinByTopic", {"NotebinByTopic"}, "search index: none\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An earlier notebin's update trigger missed SET rowid, so its index may lack rows.
TEST_F(NotebinToolTest, IndexRenewsTheSearchIndexOfAnEarlierNotebin)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    // Puts the outdated trigger in place of the one create made, then moves a technote and gives
    // it a topic that is easy to search for. This update sets Topic as well as rowid, whereas the
    // next one sets rowid alone, which is the case the old trigger misses.
    ASSERT_EQ(probe.execute(EarlierNotebin::searchIndexUpdate +
                            "UPDATE Notebin SET rowid = 90000, Topic = 'A ZEBRA MOVED' WHERE Id = 1"),
              "");
    // Asks the index afresh on each call and returns the row ids it holds for the phrase. The
    // inner double quotes keep the two words together as one phrase.
    const auto matches = [&] {
        return scalar("SELECT group_concat(rowid) FROM NotebinTopics WHERE NotebinTopics MATCH '\"ZEBRA MOVED\"'");
    };
    ASSERT_EQ(probe.execute("UPDATE Notebin SET rowid = 90001 WHERE Id = 90000"), "");
    EXPECT_NE(matches(), "90001") << "the outdated trigger misses the move";
    // Index has two things to mend: the trigger, and the entries that went stale while the old
    // trigger was in force. The checks below look at both.
    const auto result = notebin({"index", path});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, path + ": renewed NotebinTopics\n");
    EXPECT_EQ(matches(), "90001");
    // SQLite keeps the text of a CREATE TRIGGER statement in its schema, so the renewed trigger
    // can be compared word for word with the one notebin makes. Entry 2 of triggerSql is the
    // update trigger, so a change in that order breaks this line.
    EXPECT_EQ(scalar("SELECT sql FROM sqlite_schema WHERE name = 'NotebinTopicsUpdate'"),
              NotebinAdditions::searchIndex().made->triggerSql[2]);
    // Another move by rowid alone shows that the new trigger follows it without a further run of
    // index.
    ASSERT_EQ(probe.execute("UPDATE Notebin SET rowid = 90002 WHERE Id = 90001"), "");
    EXPECT_EQ(matches(), "90002");
    EXPECT_EQ(notebin({"index", path}).output, path + ": has every index already\n");
}

TEST_F(NotebinToolTest, IndexRefusesWhatIsNoTechnoteTable)
{
    // The file is a sound SQLite database, so the refusal must come from the missing Notebin table
    // and not from a failure to open the file.
    ASSERT_EQ(probe.execute("CREATE TABLE Notes (x)"), "");
    const auto result = notebin({"index", path});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("The file holds no table Notebin"), std::string::npos) << result.errors;
}

TEST_F(NotebinToolTest, CreateWithSamplesFillsTheTableWithUsefulTechnotes)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    EXPECT_GE(std::stoi(scalar("SELECT count(*) FROM Notebin")), 40);
    // The quoted names go straight into the NOT IN list below. A sample with a new category needs
    // its name added here, or the count is no longer 0.
    const std::string categories =
        "'ACTIVEX','CLIENT/SERVER','COMMUNICATIONS','COMPONENTS','DATA TYPES','DATABASE','DATETIME','DDE',"
        "'DELPHI IDE','DELPHI VCL','DEVELOPER','DRAG AND DROP','EXCEPTIONS','FILE HANDLING','FORMS','GENERAL',"
        "'GRAPHICS','HARDWARE','INSTALLATION','INTERNET','MATHEMATICS','MEMORY','METHODS','MULTIMEDIA','NETWORKS',"
        "'OBJECT PASCAL','PRINTING','PROPERTIES','REPORTING','RESOURCE','ROUTINES','SEARCH','SORTING','STRINGS',"
        "'SYSTEM','WINDOWS 95','WINDOWS API','WINDOWS HELP'";
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Category NOT IN (" + categories + ")"), "0");
    EXPECT_GE(std::stoi(scalar("SELECT count(DISTINCT Category) FROM Notebin")), 30);
    EXPECT_EQ(scalar("SELECT group_concat(v) FROM (SELECT DISTINCT DelphiVersion v FROM Notebin ORDER BY v)"),
              "1.0,2.0,3.0,All");
    // SQLite does not enforce the length in VARCHAR(128) or VARCHAR(64), so a sample that is too
    // long would be stored whole. The limits are therefore checked here against the declared
    // sizes.
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic <> upper(Topic) OR TechnoteSource <> "
                     "upper(TechnoteSource) OR length(Topic) > 128 OR length(TechnoteSource) > 64"),
              "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE length(Technote) < 200"), "0");
    // count(DISTINCT Topic) skips NULL as well as repeats, so a difference of 0 means that each
    // sample has a topic and that no two share one.
    EXPECT_EQ(scalar("SELECT count(*) - count(DISTINCT Topic) FROM Notebin"), "0");
    // Taking out the CR LF pairs leaves only line feeds that stand alone. A body of "a CR LF b LF
    // c" becomes "ab LF c", still holds a line feed and would be counted.
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Technote LIKE '%' || char(10) || '%' AND "
                     "replace(Technote, char(13) || char(10), '') LIKE '%' || char(10) || '%'"),
              "0")
        << "body lines end with CR LF";
}

TEST_F(NotebinToolTest, CreateNeverOverwritesAFile)
{
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // notebin starts.
    std::ofstream(path) << "precious";
    const auto result = notebin({"create", path, "--samples"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("file exists"), std::string::npos) << result.errors;
    std::ifstream file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "precious");
}

TEST_F(NotebinToolTest, CreateInAMissingFolderFailsWithoutLeavingAFile)
{
    const auto target = dir.file("missing/Notebin.DB");
    const auto result = notebin({"create", target});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("No such file or directory"), std::string::npos) << result.errors;
    // The failed run must not leave even an empty file behind.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(NotebinToolTest, CheckReportsAHealthyTable)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    const auto result = notebin({"check", path});
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
    EXPECT_NE(result.output.find(path + ": OK"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("technotes: " + scalar("SELECT count(*) FROM Notebin")), std::string::npos);
    EXPECT_NE(result.output.find("Topic text(128)"), std::string::npos) << result.output;
}

class CheckUnopenableTest : public NotebinToolTest, public ::testing::WithParamInterface<UnopenableFile> {};

TEST_P(CheckUnopenableTest, ReportsWhatIsWrongAsTheProgramDoesAndFails)
{
    // The parameter plants its own kind of bad file at path and later names the lines that check
    // should print about it.
    GetParam().make(path);
    const auto result = notebin({"check", path});
    EXPECT_EQ(result.exitCode, 1);
    std::string expected = path + ": NOT OK\n";
    for (const auto& line : GetParam().linesFor(path))
        expected += "  " + line + "\n";
    // The whole output is compared, so an extra line fails the test too. Findings of check belong
    // on standard output even when it exits with 1, which is why the error stream must stay empty.
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Files, CheckUnopenableTest, ::testing::ValuesIn(UnopenableFile::all()),
                         [](const auto& info) { return std::string(info.param.name); });

class CheckDeclaredTypeTest : public NotebinToolTest, public ::testing::WithParamInterface<DeclaredType> {};

TEST_P(CheckDeclaredTypeTest, ReportsTheFieldAsTheProgramReadsIt)
{
    ASSERT_EQ(probe.execute(GetParam().table()), "");
    const auto result = notebin({"check", path});
    // A type that is refused must give exactly the listed lines. A type that is accepted shows up
    // only in the fields line, where Topic carries the type under test and its neighbours Category
    // and DelphiVersion read as memo.
    if (GetParam().refused()) {
        EXPECT_EQ(result.exitCode, 1);
        std::string expected = path + ": NOT OK\n";
        for (const auto& line : GetParam().refusalFor(path))
            expected += "  " + line + "\n";
        EXPECT_EQ(result.output, expected);
    } else {
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("  fields: Category memo, Topic " + std::string(GetParam().field) +
                                     ", DelphiVersion memo,"),
                  std::string::npos)
            << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CheckDeclaredTypeTest, ::testing::ValuesIn(DeclaredType::all()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotebinToolTest, CheckReportsADamagedTable)
{
    // The page size has to be set before the first table, because it is fixed once the database
    // has content. Small pages and 200 rows, T1 to T200, spread the data over enough pages for the
    // damage below.
    ASSERT_EQ(probe.execute("PRAGMA page_size = 1024; CREATE TABLE Notebin (Category, Topic, DelphiVersion, "
                            "TechnoteSource, Technote); CREATE INDEX ByTopic ON Notebin (Topic);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                            "INSERT INTO Notebin (Topic) SELECT 'T' || i FROM n;"),
              "");
    {
        // Scramble the index's pages, leaving the schema page whole.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 3 * 1024 + 100 = 3172 lies 100 bytes into page 4, and 2048 bytes from there end
        // at 5219, inside page 6. Page 1, which holds the schema, is untouched, so the file still
        // opens and the fault is left for the integrity check to find. Opening with both in and
        // out keeps the existing content, and the enclosing block closes the stream before notebin
        // runs.
        file.seekp(3 * 1024 + 100);
        file << std::string(2048, '\x07');
    }
    const auto result = notebin({"check", path});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find(path + ": NOT OK"), std::string::npos) << result.output;
    // The leading line break and two spaces make sure that the finding stands on an indented line
    // of its own.
    EXPECT_NE(result.output.find("\n  integrity: "), std::string::npos) << result.output;
}

TEST_F(NotebinToolTest, CheckChangesNothing)
{
    ASSERT_EQ(notebin({"create", path}).exitCode, 0);
    const auto before = fs::last_write_time(path);
    notebin({"check", path});
    EXPECT_EQ(fs::last_write_time(path), before);
}

// A change made to a fresh sample table, with the exit code and the text that check should give
// for it.
struct SearchIndex {
    const char* name;
    // Run after notebin create with samples. An empty string leaves the index just as create made
    // it.
    std::string statements;
    int exitCode;
    // Looked for anywhere in the output, so the rest of the report may vary.
    const char* finding;
};

void PrintTo(const SearchIndex& value, std::ostream* out) { *out << value.name; }

class CheckSearchIndexTest : public NotebinToolTest, public ::testing::WithParamInterface<SearchIndex> {};

// Takes away the index create made, for a case to make one of its own.
const std::string withoutIndex = "DROP TRIGGER NotebinTopicsInsert; DROP TRIGGER NotebinTopicsDelete; "
                                 "DROP TRIGGER NotebinTopicsUpdate; DROP TABLE NotebinTopics;";

// Relies on withoutIndex being defined above it, since objects in one source file are initialised
// in order. An FTS5 table with outside content starts with an empty index, so 'rebuild' is needed
// to read in the technotes that are already there.
const std::string makeIndex =
    withoutIndex +
    "CREATE VIRTUAL TABLE NotebinTopics USING fts5(Topic, content='Notebin', content_rowid='Id', "
    "tokenize='trigram');"
    "CREATE TRIGGER NotebinTopicsInsert AFTER INSERT ON Notebin BEGIN "
    "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END;"
    "INSERT INTO NotebinTopics(NotebinTopics) VALUES ('rebuild');";

TEST_P(CheckSearchIndexTest, ReportsWhetherTheIndexMatchesTheTable)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    ASSERT_EQ(probe.execute(GetParam().statements), "");
    // Taken after the statements have run, so that a later time can come only from check.
    const auto before = fs::last_write_time(path);
    const auto result = notebin({"check", path});
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.output;
    EXPECT_NE(result.output.find(GetParam().finding), std::string::npos) << result.output;
    EXPECT_EQ(fs::last_write_time(path), before);
}

// The triggers belong to Notebin and outlive NotebinTopics, so withoutIndex drops them by name;
// the last case leaves them behind on purpose. The cases that must fail build the index first and
// then change a topic or add a row with no trigger to pass it on. KeptInStepByCreatesTriggers goes
// through insert, rename, a topic set to NULL, a body change, a new Id, a new rowid and a delete.
// An index that keeps its own text, or no index, is reported but does not fail the check.
INSTANTIATE_TEST_SUITE_P(
    Indexes, CheckSearchIndexTest,
    ::testing::Values(
        SearchIndex{"MadeByCreate", "", 0, "search index: NotebinTopics matches the table"},
        SearchIndex{"KeptInStepByCreatesTriggers",
                    "INSERT INTO Notebin (Topic) VALUES ('ADDED LATER'); INSERT INTO Notebin (Category) VALUES ('X');"
                    "UPDATE Notebin SET Topic = 'RENAMED' WHERE Id = 3; UPDATE Notebin SET Topic = NULL WHERE Id = 4;"
                    "UPDATE Notebin SET Technote = 'BODY ONLY' WHERE Id = 5; UPDATE Notebin SET Id = 1000 WHERE Id = 6;"
                    "UPDATE Notebin SET rowid = 2000 WHERE Id = 8; DELETE FROM Notebin WHERE Id = 7;",
                    0, "search index: NotebinTopics matches the table"},
        SearchIndex{"None", withoutIndex, 0, "search index: none"},
        SearchIndex{"InStep", makeIndex, 0, "search index: NotebinTopics matches the table"},
        SearchIndex{"KeptByTriggers",
                    withoutIndex +
                    "CREATE VIRTUAL TABLE NotebinTopics USING fts5(Topic, content='Notebin', content_rowid='Id', "
                    "tokenize='trigram');"
                    "INSERT INTO NotebinTopics(NotebinTopics) VALUES ('rebuild');"
                    "CREATE TRIGGER NotebinTopicsInsert AFTER INSERT ON Notebin BEGIN "
                    "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END;"
                    "INSERT INTO Notebin (Topic) VALUES ('ADDED LATER');",
                    0, "search index: NotebinTopics matches the table"},
        SearchIndex{"TopicChangedBehindItsBack",
                    withoutIndex +
                    "CREATE VIRTUAL TABLE NotebinTopics USING fts5(Topic, content='Notebin', content_rowid='Id', "
                    "tokenize='trigram');"
                    "INSERT INTO NotebinTopics(NotebinTopics) VALUES ('rebuild');"
                    "UPDATE Notebin SET Topic = 'SOMETHING ELSE ENTIRELY' WHERE Id = 3;",
                    1, "search index: NotebinTopics does not match the table"},
        SearchIndex{"RowAddedWithoutIt",
                    withoutIndex +
                    "CREATE VIRTUAL TABLE NotebinTopics USING fts5(Topic, content='Notebin', content_rowid='Id', "
                    "tokenize='trigram');"
                    "INSERT INTO NotebinTopics(NotebinTopics) VALUES ('rebuild');"
                    "INSERT INTO Notebin (Topic) VALUES ('NOT IN THE INDEX');",
                    1, "search index: NotebinTopics does not match the table"},
        SearchIndex{"OwnText", withoutIndex + "CREATE VIRTUAL TABLE NotebinTopics USING fts5(Topic);", 0,
                    "search index: NotebinTopics keeps its own text"},
        SearchIndex{"TableDroppedTriggersLeft", "DROP TABLE NotebinTopics", 1,
                    "search index: NotebinTopics is gone but triggers that write to it are left, so changing "
                    "technotes fails: drop NotebinTopicsDelete, NotebinTopicsInsert, NotebinTopicsUpdate and run "
                    "notebin index"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotebinToolTest, BadCommandLinesSayWhatIsWrongThenWhereHelpIsInTwoLinesAndExitTwo)
{
    // Covers missing and surplus arguments, misspelt options such as --sample and --dryrun, an
    // option without its value, and values that are no proper number, such as many, -5 and cp437.
    const std::vector<std::string> lines[] = {
        {}, {"frobnicate"}, {"create"}, {"create", "a", "b"}, {"create", "a", "--sample"}, {"check"}, {"check", "a", "b"},
        {"import"}, {"import", "a"}, {"import", "a", "b", "--dryrun"}, {"import", "a", "b", "--code-page"},
        {"import", "a", "b", "--code-page", "cp437"}, {"export", "a"}, {"export", "a", "b", "c"},
        {"export", "a", "b", "--overwrite"}, {"generate", "a"}, {"generate", "a", "--count", "-5"},
        {"generate", "a", "--count", "many"}, {"generate", "a", "b", "--count", "5"},
        {"generate", "a", "--count", "5", "--seed", "x"}, {"index"}, {"index", "a", "b"}, {"backup", "a"},
        {"backup", "a", "b", "c"}, {"backup", "a", "b", "--force"}, {"restore"}, {"restore", "a"},
        {"restore", "a", "b", "c"}, {"restore", "a", "b", "--force"}, {"--version", "x"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line));
        const auto result = notebin(line);
        EXPECT_EQ(result.exitCode, 2);
        // Only a real command has help of its own. An empty line, an unknown word and --version
        // are pointed to the general help instead.
        const bool known = !line.empty() && line[0] != "frobnicate" && line[0] != "--version";
        // For {"create"} this is "Try 'notebin create --help'", and for {"frobnicate"} it is "Try
        // 'notebin --help'".
        const auto tryHelp = "Try 'notebin " + (known ? line[0] + " " : std::string()) + "--help'\n";
        // Must be an ASSERT, because the subtraction below is unsigned. With a shorter text it
        // would wrap round to a huge position and substr would throw.
        ASSERT_GT(result.errors.size(), tryHelp.size());
        EXPECT_EQ(result.errors.substr(result.errors.size() - tryHelp.size()), tryHelp);
        const auto problem = result.errors.substr(0, result.errors.size() - tryHelp.size());
        // The first line break must also be the last character, so the problem is exactly one
        // line.
        EXPECT_EQ(problem.find('\n'), problem.size() - 1) << "one line: " << problem;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 2) << result.errors;
        // rfind with position 0 can match only at the start, which makes it a test for a prefix.
        EXPECT_EQ(problem.rfind(known ? "notebin " + line[0] + ": " : "notebin: ", 0), 0u) << problem;
        EXPECT_EQ(result.output, "");
    }
    // The loop above checks only the form of the messages. These pairs pin the wording, one for
    // each of several kinds of mistake.
    const std::pair<std::vector<std::string>, const char*> said[] = {
        {{}, "notebin: no command given\n"},
        {{"frobnicate"}, "notebin: unknown command frobnicate\n"},
        {{"create", "a", "--sample"}, "notebin create: unknown option --sample\n"},
        {{"backup", "a"}, "notebin backup: backup takes a TABLE and a FILE\n"},
        {{"restore", "a"}, "notebin restore: restore takes a BACKUP and a TABLE\n"},
    };
    for (const auto& [line, problem] : said)
        EXPECT_EQ(notebin(line).errors.rfind(problem, 0), 0u) << problem;
}

TEST_F(NotebinToolTest, VersionIsTheProgramsVersion)
{
    const auto result = notebin({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // ZORVANE_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(result.output, "notebin (Zorvane) " ZORVANE_VERSION "\n");
    EXPECT_EQ(result.errors, "");
}

TEST_F(NotebinToolTest, HelpSaysWhatEachCommandDoes)
{
    const auto overview = notebin({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    EXPECT_NE(overview.output.find("notebin create PATH [--samples]"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin check PATH"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin import TABLE SOURCE... [--dry-run] [--code-page N]"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin export TABLE DIR [--force]"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin generate TABLE --count N [--seed S]"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin index TABLE"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin backup TABLE FILE"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin restore BACKUP TABLE"), std::string::npos);
    EXPECT_NE(overview.output.find("notebin --version"), std::string::npos);
    // Phrases that the help of each command must contain. They are matched byte for byte, so
    // wrapping matters: "nothing\nelse" expects the line to break just there, and wrapping a help
    // text anew can split another phrase.
    const std::pair<const char*, std::vector<const char*>> commands[] = {
        {"create", {"never overwritten", "notebin-partial", "NotebinById", "NotebinByTopic", "NotebinTopics",
                    "three triggers", "nothing\nelse"}},
        {"check", {"number of technotes", "search index", "earlier notebin", "block counts", "topic log",
                   "notebin index removes them", "no fault"}},
        {"import", {"extracted technote file", "Windows-1252", "Paradox table", "code page", "cut", "wrap",
                    "keeps those line breaks", "one transaction", "--dry-run"}},
        {"export", {"record number", "--force", "never overwritten", "CR LF", "technote source"}},
        {"generate", {"--seed", "3 to 12 words", "as notebin create does"}},
        {"index", {"NotebinById", "NotebinByTopic", "NotebinTopics", "row id", "renews", "removes", "NotebinBlocks",
                   "NotebinTopicLog", "left alone", "a line each"}},
        {"backup", {"while Zorvane", "one read transaction", "-wal", "never overwritten", "notebin check",
                    "close Zorvane", "notebin restore"}},
        {"restore", {"whole", "TABLE-shm", "TABLE.lck", "notebin check", "integrity", "notebin-partial", "TABLE-wal",
                     "TABLE-journal", "cannot see", "folder it", "rollback journal", "network"}},
    };
    // The checks inside do not stop the loop, so one run lists every phrase that is missing, each
    // with its command.
    for (const auto& [command, phrases] : commands) {
        const auto help = notebin({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        for (const auto* phrase : phrases)
            EXPECT_NE(help.output.find(phrase), std::string::npos) << command << ": " << phrase;
    }
}

}  // namespace
}  // namespace zorvane::test
