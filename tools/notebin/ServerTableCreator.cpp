#include "ServerTableCreator.h"

#include "ServerSql.h"
#include "ServerTransaction.h"
#include "ToolError.h"

namespace zorvane::notebin {
namespace {

constexpr const char* roleStandIn = "ROLE";

void requireNoTable(ServerConnection& server)
{
    const auto found = server.run("SELECT to_regclass($1) IS NOT NULL", {std::string(ServerSql::tableName)});
    if (found.integer(0, 0) != 0)
        throw ToolError(server.address().description() + ": table " + ServerSql::tableName +
                        " exists already; notebin never replaces a table");
}

}  // namespace

void ServerTableCreator::create(ServerConnection& server, const Filler& fill)
{
    requireUtf8(server);
    ServerTransaction transaction(server);
    requireNoTable(server);
    requireTrigrams(server);
    server.execute(ServerSql::createTable());
    fill(server);
    for (const auto& statement : ServerSql::createIndexes())
        server.execute(statement);
    // Only now: a counter updated once per row of a long fill, all in one
    // transaction, would cost more with every row.
    for (const auto& statement : ServerSql::createChangeCounter(quotedSchema(server)))
        server.execute(statement);
    analyze(server);
    transaction.commit();
    // Marks the pages all-visible, outside the transaction as VACUUM must be:
    // counting the technotes before a record then reads the Id index alone.
    server.execute("VACUUM " + std::string(ServerSql::tableName));
}

void ServerTableCreator::requireUtf8(ServerConnection& server)
{
    const auto encoding = server.run("SELECT pg_encoding_to_char(encoding) FROM pg_database "
                                     "WHERE datname = current_database()");
    if (std::get<std::string>(encoding.value(0, 0)) != "UTF8")
        throw ToolError(server.address().description() +
                        ": the database's encoding is not UTF8; make the database with ENCODING 'UTF8'");
}

void ServerTableCreator::requireTrigrams(ServerConnection& server)
{
    const auto found = server.run("SELECT count(*) FROM pg_extension WHERE extname = $1",
                                  {std::string(ServerSql::trigramExtension)});
    if (found.integer(0, 0) == 0)
        throw ToolError(server.address().description() + ": the database lacks the extension " +
                        ServerSql::trigramExtension + ", which the search uses; its owner or a superuser adds it "
                        "with: CREATE EXTENSION " + ServerSql::trigramExtension);
}

std::string ServerTableCreator::quotedSchema(ServerConnection& server)
{
    return std::get<std::string>(server.run("SELECT quote_ident(current_schema())").value(0, 0));
}

// The planner's figures for the table, the topics' trigram expression among them.
void ServerTableCreator::analyze(ServerConnection& server)
{
    server.execute("ANALYZE " + std::string(ServerSql::tableName));
}

std::vector<std::string> ServerTableCreator::grants() { return ServerSql::grantsTo(roleStandIn); }

}  // namespace zorvane::notebin
