#include "NotebinAdditions.h"

#include "Statement.h"

#include <algorithm>

namespace zorvane {
namespace {

// How much the full-text index gathers before it writes a segment while it is
// built: fewer, larger segments spare it merging them again and again.
// Later changes flush it at SQLite's usual size.
constexpr int buildHashBytes = 64 * 1024 * 1024;
constexpr int defaultHashBytes = 1024 * 1024;

std::string topicsHashSize(int bytes)
{
    return "INSERT INTO NotebinTopics(NotebinTopics, rank) VALUES ('hashsize', " + std::to_string(bytes) + ")";
}

constexpr const char* topicsCreate =
    "CREATE VIRTUAL TABLE NotebinTopics USING fts5(Topic, content='Notebin', content_rowid='Id', tokenize='trigram')";
// External content: a row leaves the index only when told its old text.
constexpr const char* topicsInsert =
    "CREATE TRIGGER NotebinTopicsInsert AFTER INSERT ON Notebin BEGIN "
    "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END";
constexpr const char* topicsDelete =
    "CREATE TRIGGER NotebinTopicsDelete AFTER DELETE ON Notebin BEGIN "
    "INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); END";
// It names no columns, so that a row id changed by SET rowid is told as well.
constexpr const char* topicsUpdate =
    "CREATE TRIGGER NotebinTopicsUpdate AFTER UPDATE ON Notebin "
    "WHEN old.Id IS NOT new.Id OR old.Topic IS NOT new.Topic BEGIN "
    "INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); "
    "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END";
// An earlier notebin's, which missed SET rowid: its index may lack rows.
constexpr const char* topicsUpdateOfIdAndTopic =
    "CREATE TRIGGER NotebinTopicsUpdate AFTER UPDATE OF Id, Topic ON Notebin BEGIN "
    "INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); "
    "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END";

std::vector<NotebinAdditions::Addition> additions()
{
    using Addition = NotebinAdditions::Addition;
    using Check = NotebinAdditions::Check;
    return {
        // The full-text index first (searchIndex() relies on it): the others' fresh pages would crowd the
        // cache it is built in.
        Addition{
            .name = NotebinAdditions::searchIndexName,
            .label = "search index",
            .made = {{topicsCreate, {topicsInsert, topicsDelete, topicsUpdate}}},
            .earlier = {{topicsCreate, {topicsInsert, topicsDelete, topicsUpdateOfIdAndTopic}}},
            .fillSql = {topicsHashSize(buildHashBytes), "INSERT INTO NotebinTopics(NotebinTopics) VALUES ('rebuild')",
                        topicsHashSize(defaultHashBytes)},
            .needsIdAsRowid = true,
            .usedOnlyAsMade = true,
            .check = Check::SchemaAndEntries,
        },
        // Counts and record numbers read it instead of the technotes' bodies.
        Addition{
            .name = "NotebinById",
            .label = "index by Id",
            .made = {{"CREATE INDEX NotebinById ON Notebin (Id)", {}}},
            .needsIdAsRowid = true,
        },
        // Searches that scan read it instead of the technotes' bodies.
        Addition{
            .name = "NotebinByTopic",
            .label = "index by Topic",
            .made = {{"CREATE INDEX NotebinByTopic ON Notebin (Topic)", {}}},
        },
        // Withdrawn: the row ids whose topic changed, which an in-memory copy of the topics followed.
        Addition{
            .name = "NotebinTopicLog",
            .label = "topic log",
            .earlier = {{"CREATE TABLE NotebinTopicLog (Seq INTEGER PRIMARY KEY, Id INTEGER NOT NULL)",
                         {"CREATE TRIGGER NotebinTopicLogInsert AFTER INSERT ON Notebin BEGIN "
                          "INSERT INTO NotebinTopicLog (Id) VALUES (new.Id); END",
                          "CREATE TRIGGER NotebinTopicLogDelete AFTER DELETE ON Notebin BEGIN "
                          "INSERT INTO NotebinTopicLog (Id) VALUES (old.Id); END",
                          "CREATE TRIGGER NotebinTopicLogUpdate AFTER UPDATE ON Notebin "
                          "WHEN old.Id IS NOT new.Id OR old.Topic IS NOT new.Topic BEGIN "
                          "INSERT INTO NotebinTopicLog (Id) VALUES (old.Id), (new.Id); END",
                          "CREATE TRIGGER NotebinTopicLogTrim AFTER INSERT ON NotebinTopicLog WHEN new.Seq % 1024 = 0 "
                          "BEGIN DELETE FROM NotebinTopicLog WHERE Seq <= new.Seq - 65536; END"}}},
        },
        // Withdrawn: the technotes in each block of 1,024 row ids, which record numbers were counted from.
        Addition{
            .name = "NotebinBlocks",
            .label = "block counts",
            .earlier = {{"CREATE TABLE NotebinBlocks (Block INTEGER PRIMARY KEY, Technotes INTEGER NOT NULL)",
                         {"CREATE TRIGGER NotebinBlocksInsert AFTER INSERT ON Notebin BEGIN "
                          "INSERT OR REPLACE INTO NotebinBlocks (Block, Technotes) SELECT new.Id >> 10, count(*) "
                          "FROM Notebin WHERE Id BETWEEN (new.Id >> 10) << 10 AND ((new.Id >> 10) << 10) + 1023; END",
                          "CREATE TRIGGER NotebinBlocksDelete AFTER DELETE ON Notebin BEGIN "
                          "UPDATE NotebinBlocks SET Technotes = Technotes - 1 WHERE Block = old.Id >> 10; "
                          "DELETE FROM NotebinBlocks WHERE Block = old.Id >> 10 AND Technotes <= 0; END",
                          "CREATE TRIGGER NotebinBlocksMove AFTER UPDATE ON Notebin WHEN old.Id IS NOT new.Id BEGIN "
                          "UPDATE NotebinBlocks SET Technotes = Technotes - 1 WHERE Block = old.Id >> 10; "
                          "INSERT OR REPLACE INTO NotebinBlocks (Block, Technotes) SELECT new.Id >> 10, count(*) "
                          "FROM Notebin WHERE Id BETWEEN (new.Id >> 10) << 10 AND ((new.Id >> 10) << 10) + 1023; "
                          "DELETE FROM NotebinBlocks WHERE Block = old.Id >> 10 AND Technotes <= 0; END"}}},
        },
    };
}

std::vector<std::string> sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

bool holds(const std::vector<std::string>& sortedSql, const NotebinAdditions::Form& form)
{
    auto texts = form.triggerSql;
    texts.push_back(form.createSql);
    return sorted(std::move(texts)) == sortedSql;
}

NotebinAdditions::State stateOf(const NotebinAdditions::Addition& addition, const std::vector<std::string>& sql)
{
    using State = NotebinAdditions::State;
    if (sql.empty())
        return State::Absent;
    const auto sortedSql = sorted(sql);
    if (addition.made && holds(sortedSql, *addition.made))
        return State::Intact;
    const bool earlier = std::any_of(addition.earlier.begin(), addition.earlier.end(),
                                     [&](const NotebinAdditions::Form& form) { return holds(sortedSql, form); });
    return earlier ? State::Earlier : State::Altered;
}

}  // namespace

const std::vector<NotebinAdditions::Addition>& NotebinAdditions::all()
{
    static const auto list = additions();
    return list;
}

const NotebinAdditions::Addition& NotebinAdditions::searchIndex() { return all().front(); }

NotebinAdditions::Found NotebinAdditions::find(Connection& connection, const Addition& addition)
{
    Found found;
    std::vector<std::string> sql;
    Statement query(connection, "SELECT type, name, sql FROM main.sqlite_schema WHERE name = ?1 COLLATE NOCASE OR "
                                "(type = 'trigger' AND instr(lower(sql), lower(?1)) > 0) ORDER BY name");
    query.bind(1, addition.name);
    while (query.step()) {
        auto type = query.text(0);
        if (type == "trigger")
            found.triggers.push_back(query.text(1));
        else
            found.objectType = std::move(type);
        sql.push_back(query.text(2));
    }
    found.state = stateOf(addition, sql);
    return found;
}

bool NotebinAdditions::usable(Connection& connection, const Addition& addition, bool idIsRowid)
{
    // One that knows rows by Id holds other rows than the table's where Id is not the row id.
    if (addition.withdrawn() || (addition.needsIdAsRowid && !idIsRowid))
        return false;
    const auto found = find(connection, addition);
    return addition.usedOnlyAsMade ? found.state == State::Intact : found.objectType.has_value();
}

}  // namespace zorvane
