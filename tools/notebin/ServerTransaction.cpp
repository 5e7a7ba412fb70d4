#include "ServerTransaction.h"

#include "ServerError.h"

namespace zorvane::notebin {

ServerTransaction::ServerTransaction(ServerConnection& server) : server_(server) { server_.execute("BEGIN"); }

ServerTransaction::~ServerTransaction()
{
    if (!open_)
        return;
    // A lost connection rolls back by itself; the failure that brought us here is the one to tell.
    try {
        server_.execute("ROLLBACK");
    } catch (const ServerError&) {
    }
}

void ServerTransaction::commit()
{
    open_ = false;
    server_.execute("COMMIT");
}

}  // namespace zorvane::notebin
