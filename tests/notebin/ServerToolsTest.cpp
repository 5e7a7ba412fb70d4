#include "NotebinToolFixture.h"
#include "PostgresServer.h"
#include "ServerAddress.h"
#include "ServerConnection.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace zorvane::test {
namespace {

constexpr const char* jsonHeader = "{\"format\":\"notebin-technotes\",\"version\":1,\"fields\":[\"Category\",\"Topic\","
                                   "\"DelphiVersion\",\"TechnoteSource\",\"Technote\"],\"count\":";

// A technote line of notebin's JSON Lines whose topic is `topic` and body `body` (JSON values).
std::string technoteLine(const std::string& topic, const std::string& body)
{
    return "{\"Category\":{\"text\":\"GENERAL\"},\"Topic\":" + topic +
           ",\"DelphiVersion\":null,\"TechnoteSource\":null,\"Technote\":" + body + "}\n";
}

// notebin check, index and import on a team's server, and the rights they need.
class ServerToolsTest : public NotebinToolTest {
protected:
    void SetUp() override
    {
        testServer().sql("DROP TABLE IF EXISTS notebin, notebin_changes; "
                         "DROP FUNCTION IF EXISTS notebin_count_change()");
        writeServerFile(serverFile, PostgresServer::superuser);
    }

    void writeServerFile(const std::string& file, const std::string& role) const
    {
        std::ofstream(file) << testServer().connectionString(role) << "\n";
    }

    // One value the server answers, as text (a blank as "NULL").
    static std::string serverValue(const std::string& query)
    {
        ServerConnection server(ServerAddress::parse(testServer().connectionString(), "the test"));
        const auto value = server.run(query).value(0, 0);
        if (std::holds_alternative<std::monostate>(value))
            return "NULL";
        if (const auto* number = std::get_if<std::int64_t>(&value))
            return std::to_string(*number);
        return std::get<std::string>(value);
    }

    static std::string changes() { return serverValue("SELECT changes FROM notebin_changes"); }

    // Every technote with its Id, to see that nothing changed.
    static std::string serverContent()
    {
        return serverValue("SELECT count(*) || ':' || coalesce(string_agg(id || '|' || coalesce(topic, 'NULL') || "
                           "'|' || coalesce(technote, 'NULL'), E'\\n' ORDER BY id), '') FROM notebin");
    }

    // A JSON Lines file of `good` technotes, then the line `last` when given.
    std::string jsonLines(const std::string& name, int good, const std::string& last = "") const
    {
        std::string text = jsonHeader + std::to_string(good + (last.empty() ? 0 : 1)) + "}\n";
        for (int i = 1; i <= good; ++i)
            text += technoteLine("{\"text\":\"IMPORTED " + std::to_string(i) + "\"}", "{\"text\":\"body\"}");
        writeFile(name, text + last);
        return dir.file(name);
    }

    ChildProcess::Result checked() const { return notebin({"check", serverFile}); }

    static void addRoleOnce(const std::string& role)
    {
        static std::set<std::string> added;
        if (added.insert(role).second)
            testServer().addRole(role, role + " password", true);
    }

    std::string serverFile = dir.file("Notebin.server");
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ServerToolsTest, ImportThenExportGivesBackTheSameLines)
{
    // Values of every kind the server holds: blank and empty apart, line ends
    // of every kind, characters of several bytes, text that looks like SQL.
    ASSERT_EQ(notebin({"create", path}).exitCode, 0);
    for (const auto* row : {
             "'TABS' || char(9) || 'IN', '  SPACES AROUND  ', ' 2.0 ', char(9), 'tab' || char(9) || 'end'",
             "'C' || char(13, 10) || 'R', 'LF' || char(10) || 'CR' || char(13) || 'END', char(10), char(13, 10), "
             "'crlf' || char(13, 10) || 'lf' || char(10) || 'cr' || char(13)",
             "NULL, '', NULL, '', ''",
             "'', NULL, '', NULL, NULL",
             "'CAFÉ €', '漢字 ✓ Ωμέγα 😀 \u202EREVERSED', 'Ü', 'ÆØÅ', 'emoji 😀' || char(10) || 'ß'",
             "replace(hex(zeroblob(40)), '00', 'é'), replace(hex(zeroblob(128)), '00', '😀'), "
             "replace(hex(zeroblob(16)), '00', '€'), replace(hex(zeroblob(64)), '00', 'ß'), "
             "replace(hex(zeroblob(100000)), '00', 'λ' || char(13, 10))",
             "'$1 '' \\ %_ \"x\"', 'Robert''); DROP TABLE notebin;--', NULL, NULL, 'ok'",
         })
        ASSERT_EQ(probe.execute("INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote) "
                                "VALUES (" + std::string(row) + ")"),
                  "");
    ASSERT_EQ(notebin({"export", path, dir.file("from-file")}).exitCode, 0);
    const auto exported = dir.file("from-file") + "/technotes.jsonl";

    ASSERT_EQ(notebin({"create", serverFile}).exitCode, 0);
    const auto before = changes();
    const auto imported = notebin({"import", serverFile, exported});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    EXPECT_TRUE(holds(imported.output, "Server: host=")) << imported.output;
    EXPECT_TRUE(holds(imported.output, ": imported 7 technotes")) << imported.output;
    EXPECT_NE(changes(), before) << "the change counter did not see the import";

    ASSERT_EQ(notebin({"export", serverFile, dir.file("from-server")}).exitCode, 0);
    EXPECT_EQ(contentOf(dir.file("from-server") + "/technotes.jsonl"), contentOf(exported));
}

TEST_F(ServerToolsTest, ImportedTechnotesTakeIdsAfterTheLargestAndOthersAfterThem)
{
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    const auto imported = notebin({"import", serverFile, jsonLines("more.jsonl", 1500)});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    EXPECT_EQ(serverValue("SELECT count(*) || ' ' || max(id) || ' ' || min(id) FROM notebin "
                          "WHERE topic LIKE 'IMPORTED %'"),
              "1500 1548 49");
    EXPECT_EQ(serverValue("SELECT id FROM notebin WHERE topic = 'IMPORTED 1500'"), "1548");
    testServer().sql("INSERT INTO notebin (topic) VALUES ('NEW')");
    EXPECT_EQ(serverValue("SELECT id FROM notebin WHERE topic = 'NEW'"), "1549");
}

TEST_F(ServerToolsTest, DryRunOnAServerReportsAndChangesNothing)
{
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    const auto before = serverContent() + changes();
    const auto result = notebin({"import", serverFile, jsonLines("dry.jsonl", 3), "--dry-run"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(holds(result.output, "would import 3 technotes (dry run: nothing was changed)")) << result.output;
    EXPECT_EQ(serverContent() + changes(), before);
}

struct Refused {
    const char* name;
    std::string badLine;  // after 1200 good technotes, more than one statement's worth
    std::string said;     // after the file's name
};

void PrintTo(const Refused& value, std::ostream* out) { *out << value.name; }

class ServerImportRefusalTest : public ServerToolsTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(ServerImportRefusalTest, IsNamedByLineAndNothingIsImported)
{
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    const auto before = serverContent() + changes();
    const auto source = jsonLines("refused.jsonl", 1200, GetParam().badLine);
    const auto result = notebin({"import", serverFile, source});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(holds(result.errors, source + GetParam().said)) << result.errors;
    EXPECT_EQ(serverContent() + changes(), before) << "a refused import changed the server";
}

INSTANTIATE_TEST_SUITE_P(
    Values, ServerImportRefusalTest,
    ::testing::Values(
        Refused{"NulAsJsonEscape", technoteLine("{\"text\":\"ok\"}", "{\"text\":\"N\\u0000UL\"}"),
                ": line 1202: Technote: \"text\" holds a NUL character"},
        Refused{"NulInHexText", technoteLine("{\"text\":\"ok\"}", "{\"text_hex\":\"4E00554C\"}"),
                ", line 1202: Technote: the server cannot hold this value: its text holds a NUL character; "
                "nothing was imported"},
        Refused{"NotUtf8", technoteLine("{\"text_hex\":\"43C3\"}", "null"),
                ", line 1202: Topic: the server cannot hold this value: its text is not UTF-8"},
        Refused{"Blob", technoteLine("{\"text\":\"ok\"}", "{\"blob_hex\":\"00FF\"}"),
                ", line 1202: Technote: the server cannot hold this value: it is a blob"},
        Refused{"Number", technoteLine("{\"integer\":42}", "null"),
                ", line 1202: Topic: the server cannot hold this value: it is stored as a number"}),
    [](const auto& info) { return std::string(info.param.name); });

const char* const madeBesideTheTable[] = {"index notebin_by_topic", "index notebin_topics", "table notebin_changes",
                                          "function notebin_count_change()", "trigger notebin_count_insert",
                                          "trigger notebin_count_delete", "trigger notebin_count_change"};

TEST_F(ServerToolsTest, CheckFindsAnIntactServerHealthy)
{
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    const auto result = checked();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(holds(result.output, ": OK\n")) << result.output;
    for (const auto* line : {"fields: Category text(40), Topic text(128), DelphiVersion text(16), TechnoteSource "
                             "text(64), Technote memo",
                             "technotes: 48", "database encoding: UTF8", "extension pg_trgm: there"})
        EXPECT_TRUE(holds(result.output, std::string("  ") + line + "\n")) << line << "\n" << result.output;
    for (const auto* made : madeBesideTheTable)
        EXPECT_TRUE(holds(result.output, std::string("  ") + made + ": as notebin makes it\n")) << made << "\n"
                                                                                             << result.output;
}

TEST_F(ServerToolsTest, CheckOfAServerWithoutTheTableSaysToCreateIt)
{
    const auto result = checked();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(holds(result.output, "NOT OK")) << result.output;
    EXPECT_TRUE(holds(result.output, "The server holds no table notebin. Make one with notebin create."))
        << result.output;
}

TEST_F(ServerToolsTest, IndexOnAnIntactServerHasNothingToDo)
{
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    const auto result = notebin({"index", serverFile});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(holds(result.output, ": has every index already\n")) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
}

struct Damage {
    const char* name;
    const char* sql;
    std::string finding;  // after the label
    bool healthy;         // whether check still calls the server OK
    bool altered;         // left by index for the user, who drops it as check says
    int technotesAdded = 0;  // by the damage, while the counter could not count them
};

void PrintTo(const Damage& value, std::ostream* out) { *out << value.name; }

class ServerDamageTest : public ServerToolsTest, public ::testing::WithParamInterface<Damage> {};

// The part of a finding that says what to run, in "drop it (SQL) and run".
std::string dropIn(const std::string& finding)
{
    const auto start = finding.find("drop it (");
    const auto end = finding.find(") and run notebin index");
    if (start == std::string::npos || end == std::string::npos)
        return {};
    return finding.substr(start + 9, end - start - 9);
}

TEST_P(ServerDamageTest, CheckNamesItAndIndexRepairsIt)
{
    const auto& damage = GetParam();
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    testServer().sql(damage.sql);

    const auto found = checked();
    EXPECT_EQ(found.exitCode, damage.healthy ? 0 : 1) << found.output;
    EXPECT_TRUE(holds(found.output, damage.finding)) << found.output;

    auto indexed = notebin({"index", serverFile});
    ASSERT_EQ(indexed.exitCode, 0) << indexed.errors;
    if (damage.altered) {
        EXPECT_TRUE(holds(indexed.output, ": left ")) << indexed.output;
        const auto drop = dropIn(found.output);
        ASSERT_FALSE(drop.empty()) << found.output;
        testServer().sql(drop);
        indexed = notebin({"index", serverFile});
        ASSERT_EQ(indexed.exitCode, 0) << indexed.errors;
    }
    EXPECT_TRUE(holds(indexed.output, ": added ")) << indexed.output;

    const auto repaired = checked();
    EXPECT_EQ(repaired.exitCode, 0) << repaired.output;
    for (const auto* made : madeBesideTheTable)
        EXPECT_TRUE(holds(repaired.output, std::string("  ") + made + ": as notebin makes it\n")) << made << "\n"
                                                                                               << repaired.output;
    EXPECT_EQ(serverValue("SELECT count(*) FROM notebin"), std::to_string(48 + damage.technotesAdded))
        << "index changed the technotes";
    // The counter counts again, the technotes too, whatever it missed meanwhile.
    const auto before = changes();
    testServer().sql("UPDATE notebin SET technote = 'changed' WHERE id = 1");
    EXPECT_NE(changes(), before);
    testServer().sql("INSERT INTO notebin (topic) VALUES ('COUNTED')");
    EXPECT_EQ(serverValue("SELECT technotes FROM notebin_changes"), serverValue("SELECT count(*) FROM notebin"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ServerDamageTest,
    ::testing::Values(
        Damage{"TrigramIndexDropped", "DROP INDEX notebin_topics",
               "  index notebin_topics: none; notebin index ", true, false},
        Damage{"TrigramIndexOnAnotherExpression",
               "DROP INDEX notebin_topics; CREATE INDEX notebin_topics ON notebin USING gin (topic gin_trgm_ops)",
               "  index notebin_topics: not as notebin makes it: drop it (DROP INDEX notebin_topics) and run "
               "notebin index ",
               true, true},
        Damage{"TopicIndexDropped", "DROP INDEX notebin_by_topic", "  index notebin_by_topic: none; notebin index ",
               true, false},
        Damage{"CounterTriggerDropped", "DROP TRIGGER notebin_count_change ON notebin",
               "  trigger notebin_count_change: none, and programs need it", false, false},
        Damage{"InsertsUncountedWhileTheirTriggerWasGone",
               "DROP TRIGGER notebin_count_insert ON notebin; INSERT INTO notebin (topic) VALUES ('A'), ('B')",
               "  trigger notebin_count_insert: none, and programs need it", false, false, 2},
        Damage{"DeletesUncountedWhileTheirTriggerWasGone",
               "DROP TRIGGER notebin_count_delete ON notebin; DELETE FROM notebin WHERE id <= 3",
               "  trigger notebin_count_delete: none, and programs need it", false, false, -3},
        Damage{"CounterFunctionWithAnotherBody",
               "CREATE OR REPLACE FUNCTION notebin_count_change() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
               "AS $$ BEGIN UPDATE notebin_changes SET changes = changes + 1; RETURN NULL; END $$",
               "  function notebin_count_change(): not as notebin makes it", false, true},
        Damage{"CounterWithoutItsCount", "ALTER TABLE notebin_changes DROP COLUMN technotes",
               "  table notebin_changes: not as notebin makes it", false, true},
        Damage{"CounterTriggerDisabled", "ALTER TABLE notebin DISABLE TRIGGER notebin_count_change",
               "  trigger notebin_count_change: not as notebin makes it, and programs need it", false, true},
        Damage{"CounterTriggerForEachRow",
               "DROP TRIGGER notebin_count_change ON notebin; CREATE TRIGGER notebin_count_change AFTER INSERT ON "
               "notebin FOR EACH ROW EXECUTE FUNCTION notebin_count_change()",
               "  trigger notebin_count_change: not as notebin makes it", false, true},
        Damage{"CounterDropped", "DROP TABLE notebin_changes", "  table notebin_changes: none, and programs need it",
               false, false},
        Damage{"CounterFunctionWithoutItsMakersRights", "ALTER FUNCTION notebin_count_change() SECURITY INVOKER",
               "  function notebin_count_change(): not as notebin makes it", false, true},
        Damage{"CounterFunctionDroppedWithItsTrigger", "DROP FUNCTION notebin_count_change() CASCADE",
               "  function notebin_count_change(): none", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerToolsTest, IndexReportsEachThingItMade)
{
    ASSERT_EQ(notebin({"create", serverFile}).exitCode, 0);
    testServer().sql("DROP INDEX notebin_topics; DROP TRIGGER notebin_count_change ON notebin");
    const auto result = notebin({"index", serverFile});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(holds(result.output, ": added index notebin_topics, trigger notebin_count_change\n"))
        << result.output;
}

TEST_F(ServerToolsTest, ARoleWithoutRightsIsToldPermissionDeniedAndNothingChanges)
{
    ASSERT_EQ(notebin({"create", serverFile, "--samples"}).exitCode, 0);
    testServer().sql("DROP INDEX notebin_topics");
    addRoleOnce("notebin_stranger");
    const auto strangerFile = dir.file("stranger/Notebin.server");
    std::filesystem::create_directories(dir.file("stranger"));
    writeServerFile(strangerFile, "notebin_stranger");
    const auto before = serverContent() + changes();

    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    const Case cases[] = {
        {{"import", strangerFile, jsonLines("stranger.jsonl", 2)},
         "permission denied: role notebin_stranger may not add technotes to table notebin"},
        {{"index", strangerFile},
         "permission denied: role notebin_stranger may not add indexes or the change counter to table notebin: "
         "only its owner, role zorvane, may"},
        {{"check", strangerFile}, "permission denied: role notebin_stranger may not read table notebin"},
        {{"export", strangerFile, dir.file("stranger-out")},
         "permission denied: role notebin_stranger may not read table notebin"},
    };
    for (const auto& given : cases) {
        const auto result = notebin(given.arguments);
        EXPECT_EQ(result.exitCode, 1) << given.arguments[0];
        EXPECT_TRUE(holds(result.errors + result.output, given.said))
            << given.arguments[0] << ": " << result.errors << result.output;
    }
    EXPECT_EQ(serverContent() + changes(), before);
    EXPECT_EQ(serverValue("SELECT to_regclass('notebin_topics') IS NULL"), "1") << "index made as another role";
}

TEST_F(ServerToolsTest, ATeamRoleImportsWithTheRightsCreatePrintsAndTheCounterSeesIt)
{
    const auto created = notebin({"create", serverFile});
    ASSERT_EQ(created.exitCode, 0) << created.errors;
    addRoleOnce("notebin_teammate");
    std::istringstream lines(created.output);
    const std::string role = " TO ROLE;";
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  GRANT ") && line.ends_with(role))
            testServer().sql(line.substr(2, line.size() - 2 - role.size()) + " TO notebin_teammate");
    }
    const auto teammateFile = dir.file("teammate/Notebin.server");
    std::filesystem::create_directories(dir.file("teammate"));
    writeServerFile(teammateFile, "notebin_teammate");

    const auto before = changes();
    const auto imported = notebin({"import", teammateFile, jsonLines("team.jsonl", 3)});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    EXPECT_EQ(serverValue("SELECT count(*) FROM notebin"), "3");
    EXPECT_NE(changes(), before);
    const auto checkedByTeammate = notebin({"check", teammateFile});
    EXPECT_EQ(checkedByTeammate.exitCode, 0) << checkedByTeammate.output;
}

}  // namespace
}  // namespace zorvane::test
