/*
 * Asks PostgreSQL's catalog in one query about the table and the connected role's rights to it,
 * and turns the first unmet condition into a ToolError.
 */
#include "ServerTableAccess.h"

#include "Messages.h"
#include "ServerSql.h"
#include "ToolError.h"

namespace zorvane::notebin {
namespace {

// What the owner grants a team's role, as notebin create prints it.
constexpr const char* grantsHint = "the table's owner gives a team's role what it needs with the GRANTs "
                                   "notebin create prints";

std::string text(const ServerResult& result, int column) { return std::get<std::string>(result.value(0, column)); }

}  // namespace

void ServerTableAccess::require(ServerConnection& server, Need need)
{
    // to_regclass gives NULL rather than an error for an unknown name, so a table that is not
    // there comes back as no row.
    const auto found = server.run(
        "SELECT current_user::text, pg_get_userbyid(relowner)::text, has_table_privilege(oid, 'SELECT'), "
        "has_table_privilege(oid, 'INSERT'), pg_has_role(relowner, 'USAGE') FROM pg_class "
        "WHERE oid = to_regclass($1)",
        {std::string(ServerSql::tableName)});
    const auto where = server.address().description() + ": ";
    if (found.rows() == 0)
        throw ToolError(where + messages::serverTableMissing + ". " + messages::makeTable);
    const auto role = text(found, 0);
    const auto denied = where + "permission denied: role " + role + " may not ";
    // Just the right that matches need is looked at: a role that may insert but not read passes
    // Need::Add.
    if (need == Need::Read && found.integer(0, 2) == 0)
        throw ToolError(denied + "read table " + ServerSql::tableName + "; " + grantsHint);
    if (need == Need::Add && found.integer(0, 3) == 0)
        throw ToolError(denied + "add technotes to table " + ServerSql::tableName + "; " + grantsHint);
    // USAGE also holds for a role that inherits the owner's rights, so such a member passes as
    // well.
    if (need == Need::Own && found.integer(0, 4) == 0)
        throw ToolError(denied + "add indexes or the change counter to table " + ServerSql::tableName +
                        ": only its owner, role " + text(found, 1) + ", may; run notebin index as that role");
}

}  // namespace zorvane::notebin
