// notebin's commands on a table file and on a team's server: the same cases,
// each program running them on the engines it has.
#include "CommandTarget.h"
#include "SampleTechnotes.h"

#include <nlohmann/json.hpp>

namespace zorvane::test {
namespace {

using Json = nlohmann::ordered_json;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// notebin's JSON Lines as its format describes them, written here from the
// fields themselves: a header, then a line per technote, a blank as null;
// then `tail`, lines written by hand that the header counts as `tailCount`.
std::string jsonLinesOf(const std::vector<notebin::Technote>& technotes, const std::string& tail = "",
                        std::size_t tailCount = 0)
{
    // One line without indentation, characters beyond ASCII written as they are; the strict
    // handler throws on invalid UTF-8 instead of replacing it. Json is the ordered kind, so keys
    // keep the order they are added in and the text can be compared byte by byte.
    const auto line = [](const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::strict) + "\n"; };
    const char* const names[] = {"Category", "Topic", "DelphiVersion", "TechnoteSource", "Technote"};
    // The count covers the tail too, or an import would see more lines than the header announces.
    // A caller can also raise tailCount on purpose to get a header that promises too much.
    std::string text = line(Json{{"format", "notebin-technotes"}, {"version", 1}, {"fields", names},
                                 {"count", technotes.size() + tailCount}});
    for (const auto& technote : technotes) {
        Json fields = Json::object();
        const auto values = notebin::fieldsOf(technote);
        // Names and values are paired by position, so `names` must keep the order of fieldsOf. An
        // empty string becomes null here; a stored empty text, {"text":""}, can therefore only be
        // written through `tail`.
        for (std::size_t i = 0; i < values.size(); ++i)
            fields[names[i]] = values[i]->empty() ? Json(nullptr) : Json{{"text", *values[i]}};
        text += line(fields);
    }
    return text + tail;
}

// A technote of notebin's JSON Lines with this topic and body, in GENERAL.
notebin::Technote technote(const std::string& topic, const std::string& body)
{
    // The two empty fields come out as null in jsonLinesOf, so they are imported as blanks.
    return {.category = "GENERAL", .topic = topic, .delphiVersion = "", .technoteSource = "", .body = body};
}

// A way to call create: the options it gets and the technotes the table must then hold.
struct Created {
    const char* name;
    std::vector<std::string> options;
    std::vector<notebin::Technote> technotes;
};

// googletest finds this by argument lookup and shows the case by its name in failure messages
// instead of dumping its contents.
void PrintTo(const Created& value, std::ostream* out) { *out << value.name; }

const Created created[] = {
    {"Empty", {}, {}},
    {"WithSamples", {"--samples"}, notebin::sampleTechnotes()},
};

// The engine comes first in the tuple, where the base class reads it to make the target; the case
// is the second element.
class CreateTest : public CommandTargetTest<std::tuple<CommandEngine, Created>> {
protected:
    const Created& made() const { return std::get<1>(GetParam()); }

    // A failed ASSERT only returns from this helper, not from the test calling it, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to stop there as well.
    void create() const
    {
        const auto result = on("create", made().options);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_TRUE(result.output.starts_with(target->name() + ": created with " +
                                              std::to_string(made().technotes.size()) + " technotes\n"))
            << result.output;
    }
};

TEST_P(CreateTest, ThenCheckFindsTheTableHealthyWithItsFieldsAndCount)
{
    ASSERT_NO_FATAL_FAILURE(create());
    const auto checked = on("check");
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_TRUE(checked.output.starts_with(target->name() + ": OK\n")) << checked.output;
    const auto count = std::to_string(made().technotes.size());
    // Each line is searched with its indentation and both line ends, so that a count of 1 is not
    // found inside "technotes: 12".
    for (const auto& line : {std::string("fields: Category text(40), Topic text(128), DelphiVersion text(16), "
                                         "TechnoteSource text(64), Technote memo"),
                             "technotes: " + count})
        EXPECT_TRUE(holds(checked.output, "\n  " + line + "\n")) << line << "\n" << checked.output;
    // Read past notebin, so the count does not rest on its own report alone.
    EXPECT_EQ(target->scalar("SELECT count(*) FROM Notebin"), count);
}

TEST_P(CreateTest, ThenExportGivesItsTechnotesAsJsonLines)
{
    ASSERT_NO_FATAL_FAILURE(create());
    const auto exported = on("export", {dir.file("out")});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors;
    EXPECT_EQ(contentOf(dir.file("out/technotes.jsonl")), jsonLinesOf(made().technotes));
}

TEST_P(CreateTest, NeverReplacesATableThatIsThere)
{
    ASSERT_NO_FATAL_FAILURE(create());
    // This row sets the table apart from a newly created one. Without it, replacing an empty table
    // by another empty table would go unnoticed.
    target->sql("INSERT INTO Notebin (Topic) VALUES ('PRECIOUS')");
    const auto before = technotes();
    const auto again = on("create", made().options);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(holds(again.errors, say({.file = ": file exists", .server = " exists already; notebin never "
                                                                             "replaces a table"})))
        << again.errors;
    EXPECT_EQ(technotes(), before);
}

// Runs each test once per engine and Created case, named after both, such as the engine's name
// followed by "_Empty".
ZORVANE_COMMAND_CASES_WITH(CreateTest, ::testing::ValuesIn(created));

// A command that needs an existing table, with the arguments it takes beyond the TABLE.
struct Command {
    const char* name;
    std::vector<std::string> more;  // after the TABLE, in the test's folder
};

void PrintTo(const Command& value, std::ostream* out) { *out << value.name; }

const Command commands[] = {
    {"check", {}}, {"index", {}}, {"import", {"in.jsonl"}}, {"export", {"out"}},
};

class WithoutATableTest : public CommandTargetTest<std::tuple<CommandEngine, Command>> {};

TEST_P(WithoutATableTest, CommandsSayToCreateOneAndMakeNothing)
{
    const auto& command = std::get<1>(GetParam());
    // A well-formed file for import to read, so that the missing table is the only thing it can
    // fail on. The other commands ignore it.
    writeFile("in.jsonl", jsonLinesOf({technote("NEVER", "imported")}));
    std::vector<std::string> more;
    // The list holds bare names because the test's folder is not known until the test runs; here
    // they become full paths.
    for (const auto& name : command.more)
        more.push_back(dir.file(name));
    const auto result = on(command.name, more);
    EXPECT_EQ(result.exitCode, 1);
    // Both streams are searched, so the case holds whichever one a command reports on.
    const auto said = result.output + result.errors;
    EXPECT_TRUE(holds(said, say({.file = "The technote table does not exist",
                                 .server = "The server holds no table notebin"})))
        << said;
    EXPECT_TRUE(holds(said, "Make one with notebin create.")) << said;
    // create refuses a table that is there already, so its success shows that the failed command
    // left none. The count of 0 then shows that the technote "NEVER" was not kept anywhere either.
    const auto created = on("create");
    EXPECT_EQ(created.exitCode, 0) << "a table was left behind: " << created.errors;
    EXPECT_EQ(target->scalar("SELECT count(*) FROM Notebin"), "0");
}

ZORVANE_COMMAND_CASES_WITH(WithoutATableTest, ::testing::ValuesIn(commands));

// Values of every kind both engines hold: blank and empty apart, line ends of
// every kind, spaces kept, characters of several bytes, the longest values
// the fields allow, text that looks like SQL or JSON.
const std::vector<notebin::Technote> holdable = {
    {"TABS\tIN", "  SPACES AROUND  ", " 2.0 ", "\t", "tab\tend"},
    {"C\r\nR", "LF\nCR\rEND", "\n", "\r\n", "crlf\r\nlf\ncr\r"},
    {"", "", "", "", ""},
    {"CAFÉ €", "漢字 ✓ Ωμέγα 😀 \u202EREVERSED", "Ü", "ÆØÅ", "emoji 😀\nß"},
    {"$1 ' \\ %_ \"x\"", "Robert'); DROP TABLE notebin;--", "{\"text\":1}", "\x01\x1F\x7F", "ok"},
};

// Repeats whole characters, so `times` counts characters even where each takes several bytes in
// UTF-8.
std::string repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

class ImportTest : public CommandTest {
protected:
    // A JSON Lines file of these technotes, as export would write it.
    std::string source(const std::string& name, const std::vector<notebin::Technote>& technotes) const
    {
        writeFile(name, jsonLinesOf(technotes));
        return dir.file(name);
    }

    // Topics run from "IMPORTED 1" to "IMPORTED " and the count, so both order and completeness
    // can be read from them.
    static std::vector<notebin::Technote> numbered(int count)
    {
        std::vector<notebin::Technote> made;
        for (int i = 1; i <= count; ++i)
            made.push_back(technote("IMPORTED " + std::to_string(i), "body"));
        return made;
    }
};

TEST_P(ImportTest, ThenExportGivesBackTheSameBytes)
{
    auto technotes = holdable;
    // Each short field is filled to its limit as check reports it: 40, 128, 16 and 64 characters.
    // The characters take two to four bytes, the topic 512 in all, so a limit counted in bytes
    // would cut them. The memo is 400,000 bytes long, with a line end after each letter.
    technotes.push_back({repeated("é", 40), repeated("😀", 128), repeated("€", 16), repeated("ß", 64),
                         repeated("λ\r\n", 100000)});
    // Empty texts beside the blanks above: both engines keep "" as it was written.
    const auto lines = jsonLinesOf(technotes,
                                   "{\"Category\":{\"text\":\"\"},\"Topic\":{\"text\":\"\"},\"DelphiVersion\":"
                                   "{\"text\":\"\"},\"TechnoteSource\":null,\"Technote\":{\"text\":\"\"}}\n",
                                   1);
    writeFile("in.jsonl", lines);

    ASSERT_EQ(on("create").exitCode, 0);
    const auto imported = on("import", {dir.file("in.jsonl")});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    EXPECT_EQ(imported.errors, "") << "nothing cut";
    // Five technotes from `holdable`, the one with the longest values and the one in the tail.
    EXPECT_TRUE(holds(imported.output, target->name() + ": imported 7 technotes\n")) << imported.output;
    // One technote in `holdable` has a blank topic, and the tail's has an empty one. Each must be
    // found exactly once, or the engine has merged the two kinds.
    EXPECT_EQ(target->scalar("SELECT count(*) FROM Notebin WHERE Topic IS NULL"), "1");
    EXPECT_EQ(target->scalar("SELECT count(*) FROM Notebin WHERE Topic = ''"), "1");

    const auto exported = on("export", {dir.file("out")});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors;
    // Comparing with the imported text itself also covers the order of the technotes and null
    // against "".
    EXPECT_EQ(contentOf(dir.file("out/technotes.jsonl")), lines);
}

TEST_P(ImportTest, AddsAfterTheTechnotesThereInTheOrderOfTheFile)
{
    ASSERT_EQ(on("create", {"--samples"}).exitCode, 0);
    const auto imported = on("import", {source("more.jsonl", numbered(3))});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    const auto samples = notebin::sampleTechnotes().size();
    // This relies on the samples having the Ids 1 to `samples`, so that higher Ids are the
    // imported ones. Ordering by Id shows that they were given out in the order of the file.
    EXPECT_EQ(target->column("SELECT Topic FROM Notebin WHERE Id > " + std::to_string(samples) + " ORDER BY Id"),
              (std::vector<std::string>{"IMPORTED 1", "IMPORTED 2", "IMPORTED 3"}));
    EXPECT_EQ(target->scalar("SELECT count(*) FROM Notebin"), std::to_string(samples + 3));
}

TEST_P(ImportTest, DryRunReportsAndChangesNothing)
{
    ASSERT_EQ(on("create", {"--samples"}).exitCode, 0);
    // The digest includes Ids and tells blanks from empty texts, so a rewritten row shows as well
    // as an added one.
    const auto before = technotes();
    const auto result = on("import", {source("dry.jsonl", numbered(3)), "--dry-run"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(holds(result.output, target->name() + ": would import 3 technotes (dry run: nothing was changed)\n"))
        << result.output;
    EXPECT_EQ(technotes(), before);
}

ZORVANE_COMMAND_CASES(ImportTest);

// A fault in an import file: what follows the good technotes, and the message it must lead to.
struct Refusal {
    const char* name;
    std::string lines;    // after the good technotes
    std::size_t counted;  // technotes the header counts beyond the good ones
    std::string said;     // after the file's name
};

void PrintTo(const Refusal& value, std::ostream* out) { *out << value.name; }

// More good technotes than one statement of the server's takes, before the fault.
constexpr int goodBefore = 1200;
// A valid technote behind the fault. An import that skipped the bad line and went on would store
// it and change the digest.
const std::string goodAfter = "{\"Category\":null,\"Topic\":{\"text\":\"AFTER\"},\"DelphiVersion\":null,"
                              "\"TechnoteSource\":null,\"Technote\":null}\n";

const Refusal refusals[] = {
    {"NulAsJsonEscape",
     "{\"Category\":null,\"Topic\":{\"text\":\"N\\u0000UL\"},\"DelphiVersion\":null,\"TechnoteSource\":null,"
     "\"Technote\":null}\n" + goodAfter,
     2, ": line 1202: Topic: \"text\" holds a NUL character"},
    {"NotJson", "{\"Category\":\n" + goodAfter, 2, ": line 1202: not JSON"},
    {"FieldMissing", "{\"Topic\":null}\n" + goodAfter, 2, ": line 1202: the technote has no field Category"},
    {"UnknownKindOfValue",
     "{\"Category\":null,\"Topic\":{\"date\":\"today\"},\"DelphiVersion\":null,\"TechnoteSource\":null,"
     "\"Technote\":null}\n" + goodAfter,
     2, ": line 1202: Topic: unknown kind of value \"date\""},
    {"LastLineCutShort", goodAfter.substr(0, 30), 1, ": line 1202: the file ends inside this line"},
    {"FewerTechnotesThanTheHeaderSays", "", 1,
     ": the header announces 1201 technotes and the file holds 1200: it was cut short"},
};

class ImportRefusalTest : public CommandTargetTest<std::tuple<CommandEngine, Refusal>> {};

TEST_P(ImportRefusalTest, IsNamedByLineAndNothingIsImported)
{
    const auto& refusal = std::get<1>(GetParam());
    ASSERT_EQ(on("create", {"--samples"}).exitCode, 0);
    const auto before = technotes();
    std::vector<notebin::Technote> good;
    for (int i = 1; i <= goodBefore; ++i)
        good.push_back(technote("GOOD " + std::to_string(i), "body"));
    // The good technotes come first, so the import has already read them when it meets the fault
    // and must still keep none of them.
    writeFile("refused.jsonl", jsonLinesOf(good, refusal.lines, refusal.counted));

    const auto result = on("import", {dir.file("refused.jsonl")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(holds(result.errors, dir.file("refused.jsonl") + refusal.said)) << result.errors;
    EXPECT_FALSE(holds(result.output, "imported")) << result.output;
    // The samples made beforehand must be unchanged too, not just free of additions.
    EXPECT_EQ(technotes(), before) << "a refused import changed the technotes";
}

ZORVANE_COMMAND_CASES_WITH(ImportRefusalTest, ::testing::ValuesIn(refusals));

// An index notebin makes, taken away by another program.
struct Removed {
    // Becomes the last part of the test's name, so it must hold only letters, digits or
    // underscores.
    const char* name;
    CommandTarget::Words removal;
    CommandTarget::Words missing;  // what check says of it then, {TABLE} standing for notebin's argument
    CommandTarget::Words added;    // what index says it made
    CommandTarget::Words intact;   // what check says of it made again
    CommandTarget::Words there;    // SQL counting it
};

void PrintTo(const Removed& value, std::ostream* out) { *out << value.name; }

// In a table file the search index is a table with three triggers, which take four statements to
// remove; on the server it is a single index. Each case removes one index and leaves the other, so
// that index must repair just the one that is gone.
const Removed removals[] = {
    {"TrigramIndex",
     {.file = "DROP TRIGGER NotebinTopicsInsert; DROP TRIGGER NotebinTopicsDelete; DROP TRIGGER NotebinTopicsUpdate; "
              "DROP TABLE NotebinTopics;",
      .server = "DROP INDEX notebin_topics"},
     {.file = "  search index: none; notebin index adds NotebinTopics\n",
      .server = "  index notebin_topics: none; notebin index {TABLE} adds it\n"},
     {.file = "NotebinTopics", .server = "index notebin_topics"},
     {.file = "  search index: NotebinTopics matches the table\n",
      .server = "  index notebin_topics: as notebin makes it\n"},
     {.file = "SELECT count(*) FROM sqlite_schema WHERE name = 'NotebinTopics'",
      .server = "SELECT count(*) FROM pg_indexes WHERE indexname = 'notebin_topics'"}},
    {"TopicIndex", {.file = "DROP INDEX NotebinByTopic", .server = "DROP INDEX notebin_by_topic"},
     {.file = "  index by Topic: none; notebin index adds NotebinByTopic\n",
      .server = "  index notebin_by_topic: none; notebin index {TABLE} adds it\n"},
     {.file = "NotebinByTopic", .server = "index notebin_by_topic"},
     {.file = "  index by Topic: NotebinByTopic as notebin makes it\n",
      .server = "  index notebin_by_topic: as notebin makes it\n"},
     {.file = "SELECT count(*) FROM sqlite_schema WHERE name = 'NotebinByTopic'",
      .server = "SELECT count(*) FROM pg_indexes WHERE indexname = 'notebin_by_topic'"}},
};

class IndexTest : public CommandTargetTest<std::tuple<CommandEngine, Removed>> {
protected:
    const Removed& removed() const { return std::get<1>(GetParam()); }

    // Fills in the argument as the command line takes it, not the target's name that heads the
    // report. Only the server's words hold {TABLE}, and once at most; a table file's words are
    // returned unchanged.
    std::string missing() const
    {
        auto said = say(removed().missing);
        const std::string table = "{TABLE}";
        if (const auto at = said.find(table); at != std::string::npos)
            said.replace(at, table.size(), target->argument());
        return said;
    }
};

TEST_P(IndexTest, OnAnIntactTableHasNothingToDo)
{
    ASSERT_EQ(on("create", {"--samples"}).exitCode, 0);
    const auto before = technotes();
    const auto result = on("index");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, target->name() + ": has every index already\n");
    // Exactly one: neither missing nor made a second time.
    EXPECT_EQ(target->scalar(say(removed().there)), "1");
    EXPECT_EQ(technotes(), before);
}

TEST_P(IndexTest, MakesAgainWhatCheckFindsMissing)
{
    ASSERT_EQ(on("create", {"--samples"}).exitCode, 0);
    const auto before = technotes();
    target->sql(say(removed().removal));
    // Confirms that the removal worked. Otherwise the steps below could pass on an index that was
    // there all along.
    ASSERT_EQ(target->scalar(say(removed().there)), "0");

    const auto found = on("check");
    // A missing index is reported but does not make the check fail: the exit code stays 0.
    EXPECT_EQ(found.exitCode, 0) << found.output;
    EXPECT_TRUE(holds(found.output, missing())) << found.output;

    const auto indexed = on("index");
    ASSERT_EQ(indexed.exitCode, 0) << indexed.errors;
    // The whole output is compared, so naming the untouched index as added would fail here.
    EXPECT_EQ(indexed.output, target->name() + ": added " + say(removed().added) + "\n");
    EXPECT_EQ(target->scalar(say(removed().there)), "1");

    const auto repaired = on("check");
    EXPECT_EQ(repaired.exitCode, 0) << repaired.output;
    EXPECT_TRUE(holds(repaired.output, say(removed().intact))) << repaired.output;
    // Making the index again must not touch the technotes, their Ids included.
    EXPECT_EQ(technotes(), before);
    // A second run finds nothing left to add, so index can be repeated without effect.
    EXPECT_EQ(on("index").output, target->name() + ": has every index already\n");
}

// Both tests run for each removal; the one on an intact table uses only the case's counting query.
ZORVANE_COMMAND_CASES_WITH(IndexTest, ::testing::ValuesIn(removals));

}  // namespace
}  // namespace zorvane::test
