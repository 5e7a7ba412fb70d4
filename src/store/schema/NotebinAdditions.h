#pragma once

#include "Connection.h"

#include <optional>
#include <string>
#include <vector>

namespace zorvane {

// What notebin adds to table Notebin, in one list: each addition word for
// word as notebin makes it now and as earlier notebins made it, so that a
// file's schema tells which it holds. Zorvane reads it to decide what it may
// use; notebin index makes, renews and removes by it; notebin check reports by it.
class NotebinAdditions {
public:
    // An addition as one notebin wrote it: its CREATE statement and its
    // triggers, the text SQLite keeps in sqlite_schema.
    struct Form {
        std::string createSql;
        std::vector<std::string> triggerSql;
    };

    // How notebin check looks at an addition beyond its schema text.
    enum class Check {
        Schema,            // SQLite's integrity check covers its entries
        SchemaAndEntries,  // its entries against a fresh build from the table
    };

    struct Addition {
        std::string name;
        std::string label;  // what notebin check and index call it
        std::optional<Form> made{};  // what notebin makes now; none once withdrawn
        std::vector<Form> earlier{};
        std::vector<std::string> fillSql{};  // after the CREATE, before the triggers
        bool needsIdAsRowid = false;  // it knows rows by Id
        // Zorvane uses it only exactly as made, since only then do its
        // triggers keep it in step; an index SQLite keeps in step whatever
        // it is, and the program picks indexes by what they hold.
        bool usedOnlyAsMade = false;
        Check check = Check::Schema;

        bool withdrawn() const { return !made; }
    };

    enum class State {
        Absent,
        Intact,   // as notebin makes it now
        Earlier,  // as an earlier notebin made it
        Altered,  // anything else, triggers left after it was dropped included
    };

    // What a file holds of an addition: the object of its name and every
    // trigger whose text names it.
    struct Found {
        State state = State::Absent;
        std::optional<std::string> objectType;  // "table", "index"; none when there is no object
        std::vector<std::string> triggers;       // names, in name order
    };

    static const std::vector<Addition>& all();
    static const Addition& searchIndex();
    static Found find(Connection& connection, const Addition& addition);
    // Whether Zorvane may use what the file holds of it.
    static bool usable(Connection& connection, const Addition& addition, bool idIsRowid);

    static constexpr const char* searchIndexName = "NotebinTopics";
};

}  // namespace zorvane
