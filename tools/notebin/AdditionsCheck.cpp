#include "AdditionsCheck.h"

#include "CommaSeparated.h"
#include "NotebinAdditions.h"
#include "SearchIndexCheck.h"

#include <optional>
#include <string>

namespace zorvane::notebin {
namespace {

using Addition = NotebinAdditions::Addition;
using Found = NotebinAdditions::Found;
using State = NotebinAdditions::State;

std::string itsTriggers(const Found& found)
{
    return found.triggers.empty() ? "" : " and its triggers " + commaSeparated(found.triggers);
}

std::string unused(const Addition& addition)
{
    return addition.usedOnlyAsMade ? ", so Zorvane does not use it" : "";
}

// Nothing reads it any more, but its triggers still run on every change.
CheckFinding withdrawnFinding(const Addition& addition, const Found& found)
{
    if (found.state == State::Earlier)
        return {true, addition.name + " and its triggers, made by an earlier notebin, are no longer used but still "
                                      "run on every change: run notebin index to remove them"};
    return {true, addition.name + " or its triggers are not as notebin made them, and no longer used: drop " +
                      addition.name + itsTriggers(found)};
}

// How the file's form of one notebin still makes differs from today's.
std::string formNote(const Addition& addition, const Found& found)
{
    if (found.state == State::Earlier)
        return "; made by an earlier notebin" + unused(addition) + ": run notebin index to renew it";
    if (found.state == State::Altered)
        return "; not as notebin makes it" + unused(addition) + ": drop " + addition.name + itsTriggers(found) +
               " and run notebin index";
    return "";
}

CheckFinding madeFinding(Connection& connection, const Addition& addition, const Found& found)
{
    auto finding = addition.check == NotebinAdditions::Check::SchemaAndEntries
                       ? SearchIndexCheck::run(connection, addition.name)
                       : CheckFinding{true, addition.name + (found.state == State::Intact ? " as notebin makes it" : "")};
    finding.finding += formNote(addition, found);
    return finding;
}

std::optional<CheckFinding> findingFor(Connection& connection, const Addition& addition, bool idIsRowid)
{
    const auto found = NotebinAdditions::find(connection, addition);
    if (found.state == State::Absent && addition.withdrawn())
        return std::nullopt;
    if (found.state == State::Absent) {
        const bool makeable = idIsRowid || !addition.needsIdAsRowid;
        return CheckFinding{true, "none" + (makeable ? "; notebin index adds " + addition.name : std::string())};
    }
    if (!found.objectType)
        return CheckFinding{false, addition.name + " is gone but triggers that write to it are left, so changing "
                                                   "technotes fails: drop " + commaSeparated(found.triggers) +
                                       " and run notebin index"};
    return addition.withdrawn() ? withdrawnFinding(addition, found) : madeFinding(connection, addition, found);
}

}  // namespace

std::vector<CheckFinding> AdditionsCheck::run(Connection& connection, bool idIsRowid)
{
    std::vector<CheckFinding> findings;
    for (const auto& addition : NotebinAdditions::all()) {
        if (auto finding = findingFor(connection, addition, idIsRowid))
            findings.push_back({finding->healthy, addition.label + ": " + finding->finding});
    }
    return findings;
}

}  // namespace zorvane::notebin
