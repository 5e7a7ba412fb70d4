#pragma once

#include "Connection.h"

#include <array>

namespace zorvane {

// The full-text index of topics notebin gives a table: an FTS5 trigram index
// over Topic that reads its text from table Notebin, kept in step by triggers
// whatever program changes the table. A search trusts it only when it and its
// triggers are exactly as notebin made them.
class TopicSearchIndex {
public:
    static constexpr const char* name = "NotebinTopics";
    static constexpr const char* createSql =
        "CREATE VIRTUAL TABLE NotebinTopics USING fts5(Topic, content='Notebin', content_rowid='Id', "
        "tokenize='trigram')";
    // External content: a row leaves the index only when told its old text.
    // The update trigger names no columns, so that a row id changed by
    // SET rowid is told as well.
    static constexpr std::array<const char*, 3> triggerSql = {
        "CREATE TRIGGER NotebinTopicsInsert AFTER INSERT ON Notebin BEGIN "
        "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END",
        "CREATE TRIGGER NotebinTopicsDelete AFTER DELETE ON Notebin BEGIN "
        "INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); END",
        "CREATE TRIGGER NotebinTopicsUpdate AFTER UPDATE ON Notebin "
        "WHEN old.Id IS NOT new.Id OR old.Topic IS NOT new.Topic BEGIN "
        "INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); "
        "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END",
    };

    // What notebin made before: its update trigger missed SET rowid.
    static constexpr const char* outdatedUpdateSql =
        "CREATE TRIGGER NotebinTopicsUpdate AFTER UPDATE OF Id, Topic ON Notebin BEGIN "
        "INSERT INTO NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); "
        "INSERT INTO NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END";

    static bool inPlace(Connection& connection);
    // Made by an earlier notebin, with the outdated update trigger.
    static bool outdated(Connection& connection);
};

}  // namespace zorvane
