#include "ServerTable.h"

#include "Messages.h"
#include "ServerError.h"
#include "ServerRecordLock.h"
#include "ServerSql.h"
#include "ServerStatement.h"

#include <algorithm>

namespace zorvane {
namespace {

// The type of a text field of bounded width, as the catalog names it.
constexpr const char* boundedText = "varchar";

std::vector<ServerTable*>& openTables()
{
    static std::vector<ServerTable*> tables;
    return tables;
}

// Sessions of closed tables, kept for the next table on the same server: the
// search opens a table for every search, and a new session costs the server a
// process and both sides an authentication, tens of milliseconds.
constexpr std::size_t sessionsKept = 2;

std::vector<std::unique_ptr<ServerConnection>>& keptSessions()
{
    static std::vector<std::unique_ptr<ServerConnection>> sessions;
    return sessions;
}

std::unique_ptr<ServerConnection> keptSessionWith(const ServerAddress& address)
{
    // The one kept last is the likeliest to stand still.
    auto& kept = keptSessions();
    const auto found = std::find_if(kept.rbegin(), kept.rend(), [&](const auto& session) {
        return session->address().connectionString() == address.connectionString();
    });
    if (found == kept.rend())
        return nullptr;
    auto session = std::move(*found);
    kept.erase(std::next(found).base());
    return session;
}

// Only a session left as it began: no transaction, no record lock.
void keepSession(std::unique_ptr<ServerConnection> session) noexcept
{
    try {
        if (!session->idle())
            return;
        session->execute("SELECT pg_advisory_unlock_all()");
    } catch (const std::exception&) {
        return;  // a session that cannot be set straight is ended, as without keeping
    }
    auto& kept = keptSessions();
    kept.push_back(std::move(session));
    if (kept.size() > sessionsKept)
        kept.erase(kept.begin());
}

Field fieldOf(const std::string& column, const std::string& type, std::int64_t width, bool required, std::size_t index)
{
    // The names the program knows, as it spells them; the server folds them to lower case.
    std::string name = column;
    for (const auto known : TableSchema::technoteFields) {
        if (sameName(known, column))
            name = std::string(known);
    }
    Field field{name, FieldKind::Memo, 0, required, index};
    if (type == boundedText && width > 0) {
        field.kind = FieldKind::Text;
        field.width = static_cast<std::size_t>(width);
    }
    return field;
}

}  // namespace

ServerTable::ServerTable(std::unique_ptr<ServerConnection> session)
    : connection_(std::move(session))
    , context_{connection_->address().description()}
{
    openTables().push_back(this);
}

void ServerTable::endKeptSessions() { keptSessions().clear(); }

ServerTable::~ServerTable()
{
    std::erase(openTables(), this);
    if (snapshotHeld_ && !writing_) {
        try {
            connection_->execute("COMMIT");
        } catch (const std::exception&) {
            return;  // the session ends with the table
        }
    }
    keepSession(std::move(connection_));
}

std::unique_ptr<ServerTable> ServerTable::over(std::unique_ptr<ServerConnection> session)
{
    std::unique_ptr<ServerTable> table(new ServerTable(std::move(session)));
    table->readSchema();
    return table;
}

std::unique_ptr<ServerTable> ServerTable::open(const ServerAddress& address)
{
    if (auto session = keptSessionWith(address)) {
        // A kept session may have ended with a server restart since: a new one is made then.
        try {
            return over(std::move(session));
        } catch (const ServerError& e) {
            if (!e.connectionLost())
                throw;
        }
    }
    return over(std::make_unique<ServerConnection>(address));
}

EngineError ServerTable::openFailure(const EngineError& e)
{
    return EngineError::closedBy(e.lines().front(), {e.lines().begin() + 1, e.lines().end()},
                                 messages::tableCannotOpen, e.code());
}

// From the catalog rather than information_schema, whose views cost a new
// session some milliseconds: a search opens a table every time.
void ServerTable::readSchema()
{
    const std::string table = ServerSql::tableName;
    const auto columns = connection_->run(
        "SELECT a.attname, t.typname, CASE WHEN a.atttypmod > 4 THEN a.atttypmod - 4 ELSE 0 END, a.attnotnull, "
        "has_table_privilege(a.attrelid, 'INSERT, UPDATE, DELETE') "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        {table});
    if (columns.rows() == 0)
        throw EngineError::closedBy(messages::serverTableMissing, context_, messages::makeTable);
    std::vector<Field> fields;
    std::vector<std::string> quoted;
    bool hasId = false;
    for (int row = 0; row < columns.rows(); ++row) {
        const auto name = std::get<std::string>(columns.value(row, 0));
        if (name == "id") {
            hasId = true;
            continue;
        }
        fields.push_back(fieldOf(name, std::get<std::string>(columns.value(row, 1)), columns.integer(row, 2),
                                 columns.integer(row, 3) != 0, fields.size()));
        quoted.push_back(quoteIdentifier(name));
    }
    for (const auto known : TableSchema::technoteFields) {
        const bool found = std::any_of(fields.begin(), fields.end(), [&](const Field& f) { return f.name == known; });
        if (!found || !hasId)
            throw EngineError::closedBy(messages::technoteTableNeeded, context_, messages::tableCannotOpen);
    }
    schema_ = TableSchema::ofColumns(quoteIdentifier(table), quoteIdentifier("id"), std::move(fields), std::move(quoted));
    readOnly_ = columns.integer(0, 4) == 0;
}

HeldStatement ServerTable::statement(const std::string& sql)
{
    keepConnected();
    return HeldStatement(std::make_shared<ServerStatement>(*connection_, sql));
}

void ServerTable::keepConnected()
{
    if (connection_->alive())
        return;
    snapshotHeld_ = false;
    writing_ = false;
    connection_->reconnect();
}

std::int64_t ServerTable::dataVersion()
{
    endSnapshot();
    keepConnected();
    const auto changes = connection_->run(ServerSql::readChanges()).integer(0, 0);
    if (changes != lastChanges_) {
        lastChanges_ = changes;
        ++dataVersion_;
    }
    return dataVersion_;
}

void ServerTable::holdSnapshot()
{
    if (snapshotHeld_ || writing_)
        return;
    keepConnected();
    connection_->execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    snapshotHeld_ = true;
}

void ServerTable::endSnapshot()
{
    if (!snapshotHeld_)
        return;
    snapshotHeld_ = false;
    try {
        connection_->execute("COMMIT");
    } catch (const ServerError& e) {
        // A read-only snapshot ends with its connection: nothing of it is lost.
        if (!e.connectionLost())
            throw;
    }
}

void ServerTable::checkBeforeWrite()
{
    for (auto* table : openTables()) {
        if (table->connection_->address().connectionString() == connection_->address().connectionString())
            table->endSnapshot();
    }
}

void ServerTable::beginWrite()
{
    endSnapshot();
    keepConnected();
    connection_->execute("BEGIN");
    writing_ = true;
}

void ServerTable::commitWrite()
{
    writing_ = false;
    try {
        connection_->execute("COMMIT");
    } catch (const ServerError& e) {
        if (e.connectionLost())
            throw CommitUnconfirmed(e.lines().front(), context_, e.code());
        throw;
    }
}

void ServerTable::rollbackWrite() noexcept
{
    if (!writing_)
        return;
    writing_ = false;
    try {
        connection_->execute("ROLLBACK");
    } catch (const std::exception&) {
        // The server rolls back a transaction whose connection went.
    }
}

std::int64_t ServerTable::lastInsertRowid() { return connection_->run("SELECT lastval()").integer(0, 0); }

std::unique_ptr<RecordLocker> ServerTable::recordLock() { return std::make_unique<ServerRecordLock>(*connection_); }

std::string ServerTable::inList(const std::string& column) const
{
    // The JSON array's brackets turned into an array literal's braces: a simpler plan than a set read from JSON.
    return column + " = ANY (translate(?, '[]', '{}')::bigint[])";
}

}  // namespace zorvane
