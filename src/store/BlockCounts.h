#pragma once

#include "Connection.h"

#include <array>

namespace zorvane {

// How many technotes each block of 1,024 row ids holds, a table notebin gives
// the technote table and keeps in step by triggers whatever program changes
// it: the count, a record number or the row at a number come from a thousand
// small rows instead of a walk through a million index entries. Trusted only
// when it and its triggers are exactly as notebin made them.
class BlockCounts {
public:
    static constexpr const char* name = "NotebinBlocks";
    static constexpr int blockBits = 10;
    static constexpr const char* createSql =
        "CREATE TABLE NotebinBlocks (Block INTEGER PRIMARY KEY, Technotes INTEGER NOT NULL)";
    static constexpr const char* fillSql =
        "INSERT INTO NotebinBlocks (Block, Technotes) SELECT Id >> 10, count(*) FROM Notebin GROUP BY Id >> 10";
    // An insert recounts its block rather than adding one: INSERT OR REPLACE
    // removes the row it replaces without a delete trigger. A row id that
    // changes (UPDATE OF Id would miss SET rowid) leaves one block and joins another.
    static constexpr std::array<const char*, 3> triggerSql = {
        "CREATE TRIGGER NotebinBlocksInsert AFTER INSERT ON Notebin BEGIN "
        "INSERT OR REPLACE INTO NotebinBlocks (Block, Technotes) SELECT new.Id >> 10, count(*) FROM Notebin "
        "WHERE Id BETWEEN (new.Id >> 10) << 10 AND ((new.Id >> 10) << 10) + 1023; END",
        "CREATE TRIGGER NotebinBlocksDelete AFTER DELETE ON Notebin BEGIN "
        "UPDATE NotebinBlocks SET Technotes = Technotes - 1 WHERE Block = old.Id >> 10; "
        "DELETE FROM NotebinBlocks WHERE Block = old.Id >> 10 AND Technotes <= 0; END",
        "CREATE TRIGGER NotebinBlocksMove AFTER UPDATE ON Notebin WHEN old.Id IS NOT new.Id BEGIN "
        "UPDATE NotebinBlocks SET Technotes = Technotes - 1 WHERE Block = old.Id >> 10; "
        "INSERT OR REPLACE INTO NotebinBlocks (Block, Technotes) SELECT new.Id >> 10, count(*) FROM Notebin "
        "WHERE Id BETWEEN (new.Id >> 10) << 10 AND ((new.Id >> 10) << 10) + 1023; "
        "DELETE FROM NotebinBlocks WHERE Block = old.Id >> 10 AND Technotes <= 0; END",
    };
    // Blocks whose stored count differs from the table's, the table's own count beside it.
    static constexpr const char* mismatchSql =
        "SELECT coalesce(b.Block, t.Block) AS Block, b.Technotes AS Stored, t.Technotes AS Counted FROM "
        "(SELECT Id >> 10 AS Block, count(*) AS Technotes FROM Notebin GROUP BY Id >> 10) AS t "
        "FULL JOIN NotebinBlocks AS b ON b.Block = t.Block WHERE b.Technotes IS NOT t.Technotes";

    static bool inPlace(Connection& connection);
};

}  // namespace zorvane
