#include "TableIndexBuilder.h"

#include "NotebinAdditions.h"
#include "Statement.h"
#include "TableSchema.h"

#include <functional>
#include <string>

namespace zorvane::notebin {
namespace {

using Addition = NotebinAdditions::Addition;
using State = NotebinAdditions::State;

// Indexing a million topics needs room: with SQLite's few megabytes of cache
// the full-text index alone takes a minute, with this some seconds.
constexpr int buildCacheKiB = 256 * 1024;

int cacheSize(Connection& connection)
{
    Statement query(connection, "PRAGMA cache_size");
    query.step();
    return static_cast<int>(query.integer(0));
}

// Filled in one pass, then kept by its triggers.
void make(Connection& connection, const NotebinAdditions::Form& form, const std::vector<std::string>& fillSql)
{
    connection.execute(form.createSql);
    for (const auto& fill : fillSql)
        connection.execute(fill);
    for (const auto& trigger : form.triggerSql)
        connection.execute(trigger);
}

void remove(Connection& connection, const Addition& addition, const NotebinAdditions::Found& found)
{
    for (const auto& trigger : found.triggers)
        connection.execute("DROP TRIGGER " + quoteIdentifier(trigger));
    connection.execute("DROP " + *found.objectType + " " + quoteIdentifier(addition.name));
}

using Steps = std::vector<std::function<void()>>;

// What the table holds of `addition` and what notebin makes now, reconciled
// in steps: noted in `changes` now, run later.
void plan(Connection& connection, const Addition& addition, bool idIsRowid, TableIndexBuilder::Changes& changes,
          Steps& steps)
{
    const auto found = NotebinAdditions::find(connection, addition);
    const bool makeable = addition.made && (idIsRowid || !addition.needsIdAsRowid);
    if (found.state == State::Altered) {
        changes.leftAsTheyAre.push_back(addition.name);
    } else if (found.state == State::Earlier && addition.withdrawn()) {
        changes.removed.push_back({addition.label, addition.name, found.triggers});
        steps.push_back([&connection, &addition, found] { remove(connection, addition, found); });
    } else if (found.state == State::Earlier && makeable) {
        // Rows an earlier form missed are in the index only once it is built again.
        changes.renewed.push_back(addition.name);
        steps.push_back([&connection, &addition, found] {
            remove(connection, addition, found);
            make(connection, *addition.made, addition.fillSql);
        });
    } else if (found.state == State::Absent && makeable) {
        changes.added.push_back(addition.name);
        steps.push_back([&connection, &addition] { make(connection, *addition.made, addition.fillSql); });
    }
}

}  // namespace

TableIndexBuilder::Changes TableIndexBuilder::update(Connection& connection, bool idIsRowid,
                                                     const Progress& progress)
{
    Changes changes;
    Steps steps;
    for (const auto& addition : NotebinAdditions::all())
        plan(connection, addition, idIsRowid, changes, steps);

    const auto cache = cacheSize(connection);
    connection.execute("PRAGMA cache_size = -" + std::to_string(buildCacheKiB));
    for (std::size_t done = 0; done < steps.size(); ++done) {
        steps[done]();
        if (progress)
            progress(done + 1, steps.size());
    }
    connection.execute("PRAGMA cache_size = " + std::to_string(cache));
    return changes;
}

}  // namespace zorvane::notebin
