/*
 * Adds to an existing server table the parts that ServerAdditions finds absent. update() checks
 * ownership, sorts the additions by state, hands the absent ones to make() and commits. An
 * exception before the commit unwinds through ServerTransaction, which rolls back, so the table
 * gains all of the missing parts or none.
 */
#include "ServerIndexBuilder.h"

#include "ServerAdditions.h"
#include "ServerSql.h"
#include "ServerTableAccess.h"
#include "ServerTableCreator.h"
#include "ServerTransaction.h"

#include <algorithm>

namespace zorvane::notebin {
namespace {

using Addition = ServerAdditions::Addition;
using State = ServerAdditions::State;

bool isIndex(const Addition& addition) { return addition.kind == "INDEX"; }

void make(ServerConnection& server, const std::vector<Addition>& missing,
          const TableIndexBuilder::Progress& progress)
{
    // A run that adds only the counter's parts goes through without the extension.
    if (std::any_of(missing.begin(), missing.end(), isIndex))
        ServerTableCreator::requireTrigrams(server);
    // Writes the counter missed while a part of it was gone left its count
    // behind: no program writes until the count is taken again below.
    const bool counterMade = !std::all_of(missing.begin(), missing.end(), isIndex);
    // SHARE mode still lets others read, and PostgreSQL holds it until the transaction ends.
    if (counterMade)
        server.execute("LOCK TABLE " + std::string(ServerSql::tableName) + " IN SHARE MODE");
    for (std::size_t done = 0; done < missing.size(); ++done) {
        for (const auto& statement : missing[done].makeSql)
            server.execute(statement);
        if (progress)
            progress(done + 1, missing.size());
    }
    if (counterMade)
        server.execute(ServerSql::recountTechnotes());
    ServerTableCreator::analyze(server);
}

}  // namespace

TableIndexBuilder::Changes ServerIndexBuilder::update(const ServerAddress& address,
                                                      const TableIndexBuilder::Progress& progress)
{
    ServerConnection server(address);
    ServerTransaction transaction(server);
    ServerTableAccess::require(server, ServerTableAccess::Need::Own);
    TableIndexBuilder::Changes changes;
    std::vector<Addition> missing;
    // missing keeps the order of find(), so that the function is there before the trigger that
    // names it.
    for (auto& addition : ServerAdditions::find(server)) {
        if (addition.state == State::Absent) {
            // The label is taken before the move below empties the addition.
            changes.added.push_back(addition.label());
            missing.push_back(std::move(addition));
        } else if (addition.state == State::Altered) {
            changes.leftAsTheyAre.push_back(addition.label());
        }
    }
    // With nothing missing, the lock and the ANALYZE in make() are skipped too.
    if (!missing.empty())
        make(server, missing, progress);
    transaction.commit();
    return changes;
}

}  // namespace zorvane::notebin
