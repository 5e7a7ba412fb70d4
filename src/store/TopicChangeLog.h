#pragma once

#include "Connection.h"

#include <array>

namespace zorvane {

// The row ids whose topic changed, in the order of the changes, a table
// notebin gives the technote table and keeps by triggers whatever program
// changes it: a copy of the topics kept in memory learns from it what to
// read again. It keeps the last 65,536 changes; a copy further behind is
// made again. Trusted only when it and its triggers are exactly as notebin
// made them.
class TopicChangeLog {
public:
    static constexpr const char* name = "NotebinTopicLog";
    // Seq only grows: the newest entry is never trimmed, so a new one is always above it.
    static constexpr const char* createSql =
        "CREATE TABLE NotebinTopicLog (Seq INTEGER PRIMARY KEY, Id INTEGER NOT NULL)";
    // A row id that changes (SET rowid included) is told as the old and the
    // new one; INSERT OR REPLACE, which removes the row it replaces without a
    // delete trigger, keeps the row id and is told by the insert.
    static constexpr std::array<const char*, 4> triggerSql = {
        "CREATE TRIGGER NotebinTopicLogInsert AFTER INSERT ON Notebin BEGIN "
        "INSERT INTO NotebinTopicLog (Id) VALUES (new.Id); END",
        "CREATE TRIGGER NotebinTopicLogDelete AFTER DELETE ON Notebin BEGIN "
        "INSERT INTO NotebinTopicLog (Id) VALUES (old.Id); END",
        "CREATE TRIGGER NotebinTopicLogUpdate AFTER UPDATE ON Notebin "
        "WHEN old.Id IS NOT new.Id OR old.Topic IS NOT new.Topic BEGIN "
        "INSERT INTO NotebinTopicLog (Id) VALUES (old.Id), (new.Id); END",
        "CREATE TRIGGER NotebinTopicLogTrim AFTER INSERT ON NotebinTopicLog WHEN new.Seq % 1024 = 0 BEGIN "
        "DELETE FROM NotebinTopicLog WHERE Seq <= new.Seq - 65536; END",
    };

    static bool inPlace(Connection& connection);
};

}  // namespace zorvane
