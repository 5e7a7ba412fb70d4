#pragma once

#include <string>
#include <vector>

namespace zorvane {

// The SQL that makes and searches a team's table on the server, in one
// place, so that the index and the search spell their expression alike.
namespace ServerSql {

inline constexpr const char* tableName = "notebin";
inline constexpr const char* searchIndexName = "notebin_topics";
// One row counting the statements that changed the table, which a program's
// tick compares, and the technotes the table holds: counting a million rows
// takes the server a tenth of a second, reading the row a fraction of a millisecond.
inline constexpr const char* changesTable = "notebin_changes";
inline constexpr const char* trigramExtension = "pg_trgm";

// Table Notebin as the program knows it, with the same declared widths.
std::string createTable();
// The indexes notebin makes: by topic, and the trigram index the search uses.
std::vector<std::string> createIndexes();
// The change counter and the triggers that count every changing statement and the rows it added or removed,
// whoever makes it; the trigger runs with its maker's rights, in `schema`
// only, so a team role needs no right on the counter beyond reading it.
std::vector<std::string> createChangeCounter(const std::string& quotedSchema);
// What a role of the team needs, and nothing more: reading and writing
// technotes, the Id sequence, reading the change counter.
std::vector<std::string> grantsTo(const std::string& role);
// The counter's value, read at each tick.
std::string readChanges();
// The number of technotes, as the counter keeps it.
std::string readTechnoteCount();
// Counts the technotes again into the counter, once its triggers are back.
std::string recountTechnotes();
// The columns a technote is read and written by, Id first.
std::string technoteColumns();

// The rows whose topic contains the text, bound as its one value `?`, exactly as
// SQLite's LIKE finds them: ASCII letters folded alike and no others, % and
// _ as wildcards, no escape character, blank topics never found. A text of
// nothing but % is the only one that could match an empty topic.
std::string topicContains(const std::string& text);

}  // namespace ServerSql
}  // namespace zorvane
