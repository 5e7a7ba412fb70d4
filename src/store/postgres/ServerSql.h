#pragma once

#include <string>
#include <vector>

namespace zorvane {

// The SQL that makes and searches a team's table on the server, in one
// place, so that the index and the search spell their expression alike.
namespace ServerSql {

inline constexpr const char* tableName = "notebin";
inline constexpr const char* searchIndexName = "notebin_topics";

// Table Notebin as the program knows it, with the same declared widths.
std::string createTable();
// The indexes notebin makes: by topic, and the trigram index the search uses.
std::vector<std::string> createIndexes();

// The rows whose topic contains the text bound as $`parameter`, exactly as
// SQLite's LIKE finds them: ASCII letters folded alike and no others, % and
// _ as wildcards, no escape character, blank topics never found. A text of
// nothing but % is the only one that could match an empty topic.
std::string topicContains(int parameter, const std::string& text);

}  // namespace ServerSql
}  // namespace zorvane
