/*
 * Holds one libpq connection and runs SQL over it, turning failures into ServerError. The
 * constructor and reconnect both end in prepareSession, which checks the connection and sets up
 * the session before other statements run. run binds its values and, like execute, passes the
 * result through checked, which tells a lost connection from a statement the server refused. A
 * reconnect may span several calls, with resetSince_ carrying the attempt from one to the next.
 */
#include "ServerConnection.h"

#include "ServerError.h"

#include <libpq-fe.h>

#include <poll.h>

#include <array>
#include <cstdio>

namespace zorvane {
namespace {

// The server's text and SQL travel as UTF-8, whatever the connection string says.
constexpr const char* clientEncoding = "UTF8";
// Passed as the fallback name, so an application_name in the connection string or PGAPPNAME wins
// over it.
constexpr const char* applicationName = "Zorvane";

// libpq ends its messages with a newline, which would otherwise show in the error text.
std::string withoutTrailingSpace(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A value as the server reads it in text form; blobs go as bytes.
struct BoundValue {
    std::string text;
    bool null = false;
    bool binary = false;
};

BoundValue bound(const FieldValue& value, const ServerAddress& address)
{
    struct Visitor {
        const ServerAddress& address;
        BoundValue operator()(std::monostate) const { return {{}, true, false}; }
        BoundValue operator()(std::int64_t number) const { return {std::to_string(number)}; }
        BoundValue operator()(double number) const
        {
            // 17 significant digits bring a double back exactly; the longest such text, like
            // -1.7976931348623157e+308, has 24 characters and fits the buffer.
            std::array<char, 32> text{};
            std::snprintf(text.data(), text.size(), "%.17g", number);
            return {text.data()};
        }
        BoundValue operator()(const std::string& text) const
        {
            // The server's text cannot hold a NUL; libpq would cut the value short there.
            if (text.find('\0') != std::string::npos)
                throw ServerError("The server cannot store text with a NUL character in it.",
                                  {address.description()}, "22021");
            return {text};
        }
        BoundValue operator()(const Blob& blob) const { return {blob.bytes, false, true}; }
    };
    return std::visit(Visitor{address}, value);
}

}  // namespace

ServerConnection::ServerConnection(ServerAddress address)
    : address_(std::move(address))
{
    // Named locals, because the values array keeps pointers into these strings until the connect
    // call returns.
    const auto timeout = std::to_string(connectTimeoutSeconds);
    const auto unacknowledged = std::to_string(unacknowledgedMs);
    // Later entries override earlier ones, the connection string's among them:
    // its own timeouts win, the encoding never does.
    const char* keywords[] = {"connect_timeout", "tcp_user_timeout", "dbname", "fallback_application_name",
                              "client_encoding", nullptr};
    const char* values[] = {timeout.c_str(), unacknowledged.c_str(), address_.connectionString().c_str(),
                            applicationName, clientEncoding, nullptr};
    // The final 1 makes libpq expand dbname as a whole connection string instead of taking it as a
    // database name.
    connection_ = PQconnectdbParams(keywords, values, 1);
    prepareSession();
}

void ServerConnection::prepareSession()
{
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK)
        failConnection();
    // The setting belongs to the server session, so a reset connection has lost it and it must be
    // set again.
    execute("SET lock_timeout = " + std::to_string(lockTimeoutMs));
}

// Returns once the connection is ready and throws otherwise. A throw for lack of time leaves the
// reset under way, and the next call polls that same attempt; one older than connectTimeoutSeconds
// is dropped and started afresh.
void ServerConnection::reconnect()
{
    const auto now = std::chrono::steady_clock::now();
    // libpq leaves the time limit to whoever polls.
    if (resetSince_ && now - *resetSince_ > std::chrono::seconds(connectTimeoutSeconds))
        resetSince_.reset();
    if (!resetSince_) {
        if (PQresetStart(connection_) == 0)
            failConnection();
        resetSince_ = now;
    }
    // A server that answers at once is back within this call; one that does
    // not holds the program up no longer than this, each time.
    const auto giveUp = now + std::chrono::milliseconds(reconnectWaitMs);
    while (true) {
        const auto state = PQresetPoll(connection_);
        if (state == PGRES_POLLING_OK) {
            resetSince_.reset();
            prepareSession();
            return;
        }
        if (state == PGRES_POLLING_FAILED) {
            // Cleared before the throw, so the next call starts a new reset instead of polling a
            // failed one.
            resetSince_.reset();
            failConnection();
        }
        // Measured anew in each round, so several short waits together stay within
        // reconnectWaitMs.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw ServerError("The server does not answer yet", {address_.description()}, {});
        pollfd socket{PQsocket(connection_), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        ::poll(&socket, 1, static_cast<int>(left.count()));
    }
}

ServerConnection::~ServerConnection() { PQfinish(connection_); }

// Reads the state libpq last noted and sends nothing, so a server that has just vanished may still
// count as alive until a statement fails.
bool ServerConnection::alive() const { return PQstatus(connection_) == CONNECTION_OK; }

// False inside a transaction, including one that an error has aborted.
bool ServerConnection::idle() const { return alive() && PQtransactionStatus(connection_) == PQTRANS_IDLE; }

void ServerConnection::failConnection() const
{
    // The handle is null when libpq could not allocate it, and then there is no message to ask
    // for.
    const std::string text = connection_ ? withoutTrailingSpace(PQerrorMessage(connection_))
                                         : std::string("out of memory");
    throw ServerError(text.empty() ? "The server cannot be reached." : text, {address_.description()}, {});
}

ServerResult ServerConnection::checked(pg_result* result) const
{
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return ServerResult(result);
    // The message and SQLSTATE fields read below point into the result, so it must stay uncleared
    // until the error is built.
    ServerResult owned(result);
    // A lost connection is reported with an empty SQLSTATE, even if a result came back; a refused
    // statement carries the server's code.
    if (!result || PQstatus(connection_) != CONNECTION_OK)
        failConnection();
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    throw ServerError(primary ? primary : withoutTrailingSpace(PQresultErrorMessage(result)),
                      {address_.description()}, sqlState ? sqlState : "");
}

ServerResult ServerConnection::run(const std::string& sql, const std::vector<FieldValue>& parameters)
{
    std::vector<BoundValue> values;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters)
        values.push_back(bound(parameter, address_));
    // These pointers lead into the strings in values, so values must be complete before this loop
    // and stay unchanged until the call returns.
    std::vector<const char*> texts;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const auto& value : values) {
        // A null pointer is how libpq is told of NULL; an empty string keeps a valid pointer and
        // stays an empty string.
        texts.push_back(value.null ? nullptr : value.text.c_str());
        lengths.push_back(static_cast<int>(value.text.size()));
        formats.push_back(value.binary ? 1 : 0);
    }
    // Without parameter types the server infers them from the SQL; the last 0 asks for results as
    // text.
    return checked(PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr, texts.data(),
                                lengths.data(), formats.data(), 0));
}

void ServerConnection::execute(const std::string& sql) { checked(PQexec(connection_, sql.c_str())); }

}  // namespace zorvane
