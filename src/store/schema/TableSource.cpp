/*
 * Keeps a list of the living table sources, so that one call can end all their snapshots, and ties
 * a write transaction to a scope.
 */
#include "TableSource.h"

#include <algorithm>

namespace zorvane {
namespace {

std::vector<TableSource*>& openSources()
{
    static std::vector<TableSource*> sources;
    return sources;
}

}  // namespace

TableSource::TableSource() { openSources().push_back(this); }

TableSource::~TableSource() { std::erase(openSources(), this); }

void TableSource::endSnapshots()
{
    for (auto* source : openSources())
        source->endSnapshot();
}

WriteTransaction::WriteTransaction(TableSource& source)
    : source_(source)
{
    source_.beginWrite();
}

WriteTransaction::~WriteTransaction()
{
    if (open_)
        source_.rollbackWrite();
}

void WriteTransaction::commit()
{
    // If this throws, open_ stays true and the destructor rolls back.
    source_.commitWrite();
    open_ = false;
}

}  // namespace zorvane
