#include "EarlierNotebin.h"
#include "NotebinToolFixture.h"
#include "Table.h"
#include "TableFile.h"

#include <algorithm>

namespace zorvane::test {
namespace {

// What a table file holds of one thing notebin adds, and what Zorvane,
// notebin check and notebin index make of it. Each case starts from a table
// notebin create made now, with the sample technotes.
struct Addition {
    const char* name;
    std::string change;  // what another program or an earlier notebin did to it
    // What Zorvane uses: the full-text index, the index in row id order, the
    // narrowest index holding Topic ("-" for none).
    const char* used;
    std::string checkSays;  // its line in check's report; none when empty
    int checkExit;
    std::vector<std::string> indexSays;  // index's lines, each after "PATH: "
};

void PrintTo(const Addition& value, std::ostream* out) { *out << value.name; }

std::string unquoted(std::string name)
{
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    return name;
}

std::string usedBy(const TableFile& file)
{
    return std::string(file.hasTopicSearchIndex() ? "NotebinTopics" : "-") + " " +
           unquoted(file.indexes().rowidIndex().value_or("-")) + " " +
           unquoted(file.indexes().narrowestHolding({"Topic"}).value_or("-"));
}

std::vector<std::string> schemaOf(const std::string& path)
{
    return TableProbe(path).column("SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_schema "
                                   "ORDER BY name");
}

std::vector<std::string> outputLines(const std::string& output)
{
    std::vector<std::string> text;
    for (std::size_t at = 0; at < output.size();) {
        const auto end = output.find('\n', at);
        text.push_back(output.substr(at, end - at));
        at = end == std::string::npos ? output.size() : end + 1;
    }
    return text;
}

// The lines of check's report after the count of technotes, which tell of what notebin adds.
std::vector<std::string> additionLines(const std::string& report)
{
    const auto text = outputLines(report);
    auto at = std::find_if(text.begin(), text.end(),
                           [](const std::string& line) { return line.rfind("  technotes: ", 0) == 0; });
    std::vector<std::string> lines;
    while (at != text.end() && ++at != text.end())
        lines.push_back(at->substr(2));
    return lines;
}

std::vector<std::string> said(const std::string& path, const std::vector<std::string>& lines)
{
    std::vector<std::string> text;
    for (const auto& line : lines)
        text.push_back(path + ": " + line);
    return text;
}

const std::vector<std::string> asMadeNow = {"search index: NotebinTopics matches the table",
                                            "index by Id: NotebinById as notebin makes it",
                                            "index by Topic: NotebinByTopic as notebin makes it"};

class NotebinAdditionsTest : public NotebinToolTest, public ::testing::WithParamInterface<Addition> {
protected:
    // Zorvane saves a technote in it as a user would; false when that fails.
    bool programWrites() const
    {
        Table table;
        table.setDatabaseName(dir.path().string());
        table.Open();
        table.Insert();
        table.setText("Topic", "SAVED BY ZORVANE");
        try {
            table.Post();
            return true;
        } catch (const std::exception&) {
            table.Cancel();
            return false;
        }
    }
};

TEST_P(NotebinAdditionsTest, ZorvaneCheckAndIndexEachTreatItAsTheListSays)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    ASSERT_EQ(probe.execute(GetParam().change), "");
    const auto before = schemaOf(path);

    EXPECT_EQ(usedBy(*TableFile::open(path)), GetParam().used);
    // Here only triggers left writing to a table that is gone make the table unhealthy, and every change fail.
    EXPECT_EQ(programWrites(), GetParam().checkExit == 0);
    EXPECT_EQ(schemaOf(path), before) << "Zorvane never changes a table's structure";

    const auto check = notebin({"check", path});
    EXPECT_EQ(check.exitCode, GetParam().checkExit) << check.output;
    const auto reported = additionLines(check.output);
    if (GetParam().checkSays.empty())
        EXPECT_EQ(reported, asMadeNow);
    else
        EXPECT_NE(std::find(reported.begin(), reported.end(), GetParam().checkSays), reported.end()) << check.output;

    auto index = notebin({"index", path});
    EXPECT_EQ(index.exitCode, 0) << index.errors;
    EXPECT_EQ(outputLines(index.output), said(path, GetParam().indexSays));
    // What index says it left as it is, it left; all else is as notebin makes it now.
    const bool leftAsItIs = GetParam().indexSays.front().rfind("left ", 0) == 0;
    const auto made = dir.file("Made.DB");
    ASSERT_EQ(notebin({"create", made, "--samples"}).exitCode, 0);
    EXPECT_EQ(schemaOf(path), leftAsItIs ? before : schemaOf(made));
    index = notebin({"index", path});
    EXPECT_EQ(outputLines(index.output),
              said(path, leftAsItIs ? GetParam().indexSays : std::vector<std::string>{"has every index already"}));
}

const std::string withoutSearchIndex = "DROP TRIGGER NotebinTopicsInsert; DROP TRIGGER NotebinTopicsDelete; "
                                       "DROP TRIGGER NotebinTopicsUpdate; DROP TABLE NotebinTopics;";
const char* const allUsed = "NotebinTopics NotebinById NotebinByTopic";
const char* const nothingToDo = "has every index already";

INSTANTIATE_TEST_SUITE_P(
    SearchIndex, NotebinAdditionsTest,
    ::testing::Values(
        Addition{"Absent", withoutSearchIndex, "- NotebinById NotebinByTopic",
                 "search index: none; notebin index adds NotebinTopics", 0, {"added NotebinTopics"}},
        Addition{"TriggerChangedByHand",
                 "DROP TRIGGER NotebinTopicsUpdate; CREATE TRIGGER NotebinTopicsUpdate AFTER UPDATE OF Topic ON Notebin "
                 "BEGIN INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); "
                 "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END",
                 "- NotebinById NotebinByTopic",
                 "search index: NotebinTopics matches the table; not as notebin makes it, so Zorvane does not use it: "
                 "drop NotebinTopics and its triggers NotebinTopicsDelete, NotebinTopicsInsert, NotebinTopicsUpdate "
                 "and run notebin index",
                 0, {"left NotebinTopics as it is: not as notebin makes it (see notebin check)"}},
        Addition{"DroppedTriggersLeft", "DROP TABLE NotebinTopics", "- NotebinById NotebinByTopic",
                 "search index: NotebinTopics is gone but triggers that write to it are left, so changing technotes "
                 "fails: drop NotebinTopicsDelete, NotebinTopicsInsert, NotebinTopicsUpdate and run notebin index",
                 1, {"left NotebinTopics as it is: not as notebin makes it (see notebin check)"}},
        Addition{"Earlier", EarlierNotebin::searchIndexUpdate, "- NotebinById NotebinByTopic",
                 "search index: NotebinTopics matches the table; made by an earlier notebin, so Zorvane does not use "
                 "it: run notebin index to renew it",
                 0, {"renewed NotebinTopics"}},
        Addition{"Intact", "", allUsed, "search index: NotebinTopics matches the table", 0, {nothingToDo}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    IndexById, NotebinAdditionsTest,
    ::testing::Values(
        Addition{"Absent", "DROP INDEX NotebinById", "NotebinTopics - NotebinByTopic",
                 "index by Id: none; notebin index adds NotebinById", 0, {"added NotebinById"}},
        // Zorvane takes an index for what it holds, whatever its name.
        Addition{"OnAnotherColumn", "DROP INDEX NotebinById; CREATE INDEX NotebinById ON Notebin (Topic)",
                 "NotebinTopics - NotebinById",
                 "index by Id: NotebinById; not as notebin makes it: drop NotebinById and run notebin index", 0,
                 {"left NotebinById as it is: not as notebin makes it (see notebin check)"}},
        Addition{"Intact", "", allUsed, "index by Id: NotebinById as notebin makes it", 0, {nothingToDo}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    IndexByTopic, NotebinAdditionsTest,
    ::testing::Values(
        Addition{"Absent", "DROP INDEX NotebinByTopic", "NotebinTopics NotebinById -",
                 "index by Topic: none; notebin index adds NotebinByTopic", 0, {"added NotebinByTopic"}},
        Addition{"OnAnotherColumn", "DROP INDEX NotebinByTopic; CREATE INDEX NotebinByTopic ON Notebin (Category)",
                 "NotebinTopics NotebinById -",
                 "index by Topic: NotebinByTopic; not as notebin makes it: drop NotebinByTopic and run notebin index",
                 0, {"left NotebinByTopic as it is: not as notebin makes it (see notebin check)"}},
        Addition{"Intact", "", allUsed, "index by Topic: NotebinByTopic as notebin makes it", 0, {nothingToDo}}),
    [](const auto& info) { return std::string(info.param.name); });

// No longer made: what an earlier notebin made is its one form, and nothing uses it.
INSTANTIATE_TEST_SUITE_P(
    TopicLog, NotebinAdditionsTest,
    ::testing::Values(
        Addition{"Absent", "", allUsed, "", 0, {nothingToDo}},
        Addition{"TriggerChangedByHand",
                 EarlierNotebin::topicLog +
                     "DROP TRIGGER NotebinTopicLogUpdate; CREATE TRIGGER NotebinTopicLogUpdate AFTER UPDATE OF Topic "
                     "ON Notebin BEGIN INSERT INTO NotebinTopicLog (Id) VALUES (new.Id); END",
                 allUsed,
                 "topic log: NotebinTopicLog or its triggers are not as notebin made them, and no longer used: drop "
                 "NotebinTopicLog and its triggers NotebinTopicLogDelete, NotebinTopicLogInsert, NotebinTopicLogTrim, "
                 "NotebinTopicLogUpdate",
                 0, {"left NotebinTopicLog as it is: not as notebin makes it (see notebin check)"}},
        Addition{"DroppedTriggersLeft", EarlierNotebin::topicLog + "DROP TABLE NotebinTopicLog", allUsed,
                 "topic log: NotebinTopicLog is gone but triggers that write to it are left, so changing technotes "
                 "fails: drop NotebinTopicLogDelete, NotebinTopicLogInsert, NotebinTopicLogUpdate and run notebin "
                 "index",
                 1, {"left NotebinTopicLog as it is: not as notebin makes it (see notebin check)"}},
        Addition{"Earlier", EarlierNotebin::topicLog, allUsed,
                 "topic log: NotebinTopicLog and its triggers, made by an earlier notebin, are no longer used but "
                 "still run on every change: run notebin index to remove them",
                 0,
                 {"removed the topic log NotebinTopicLog, no longer used, and its triggers NotebinTopicLogDelete, "
                  "NotebinTopicLogInsert, NotebinTopicLogTrim, NotebinTopicLogUpdate"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BlockCounts, NotebinAdditionsTest,
    ::testing::Values(
        Addition{"Absent", "", allUsed, "", 0, {nothingToDo}},
        Addition{"TriggerDroppedByHand", EarlierNotebin::blockCounts + "DROP TRIGGER NotebinBlocksMove", allUsed,
                 "block counts: NotebinBlocks or its triggers are not as notebin made them, and no longer used: drop "
                 "NotebinBlocks and its triggers NotebinBlocksDelete, NotebinBlocksInsert",
                 0, {"left NotebinBlocks as it is: not as notebin makes it (see notebin check)"}},
        Addition{"DroppedTriggersLeft", EarlierNotebin::blockCounts + "DROP TABLE NotebinBlocks", allUsed,
                 "block counts: NotebinBlocks is gone but triggers that write to it are left, so changing technotes "
                 "fails: drop NotebinBlocksDelete, NotebinBlocksInsert, NotebinBlocksMove and run notebin index",
                 1, {"left NotebinBlocks as it is: not as notebin makes it (see notebin check)"}},
        Addition{"Earlier", EarlierNotebin::blockCounts, allUsed,
                 "block counts: NotebinBlocks and its triggers, made by an earlier notebin, are no longer used but "
                 "still run on every change: run notebin index to remove them",
                 0,
                 {"removed the block counts NotebinBlocks, no longer used, and its triggers NotebinBlocksDelete, "
                  "NotebinBlocksInsert, NotebinBlocksMove"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A table as the last notebin before this one made it: one run of index brings it to today's.
TEST_F(NotebinToolTest, IndexRemovesWhatAnEarlierNotebinMadeAndRenewsTheRestInOneRun)
{
    ASSERT_EQ(notebin({"create", path, "--samples"}).exitCode, 0);
    ASSERT_EQ(probe.execute(EarlierNotebin::searchIndexUpdate + EarlierNotebin::blockCounts + EarlierNotebin::topicLog +
                            "UPDATE Notebin SET Topic = 'CHANGED BY AN EARLIER ZORVANE' WHERE Id = 3"),
              "");
    const auto content = tableContent();
    const auto check = notebin({"check", path});
    EXPECT_EQ(check.exitCode, 0) << "Zorvane works on it as it is: " << check.output;
    EXPECT_NE(check.output.find(path + ": OK\n"), std::string::npos) << check.output;

    const auto index = notebin({"index", path});
    EXPECT_EQ(index.exitCode, 0) << index.errors;
    EXPECT_EQ(index.output, path + ": renewed NotebinTopics\n" + path +
                                ": removed the topic log NotebinTopicLog, no longer used, and its triggers "
                                "NotebinTopicLogDelete, NotebinTopicLogInsert, NotebinTopicLogTrim, "
                                "NotebinTopicLogUpdate\n" +
                                path +
                                ": removed the block counts NotebinBlocks, no longer used, and its triggers "
                                "NotebinBlocksDelete, NotebinBlocksInsert, NotebinBlocksMove\n");
    EXPECT_EQ(tableContent(), content);
    const auto made = dir.file("Made.DB");
    ASSERT_EQ(notebin({"create", made, "--samples"}).exitCode, 0);
    EXPECT_EQ(schemaOf(path), schemaOf(made));
    const auto after = notebin({"check", path});
    EXPECT_EQ(after.exitCode, 0) << after.output;
    EXPECT_EQ(additionLines(after.output), asMadeNow);
}

}  // namespace
}  // namespace zorvane::test
