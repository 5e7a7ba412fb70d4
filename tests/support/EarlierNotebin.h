#pragma once

#include <string>

namespace zorvane::test {

// What earlier notebins added to a table and today's no longer makes, as they
// wrote it: read back from the schema of tables they created, so that a test
// sees today's notebin recognise the real thing.
struct EarlierNotebin {
    // The update trigger of the full-text index before it saw SET rowid.
    static inline const std::string searchIndexUpdate =
        "DROP TRIGGER NotebinTopicsUpdate; "
        "CREATE TRIGGER NotebinTopicsUpdate AFTER UPDATE OF Id, Topic ON Notebin BEGIN INSERT INTO "
        "NotebinTopics(NotebinTopics, rowid, Topic) VALUES ('delete', old.Id, old.Topic); INSERT INTO "
        "NotebinTopics(rowid, Topic) VALUES (new.Id, new.Topic); END;";

    static inline const std::string topicLog =
        "CREATE TABLE NotebinTopicLog (Seq INTEGER PRIMARY KEY, Id INTEGER NOT NULL);"
        "CREATE TRIGGER NotebinTopicLogInsert AFTER INSERT ON Notebin BEGIN INSERT INTO NotebinTopicLog (Id) VALUES "
        "(new.Id); END;"
        "CREATE TRIGGER NotebinTopicLogDelete AFTER DELETE ON Notebin BEGIN INSERT INTO NotebinTopicLog (Id) VALUES "
        "(old.Id); END;"
        "CREATE TRIGGER NotebinTopicLogUpdate AFTER UPDATE ON Notebin WHEN old.Id IS NOT new.Id OR old.Topic IS NOT "
        "new.Topic BEGIN INSERT INTO NotebinTopicLog (Id) VALUES (old.Id), (new.Id); END;"
        "CREATE TRIGGER NotebinTopicLogTrim AFTER INSERT ON NotebinTopicLog WHEN new.Seq % 1024 = 0 BEGIN DELETE FROM "
        "NotebinTopicLog WHERE Seq <= new.Seq - 65536; END;";

    static inline const std::string blockCounts =
        "CREATE TABLE NotebinBlocks (Block INTEGER PRIMARY KEY, Technotes INTEGER NOT NULL);"
        "INSERT INTO NotebinBlocks (Block, Technotes) SELECT Id >> 10, count(*) FROM Notebin GROUP BY Id >> 10;"
        "CREATE TRIGGER NotebinBlocksInsert AFTER INSERT ON Notebin BEGIN INSERT OR REPLACE INTO NotebinBlocks "
        "(Block, Technotes) SELECT new.Id >> 10, count(*) FROM Notebin WHERE Id BETWEEN (new.Id >> 10) << 10 AND "
        "((new.Id >> 10) << 10) + 1023; END;"
        "CREATE TRIGGER NotebinBlocksDelete AFTER DELETE ON Notebin BEGIN UPDATE NotebinBlocks SET Technotes = "
        "Technotes - 1 WHERE Block = old.Id >> 10; DELETE FROM NotebinBlocks WHERE Block = old.Id >> 10 AND "
        "Technotes <= 0; END;"
        "CREATE TRIGGER NotebinBlocksMove AFTER UPDATE ON Notebin WHEN old.Id IS NOT new.Id BEGIN UPDATE "
        "NotebinBlocks SET Technotes = Technotes - 1 WHERE Block = old.Id >> 10; INSERT OR REPLACE INTO "
        "NotebinBlocks (Block, Technotes) SELECT new.Id >> 10, count(*) FROM Notebin WHERE Id BETWEEN (new.Id >> "
        "10) << 10 AND ((new.Id >> 10) << 10) + 1023; DELETE FROM NotebinBlocks WHERE Block = old.Id >> 10 AND "
        "Technotes <= 0; END;";
};

}  // namespace zorvane::test
