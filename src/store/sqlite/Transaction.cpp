#include "Transaction.h"

#include "Connection.h"

#include <sqlite3.h>

namespace zorvane {

Transaction::Transaction(Connection& connection, Kind kind)
    : connection_(connection)
{
    connection_.execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

// A rollback after a failed statement may find the transaction already ended
// by SQLite; nothing is left to undo then.
Transaction::~Transaction()
{
    if (open_)
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    connection_.execute("COMMIT");
    open_ = false;
}

}  // namespace zorvane
