/*
 * Turns a connection string, given directly or read from a file, into an address that can be shown
 * in messages. fromFile picks out the one meaningful line and passes it to parse, which lets libpq
 * check the syntax, refuses a password and builds the description. The private constructor is
 * reached through parse, so an address made here has passed both checks.
 */
#include "ServerAddress.h"

#include "EngineError.h"

#include <libpq-fe.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace zorvane {
namespace {

// What a message may say of a server: where it is and as whom, nothing secret.
constexpr const char* namingKeywords[] = {"service", "host", "hostaddr", "port", "dbname", "user"};

constexpr const char* passwordAdvice =
    "Put the password in PostgreSQL's password file (~/.pgpass) or in PGPASSWORD, never in the connection string.";

struct ConninfoFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Conninfo = std::unique_ptr<PQconninfoOption, ConninfoFree>;

// The carriage return is stripped too, so a file with Windows line ends works: "  host=db\r" gives
// first 2 and last 8, hence the 7 characters "host=db".
std::string trimmed(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

std::string describe(const PQconninfoOption* options)
{
    std::string description = "Server:";
    for (const char* keyword : namingKeywords) {
        // The outer loop sets the order, so the description follows namingKeywords and not the
        // order of libpq's option array, which ends at a null keyword.
        for (auto* option = options; option->keyword; ++option) {
            if (std::strcmp(option->keyword, keyword) == 0 && option->val && *option->val)
                description += std::string(" ") + keyword + "=" + option->val;
        }
    }
    return description == "Server:" ? "Server: the local default" : description;
}

}  // namespace

ServerAddress::ServerAddress(std::string connectionString, std::string description)
    : connectionString_(std::move(connectionString))
    , description_(std::move(description))
{
}

ServerAddress ServerAddress::parse(const std::string& connectionString, const std::string& source)
{
    char* error = nullptr;
    Conninfo options(PQconninfoParse(connectionString.c_str(), &error));
    if (!options) {
        // libpq's message may quote the text, which may hold a password: it is left out.
        PQfreemem(error);
        throw EngineError("This is not a PostgreSQL connection string.", {source});
    }
    // PQconninfoParse fills in what the string itself gives and no defaults, so a password in
    // PGPASSWORD does not trip this check, while one inside a URI does.
    for (auto* option = options.get(); option->keyword; ++option) {
        if (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val)
            throw EngineError::closedBy("A connection string must not hold a password.", {source}, passwordAdvice);
    }
    return ServerAddress(connectionString, describe(options.get()));
}

ServerAddress ServerAddress::fromFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw EngineError(std::string("The server file cannot be read: ") + std::strerror(errno), {"File: " + path});
    std::string line;
    std::string found;
    int lines = 0;
    while (std::getline(in, line)) {
        const auto text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        // A later line overwrites an earlier one, which does no harm: any count but one throws
        // below.
        found = text;
        ++lines;
    }
    if (lines != 1)
        throw EngineError("The server file must hold one connection string, on one line.", {"File: " + path});
    return parse(found, "File: " + path);
}

}  // namespace zorvane
