#include "ServerAdditions.h"

#include "ServerError.h"
#include "ServerSql.h"
#include "ServerTableCreator.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace zorvane::notebin {
namespace {

using Addition = ServerAdditions::Addition;
using State = ServerAdditions::State;

constexpr const char* copySavepoint = "notebin_expected";
constexpr const char* attemptSavepoint = "notebin_attempt";

// How an index is made, without its name or its table's: what decides
// whether the search can use it.
const std::string indexForm = "SELECT x.indisunique::text || ' ' || x.indisvalid::text || "
                              "substring(pg_get_indexdef(x.indexrelid) from ' USING .*') FROM pg_index x "
                              "JOIN pg_class i ON i.oid = x.indexrelid WHERE x.indrelid = to_regclass($1) "
                              "AND i.relname = $2";

// The server's own text of a trigger names its table with the schema. The
// trigger is not made on the copy of the table to compare: that needs the
// right to run its function, which a team's role does not have.
std::string expectedTriggerDefinition(const Addition& addition, const std::string& realTable)
{
    auto definition = addition.makeSql.front();
    const std::string onTable = std::string(" ON ") + ServerSql::tableName + " ";
    const auto at = definition.find(onTable);
    if (at != std::string::npos)
        definition.replace(at, onTable.size(), " ON " + realTable + " ");
    return definition;
}

// What a function statement runs, between its dollar quotes.
std::string functionBody(const Addition& addition)
{
    const auto& statement = addition.makeSql.front();
    const auto begin = statement.find("$$");
    const auto end = statement.rfind("$$");
    return begin == end ? std::string() : statement.substr(begin + 2, end - begin - 2);
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Each CREATE statement begins an addition (CREATE <kind> <name> ...); the
// statements after it, up to the next CREATE, complete it.
void addStatements(const std::vector<std::string>& statements, std::vector<Addition>& additions)
{
    for (const auto& statement : statements) {
        std::istringstream words(statement);
        std::string verb;
        Addition made;
        words >> verb >> made.kind >> made.name;
        if (verb == "CREATE") {
            made.needed = made.kind != "INDEX";
            additions.push_back(std::move(made));
        }
        additions.back().makeSql.push_back(statement);
    }
}

std::optional<std::string> form(ServerConnection& server, const std::string& table, const std::string& name)
{
    const auto found = server.run(indexForm, {table, name});
    if (found.rows() == 0)
        return std::nullopt;
    return std::get<std::string>(found.value(0, 0));
}

// Made from its statements on the copy of the table, unless the server
// cannot make it there (an index without pg_trgm).
std::optional<std::string> expectedForm(ServerConnection& server, const Addition& addition)
{
    server.execute("SAVEPOINT " + std::string(attemptSavepoint));
    try {
        for (const auto& statement : addition.makeSql)
            server.execute(statement);
    } catch (const ServerError& e) {
        if (e.connectionLost())
            throw;
        server.execute("ROLLBACK TO SAVEPOINT " + std::string(attemptSavepoint));
        return std::nullopt;
    }
    return form(server, "pg_temp." + std::string(ServerSql::tableName), addition.name);
}

State indexState(ServerConnection& server, const Addition& addition, const std::string& realTable)
{
    const auto real = form(server, realTable, addition.name);
    if (!real)
        return State::Absent;
    return real == expectedForm(server, addition) ? State::Intact : State::Altered;
}

State triggerState(ServerConnection& server, const Addition& addition, const std::string& realTable)
{
    const auto found = server.run("SELECT pg_get_triggerdef(oid) = $3 AND tgenabled IN ('O', 'A') FROM pg_trigger "
                                  "WHERE tgrelid = to_regclass($1) AND tgname = $2 AND NOT tgisinternal",
                                  {realTable, addition.name, expectedTriggerDefinition(addition, realTable)});
    if (found.rows() == 0)
        return State::Absent;
    return found.integer(0, 0) != 0 ? State::Intact : State::Altered;
}

// The counter is one row, with the number of technotes beside the changes.
State counterState(ServerConnection& server, const Addition& addition)
{
    if (server.run("SELECT to_regclass($1) IS NOT NULL", {addition.name}).integer(0, 0) == 0)
        return State::Absent;
    const auto columns = server.run("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = $1 AND column_name IN ('changes', 'technotes')",
                                    {addition.name});
    if (columns.integer(0, 0) != 2)
        return State::Altered;
    const auto rows = server.run("SELECT count(*) FROM " + addition.name).integer(0, 0);
    return rows == 1 ? State::Intact : State::Altered;
}

// Without its maker's rights a team's role could not count its changes; with
// another body it might count them and not the technotes.
State functionState(ServerConnection& server, const Addition& addition)
{
    const auto found = server.run("SELECT prosecdef AND prosrc = $2 FROM pg_proc WHERE oid = to_regprocedure($1)",
                                  {addition.name, functionBody(addition)});
    if (found.rows() == 0)
        return State::Absent;
    return found.integer(0, 0) != 0 ? State::Intact : State::Altered;
}

State stateOf(ServerConnection& server, const Addition& addition, const std::string& realTable)
{
    if (addition.kind == "TABLE")
        return counterState(server, addition);
    if (addition.kind == "FUNCTION")
        return functionState(server, addition);
    if (addition.kind == "TRIGGER")
        return triggerState(server, addition, realTable);
    return indexState(server, addition, realTable);
}

}  // namespace

std::string Addition::label() const { return lower(kind) + " " + name; }

std::string Addition::dropSql() const
{
    if (kind == "TRIGGER")
        return "DROP TRIGGER " + name + " ON " + ServerSql::tableName;
    // Its trigger goes with it, and notebin index makes both again.
    if (kind == "FUNCTION")
        return "DROP FUNCTION " + name + " CASCADE";
    return "DROP " + kind + " " + name;
}

std::vector<Addition> ServerAdditions::find(ServerConnection& server)
{
    const auto schema = ServerTableCreator::quotedSchema(server);
    std::vector<Addition> additions;
    addStatements(ServerSql::createIndexes(), additions);
    addStatements(ServerSql::createChangeCounter(schema), additions);

    const std::string table = ServerSql::tableName;
    const auto realTable = schema + "." + table;
    // A temporary table comes first in the search path, so the statements
    // that name the table make their index on the copy.
    server.execute("SAVEPOINT " + std::string(copySavepoint));
    server.execute("CREATE TEMPORARY TABLE " + table + " (LIKE " + realTable + ")");
    for (auto& addition : additions)
        addition.state = stateOf(server, addition, realTable);
    server.execute("ROLLBACK TO SAVEPOINT " + std::string(copySavepoint));
    server.execute("RELEASE SAVEPOINT " + std::string(copySavepoint));
    return additions;
}

}  // namespace zorvane::notebin
