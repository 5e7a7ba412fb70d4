#pragma once

#include "FieldValue.h"
#include "ServerAddress.h"
#include "ServerResult.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace zorvane {

// One connection to a PostgreSQL server, on the program's one thread. Every
// value goes to the server bound ($1, $2, …), never spliced into the SQL;
// every failure comes out as a ServerError naming the server, never its
// password. A statement that waits for a lock gives up after a bounded time.
class ServerConnection {
public:
    // How long a statement waits for a lock another program holds.
    static constexpr int lockTimeoutMs = 5000;
    // How long connecting may take, unless the connection string says.
    static constexpr int connectTimeoutSeconds = 10;
    // How long what the program sent may go unacknowledged before the
    // connection counts as lost: across a failed network the kernel would
    // otherwise wait a quarter of an hour, the program's clock stopped.
    static constexpr int unacknowledgedMs = 10000;
    // How long one attempt to connect again may hold the program up.
    static constexpr int reconnectWaitMs = 500;

    explicit ServerConnection(ServerAddress address);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const ServerAddress& address() const { return address_; }
    // Runs one statement with its values bound and returns its rows.
    ServerResult run(const std::string& sql, const std::vector<FieldValue>& parameters = {});
    // Runs SQL without values, several statements at once if need be.
    void execute(const std::string& sql);
    // Whether the connection still stands, as far as libpq knows.
    bool alive() const;
    // Whether it stands outside any transaction.
    bool idle() const;
    // Connects again with the same settings, as after a server restart;
    // whatever the old session held (locks, a transaction) is gone. It never
    // waits for the network: each call takes the connection as far as it can
    // without blocking, and fails (connection lost) until it stands.
    void reconnect();

private:
    void prepareSession();
    [[noreturn]] void failConnection() const;
    ServerResult checked(pg_result* result) const;

    ServerAddress address_;
    pg_conn* connection_ = nullptr;
    // Since when a connection is being made again, while it is.
    std::optional<std::chrono::steady_clock::time_point> resetSince_;
};

}  // namespace zorvane
