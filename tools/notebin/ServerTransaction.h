#pragma once

#include "ServerConnection.h"

namespace zorvane::notebin {

// A transaction on a server connection, rolled back unless committed.
class ServerTransaction {
public:
    explicit ServerTransaction(ServerConnection& server);
    ~ServerTransaction();
    ServerTransaction(const ServerTransaction&) = delete;
    ServerTransaction& operator=(const ServerTransaction&) = delete;

    void commit();

private:
    ServerConnection& server_;
    bool open_ = true;
};

}  // namespace zorvane::notebin
