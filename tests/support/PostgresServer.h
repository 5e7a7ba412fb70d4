#pragma once

#include "TempDir.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::test {

// A private PostgreSQL server for one test program: made by initdb in a
// temporary folder, listening only on a Unix socket there, with database
// `notebin` and pg_trgm, stopped and removed at the end. PostgreSQL refuses
// to run as root, so under root it runs as the `postgres` user. Passwords
// come from a password file of its own (PGPASSFILE), as libpq reads them.
class PostgresServer {
public:
    static constexpr const char* superuser = "zorvane";
    static constexpr const char* database = "notebin";

    // Why no server can run here (the reason for skipping), or empty.
    static std::string unavailable();

    PostgresServer();
    // Listening on 127.0.0.1 as well as on its socket: for a test that cuts
    // the network between the program and its server.
    enum class Listening { SocketOnly, AlsoLoopback };
    explicit PostgresServer(Listening listening);
    // A server kept in `folder` across runs, as the benchmarks keep their
    // tables: made there the first time, stopped and left at the end.
    explicit PostgresServer(const std::filesystem::path& folder);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A libpq connection string for `database` as `user`, without a password.
    std::string connectionString(const std::string& user = superuser, const std::string& db = database) const;
    // The same over TCP to 127.0.0.1, where the server listens there.
    std::string loopbackConnectionString(const std::string& user = superuser, const std::string& db = database) const;
    // Runs SQL through psql, as the superuser unless told; throws when it fails.
    void sql(const std::string& statements, const std::string& db = database,
             const std::string& user = superuser) const;
    // Adds a role that logs in with `password`, and lists it in the password
    // file when `listed`.
    void addRole(const std::string& role, const std::string& password, bool listed);
    // Lists a role's password in the password file libpq reads.
    void addRoleToPasswords(const std::string& role, const std::string& password);
    void stop();
    void start();

private:
    void make();
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    void asServerUser(const std::vector<std::string>& argv) const;

    std::optional<TempDir> temp_;
    std::filesystem::path dir_;
    bool kept_ = false;
    std::string listenAddresses_;
    std::string bin_;
    std::string data_;
    std::string passwords_;
    bool running_ = false;
};

// The server of a test program whose main() is ServerTestsMain's.
PostgresServer& testServer();

}  // namespace zorvane::test
