#include "ServerTable.h"

#include "Messages.h"
#include "ServerError.h"
#include "ServerRecordLock.h"
#include "ServerSql.h"
#include "ServerStatement.h"

#include <algorithm>

namespace zorvane {
namespace {

// Column types as information_schema names them.
constexpr const char* boundedText = "character varying";

std::vector<ServerTable*>& openTables()
{
    static std::vector<ServerTable*> tables;
    return tables;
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

ServerTable::ServerTable(const ServerAddress& address)
    : connection_(std::make_unique<ServerConnection>(address))
    , context_{address.description()}
{
    openTables().push_back(this);
}

ServerTable::~ServerTable() { std::erase(openTables(), this); }

std::unique_ptr<ServerTable> ServerTable::open(const ServerAddress& address)
{
    std::unique_ptr<ServerTable> table(new ServerTable(address));
    table->readSchema();
    return table;
}

EngineError ServerTable::openFailure(const EngineError& e)
{
    return EngineError::closedBy(e.lines().front(), {e.lines().begin() + 1, e.lines().end()},
                                 messages::tableCannotOpen, e.code());
}

void ServerTable::readSchema()
{
    const std::string table = ServerSql::tableName;
    const auto columns = connection_->run(
        "SELECT column_name, data_type, coalesce(character_maximum_length, 0), is_nullable = 'NO' "
        "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = $1 "
        "ORDER BY ordinal_position",
        {table});
    if (columns.rows() == 0) {
        // information_schema lists only what the role may use: the server's
        // own refusal says the table is there and the right is missing.
        if (connection_->run("SELECT to_regclass($1) IS NOT NULL", {table}).integer(0, 0) != 0)
            connection_->run("SELECT * FROM " + table + " LIMIT 0");
        throw EngineError::closedBy(messages::serverTableMissing, context_, messages::makeTable);
    }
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
    const auto rights = connection_->run("SELECT has_table_privilege($1, 'INSERT, UPDATE, DELETE')", {table});
    readOnly_ = rights.integer(0, 0) == 0;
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
    return column + " IN (SELECT value::bigint FROM json_array_elements_text(?::json))";
}

}  // namespace zorvane
