/*
 * Builds the report on a server's table. check() runs checkTable() and turns an EngineError or
 * ToolError from it into findings, so that the user still sees what was gathered before the
 * failure. An unmet database requirement or a missing or altered addition is itself a finding, and
 * the check goes on to the next.
 */
#include "ServerTableChecker.h"

#include "CheckFinding.h"
#include "EngineError.h"
#include "ServerAdditions.h"
#include "ServerSql.h"
#include "ServerTable.h"
#include "ServerTableAccess.h"
#include "ServerTableCreator.h"
#include "ServerTransaction.h"
#include "ToolError.h"

namespace zorvane::notebin {
namespace {

using Addition = ServerAdditions::Addition;
using State = ServerAdditions::State;

constexpr const char* neededFor = ", and programs need it to see each other's changes and to save";

CheckFinding additionFinding(const Addition& addition, const std::string& named)
{
    const std::string index = "notebin index " + named;
    const std::string need = addition.needed ? neededFor : "";
    switch (addition.state) {
    case State::Intact:
        return {true, addition.label() + ": as notebin makes it"};
    case State::Absent:
        // The first value is the finding's health: an absent addition that is not needed is
        // reported, yet leaves the table healthy.
        return {!addition.needed, addition.label() + ": none" + need + "; " + index + " adds it"};
    case State::Altered:
        break;
    }
    // notebin index makes only what is absent and leaves an altered addition alone, so dropping
    // has to come first.
    return {!addition.needed, addition.label() + ": not as notebin makes it" + need + ": drop it (" +
                                  addition.dropSql() + ") and run " + index};
}

// A requirement the database does not meet, as a finding saying what to do.
CheckFinding requirement(void (*require)(ServerConnection&), ServerConnection& server, const std::string& met,
                         bool healthyWithout)
{
    // The creator's checks tell their result by throwing; caught here, the message becomes the
    // finding's text and the remaining checks still run.
    try {
        require(server);
        return {true, met};
    } catch (const ToolError& e) {
        return {healthyWithout, e.what()};
    }
}

void add(CheckReport& report, const CheckFinding& finding)
{
    report.findings.push_back(finding.finding);
    // One unhealthy finding decides the report: a healthy one after it cannot set the flag back.
    report.healthy = report.healthy && finding.healthy;
}

void checkTable(CheckReport& report, const ServerAddress& address, const std::string& named)
{
    ServerConnection server(address);
    // Never committed, so its destructor rolls back on every way out, and nothing find() makes for
    // its comparisons stays behind.
    ServerTransaction readOnly(server);
    ServerTableAccess::require(server, ServerTableAccess::Need::Read);
    // The fields as the program checks them when it opens the table.
    const auto table = ServerTable::open(address);
    report.findings.push_back(TableChecker::fieldsFinding(table->schema()));
    report.findings.push_back("record order: Id");
    report.technotes = server.run("SELECT count(*) FROM " + std::string(ServerSql::tableName)).integer(0, 0);
    report.findings.push_back("technotes: " + std::to_string(report.technotes));
    // Has to be true before the first add(), which can only lower it.
    report.healthy = true;
    add(report, requirement(ServerTableCreator::requireUtf8, server, "database encoding: UTF8", false));
    // The search works without it, only without its index.
    add(report, requirement(ServerTableCreator::requireTrigrams, server,
                            "extension " + std::string(ServerSql::trigramExtension) + ": there", true));
    for (const auto& addition : ServerAdditions::find(server))
        add(report, additionFinding(addition, named));
}

}  // namespace

CheckReport ServerTableChecker::check(const ServerAddress& address, const std::string& named)
{
    CheckReport report;
    try {
        checkTable(report, address, named);
    } catch (const EngineError& e) {
        // Needed even after checkTable() has set the flag to true, as a later step may be the one
        // that threw.
        report.healthy = false;
        for (const auto& line : e.lines())
            report.findings.push_back(line);
    } catch (const ToolError& e) {
        report.healthy = false;
        report.findings.push_back(e.what());
    }
    return report;
}

}  // namespace zorvane::notebin
