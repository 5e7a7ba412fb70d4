/*
 * Runs PostgreSQL's own programs as child processes to make, start, query and stop a server for
 * tests. make() prepares the data folder and password file, start() launches the server, and the
 * constructors then create the database and its extension through psql. A temporary server goes
 * through all of this; a kept one skips what an earlier run left in place. PGPASSFILE is set for
 * the whole process, so psql children and libpq in the test find the same passwords.
 */
#include "PostgresServer.h"

#include "ChildProcess.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zorvane::test {
namespace {

constexpr const char* serverUser = "postgres";
constexpr const char* superuserPassword = "private test server";

// Takes the folder pg_config prints, without its line break, and gives an empty string when
// pg_config reports failure or the folder has no initdb.
std::string binFolder()
{
    const auto found = ChildProcess::run({"pg_config", "--bindir"});
    if (found.exitCode != 0)
        return {};
    auto folder = found.output;
    while (!folder.empty() && folder.back() == '\n')
        folder.pop_back();
    return std::filesystem::exists(folder + "/initdb") ? folder : std::string();
}

bool asRoot() { return ::geteuid() == 0; }

void required(const ChildProcess::Result& result, const std::string& what)
{
    if (result.exitCode != 0)
        throw std::runtime_error(what + " failed: " + result.errors + result.output);
}

}  // namespace

std::string PostgresServer::unavailable()
{
    if (binFolder().empty())
        return "PostgreSQL's server programs are not installed (Debian package postgresql)";
    if (asRoot() && !::getpwnam(serverUser))
        return "run as root, and there is no postgres user to run the server as";
    return {};
}

PostgresServer::PostgresServer()
    : PostgresServer(Listening::SocketOnly)
{
}

// Members are initialised in the order the class declares them: file() needs dir_, which needs
// temp_.
PostgresServer::PostgresServer(Listening listening)
    : temp_(std::in_place)
    , dir_(temp_->path())
    , bin_(binFolder())
    , data_(file("data"))
    , passwords_(file("pgpass"))
{
    // Has to be set before start(), which puts it on the server's command line.
    if (listening == Listening::AlsoLoopback)
        listenAddresses_ = "127.0.0.1";
    make();
    start();
    // Connects to "postgres" because the new database does not exist yet. It is a call of its own
    // because CREATE DATABASE cannot run in a transaction with other statements.
    sql(std::string("CREATE DATABASE ") + database, "postgres");
    sql("CREATE EXTENSION pg_trgm");
}

PostgresServer::PostgresServer(const std::filesystem::path& folder)
    : dir_(folder)
    , kept_(true)
    , bin_(binFolder())
    , data_(file("data"))
    , passwords_(file("pgpass"))
{
    // Read before make() creates the folder, as it also decides below whether the database must be
    // created.
    const bool made = std::filesystem::exists(data_);
    if (!made) {
        std::filesystem::create_directories(dir_);
        make();
    }
    ::setenv("PGPASSFILE", passwords_.c_str(), 1);
    // A run broken off may have left it running.
    if (std::ifstream pidFile(data_ + "/postmaster.pid"); pidFile) {
        pid_t pid = 0;
        // Signal 0 sends nothing and only asks about the process. A pid file left by a dead server
        // therefore leads to a new start.
        running_ = (pidFile >> pid) && pid > 0 && ::kill(pid, 0) == 0;
    }
    if (!running_)
        start();
    if (!made) {
        sql(std::string("CREATE DATABASE ") + database, "postgres");
        sql("CREATE EXTENSION pg_trgm");
    }
}

void PostgresServer::make()
{
    if (asRoot()) {
        // The folder changes hands before initdb runs, since initdb works as that user and creates
        // the data folder inside.
        const auto* user = ::getpwnam(serverUser);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        if (::chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot give the server's folder to " + std::string(serverUser));
    }
    const auto passwordFile = file("superuser-password");
    std::ofstream(passwordFile) << superuserPassword << '\n';
    asServerUser({bin_ + "/initdb", "--pgdata=" + data_, "--username=" + std::string(superuser),
                  "--pwfile=" + passwordFile, "--auth=scram-sha-256", "--encoding=UTF8", "--locale=C.UTF-8",
                  "--no-sync"});
    std::filesystem::remove(passwordFile);
    // The fields are host, port, database, user and password; the stars match any value.
    std::ofstream(passwords_) << "*:*:*:" << superuser << ":" << superuserPassword << '\n';
    // libpq ignores a password file that group or others can read.
    std::filesystem::permissions(passwords_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::setenv("PGPASSFILE", passwords_.c_str(), 1);
}

PostgresServer::~PostgresServer()
{
    // An exception must not leave a destructor. temp_ is destroyed after this body, so --wait lets
    // the server end before its folder goes.
    try {
        // A kept server's data must be whole for its next run; a temporary one goes with its folder.
        if (running_)
            asServerUser({bin_ + "/pg_ctl", "--pgdata=" + data_, kept_ ? "--mode=fast" : "--mode=immediate", "--wait",
                          "stop"});
    } catch (const std::exception&) {
        // Nothing more to do about a server that will not stop.
    }
}

void PostgresServer::asServerUser(const std::vector<std::string>& argv) const
{
    std::vector<std::string> command;
    // As root, initdb becomes "runuser -u postgres -- .../initdb ...", where "--" ends runuser's
    // own options. Errors still name the program itself.
    if (asRoot())
        command = {"runuser", "-u", serverUser, "--"};
    command.insert(command.end(), argv.begin(), argv.end());
    required(ChildProcess::run(command), argv.front());
}

// The log file also matters to ChildProcess::run(): a server that kept the inherited output pipe
// open would leave run() reading.
void PostgresServer::start()
{
    // The socket in the server's folder, and 127.0.0.1 only when asked: nothing else listens.
    asServerUser({bin_ + "/pg_ctl", "--pgdata=" + data_, "--log=" + file("server.log"), "--wait",
                  "--options=-c listen_addresses='" + listenAddresses_ + "' -k " + dir_.string(), "start"});
    running_ = true;
}

void PostgresServer::stop()
{
    asServerUser({bin_ + "/pg_ctl", "--pgdata=" + data_, "--mode=fast", "--wait", "stop"});
    // Reached only when pg_ctl succeeded, so the destructor still tries to stop a server that did
    // not. The data stays, and start() can follow.
    running_ = false;
}

std::string PostgresServer::connectionString(const std::string& user, const std::string& db) const
{
    // libpq takes a host beginning with a slash as the folder of a Unix socket.
    return "host=" + dir_.string() + " dbname=" + db + " user=" + user;
}

std::string PostgresServer::loopbackConnectionString(const std::string& user, const std::string& db) const
{
    return "host=127.0.0.1 dbname=" + db + " user=" + user;
}

void PostgresServer::sql(const std::string& statements, const std::string& db, const std::string& user) const
{
    // ON_ERROR_STOP makes psql exit with a failure code on an SQL error, which required() turns
    // into an exception.
    required(ChildProcess::run({"psql", "--no-psqlrc", "--quiet", "--set=ON_ERROR_STOP=1",
                                "--dbname=" + connectionString(user, db), "--command=" + statements}),
             "psql");
}

void PostgresServer::addRole(const std::string& role, const std::string& password, bool listed)
{
    // Test roles and passwords are the test's own words, never outside input.
    sql("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'");
    if (listed)
        addRoleToPasswords(role, password);
}

void PostgresServer::addRoleToPasswords(const std::string& role, const std::string& password)
{
    // The stream closes at the end of the statement, so the next connection already finds the
    // line.
    std::ofstream(passwords_, std::ios::app) << "*:*:*:" << role << ":" << password << '\n';
}

}  // namespace zorvane::test
