#include "RecordCursor.h"

#include "DataSetError.h"
#include "Format.h"
#include "JsonArray.h"
#include "Messages.h"
#include "ServerTable.h"
#include "TableFile.h"
#include "Utf8.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace zorvane {
namespace {

bool editing(CursorState state) { return state == CursorState::Edit || state == CursorState::Insert; }

}  // namespace

RecordCursor::RecordCursor(std::string name)
    : name_(std::move(name))
{
}

RecordCursor::~RecordCursor() { notify(&CursorListener::cursorDestroyed); }

std::string RecordCursor::path() const
{
    if (databaseName_.empty() || databaseName_.back() == '/')
        return databaseName_ + tableName_;
    return databaseName_ + '/' + tableName_;
}

template <class... Args, class... Values>
void RecordCursor::notify(void (CursorListener::*event)(Args...), const Values&... values)
{
    // A listener may leave while hearing of a change.
    const auto listeners = listeners_;
    for (auto* listener : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            (listener->*event)(values...);
    }
}

void RecordCursor::notifyStateRowsAndRecord()
{
    notify(&CursorListener::stateChanged);
    notify(&CursorListener::rowsChanged);
    notify(&CursorListener::recordChanged);
}

void RecordCursor::addListener(CursorListener* listener) { listeners_.push_back(listener); }

void RecordCursor::removeListener(CursorListener* listener) { std::erase(listeners_, listener); }

RowFilter RecordCursor::filter(TableSource& source) const { return RecordPositions::allRows(source); }

void RecordCursor::applyFilter(RowFilter filter)
{
    filter_ = std::move(filter);
    sql_ = makeSql();
    // Rows posted here belong to the cursor whatever the filter says; only a count sees them.
    const auto count = keptShown_.empty() ? filter_.count : std::nullopt;
    positions_ = std::make_unique<RecordPositions>(*queries_, file_->schema(), *sql_, filter_, count);
}

std::unique_ptr<CursorSql> RecordCursor::makeSql() const
{
    auto rows = filter_;
    auto& condition = rows.condition;
    if (!condition.sql.empty() && !keptShown_.empty()) {
        condition.sql = "(" + condition.sql + ") OR " + file_->inList(file_->schema().rowid());
        condition.parameters.push_back(jsonArray(keptShown_));
    }
    return std::make_unique<CursorSql>(file_->schema(), std::move(rows));
}

// --- opening and closing ---------------------------------------------------

// A damaged page may first be met by the reads that follow the file's
// opening: the user is told that the table cannot be opened all the same.
void RecordCursor::rethrowAsOpenFailure() const
{
    try {
        throw;
    } catch (const EngineError& e) {
        if (!e.fromEngine())
            throw;
        std::error_code error;
        if (std::filesystem::exists(serverFilePath(), error))
            throw ServerTable::openFailure(e);
        throw TableFile::openFailure(e, path());
    }
}

std::string RecordCursor::serverFilePath() const
{
    const auto folder = databaseName_.empty() ? std::string(".") : databaseName_;
    return (std::filesystem::path(folder) / ServerAddress::fileName).string();
}

// A Notebin.server file beside the table's place names a team's server,
// whose table then stands where the file would.
std::unique_ptr<TableSource> RecordCursor::openSource() const
{
    const auto serverFile = serverFilePath();
    std::error_code error;
    if (!std::filesystem::exists(serverFile, error))
        return TableFile::open(path(), TableFile::Access::ReadWrite, sharing_);
    try {
        return ServerTable::open(ServerAddress::fromFile(serverFile));
    } catch (const EngineError& e) {
        throw ServerTable::openFailure(e);
    }
}

void RecordCursor::Open()
{
    if (active())
        return;
    file_ = openSource();
    queries_ = std::make_unique<QueryRunner>(*file_);
    try {
        // The version first: a change made while the filter is being found shows at the next refresh.
        dataVersion_ = file_->dataVersion();
        applyFilter(filter(*file_));
        current_ = fetchOne(sql_->firstRows(Direction::Forward, 1));
    } catch (...) {
        positions_.reset();
        sql_.reset();
        queries_.reset();
        file_.reset();
        current_.reset();
        rethrowAsOpenFailure();
    }
    lock_ = file_->recordLock();
    position_ = current_ ? std::optional<std::int64_t>(1) : std::nullopt;
    state_ = CursorState::Browse;
    notify(&CursorListener::cursorOpened);
    notifyStateRowsAndRecord();
}

void RecordCursor::Close()
{
    if (!active())
        return;
    lock_.reset();
    positions_.reset();
    sql_.reset();
    queries_.reset();
    file_.reset();
    current_.reset();
    currentGone_ = false;
    buffer_.clear();
    modified_ = false;
    position_.reset();
    filter_ = {};
    keptShown_.clear();
    state_ = CursorState::Closed;
    notify(&CursorListener::cursorClosed);
    notifyStateRowsAndRecord();
}

bool RecordCursor::readOnly() const { return file_ && file_->readOnly(); }

void RecordCursor::requireOpen() const
{
    if (!active())
        throw DataSetError(messages::closedDataSet);
}

void RecordCursor::requireWritable() const
{
    if (file_->readOnly())
        throw DataSetError(messages::readOnlyDataSet);
}

// --- keeping up with other programs ----------------------------------------

void RecordCursor::refresh()
{
    requireOpen();
    // Other programs' commits show only to a new snapshot.
    file_->endSnapshot();
    const auto version = file_->dataVersion();
    const bool replaced = file_->takeReplacement();
    if (version == dataVersion_)
        return;
    file_->takeInSchemaChanges();
    applyFilter(filter(*file_));
    position_.reset();
    if (state_ == CursorState::Browse)
        readCurrentAgain();
    else if (state_ == CursorState::Edit)
        // The edit goes on over the record as it was read; Post and Delete
        // refuse it if it changed, Cancel shows it as it is now.
        currentGone_ = !fetchOne(sql_->shownRow(current_->key.rowid));
    dataVersion_ = version;
    notify(&CursorListener::rowsChanged);
    // While editing, the controls keep showing the edit buffer and what was typed.
    if (state_ == CursorState::Browse)
        notify(&CursorListener::recordChanged);
    // What was typed is not stored into another file without a word.
    if (replaced && editing(state_))
        throw EngineError::closedBy(messages::tableReplaced, file_->context(), messages::replacedEditWayOut);
}

// Before changing the record the user sees: if another program deleted it,
// refuse rather than act on the neighbour that took its place.
void RecordCursor::refreshForChange()
{
    const auto before = currentRowid();
    refresh();
    if (before && before != currentRowid())
        throw EngineError(messages::recordDeleted, file_->context());
}

// The current record as stored now, found by key; its neighbour if it went away.
void RecordCursor::readCurrentAgain()
{
    currentGone_ = false;
    if (!current_)
        current_ = fetchOne(sql_->firstRows(Direction::Forward, 1));
    else if (auto fresh = fetchOne(sql_->shownRow(current_->key.rowid)))
        current_ = std::move(fresh);
    else
        reposition(current_->key);
}

void RecordCursor::reposition(const RecordKey& gone)
{
    if (auto following = fetchOne(sql_->rowsPast(gone, Direction::Forward, 1))) {
        current_ = std::move(following);
    } else {
        current_ = fetchOne(sql_->rowsPast(gone, Direction::Backward, 1));
        position_.reset();
    }
}

// --- counting ----------------------------------------------------------------

std::int64_t RecordCursor::recordCount()
{
    requireOpen();
    try {
        return positions_->count();
    } catch (const EngineError&) {
        return -1;
    }
}

std::int64_t RecordCursor::recordNumber()
{
    requireOpen();
    if (state_ == CursorState::Insert)
        return -1;
    return placeNumber();
}

std::int64_t RecordCursor::placeNumber()
{
    requireOpen();
    if (!current_)
        return 0;
    if (!position_)
        position_ = positions_->numberOf(current_->key);
    return *position_;
}

// --- moving ------------------------------------------------------------------

void RecordCursor::settle()
{
    requireOpen();
    if (!editing(state_))
        return;
    handOver();
    if (modified_)
        Post();
    else
        Cancel();
}

void RecordCursor::becomeCurrent(std::optional<Record> record, std::optional<std::int64_t> position)
{
    if (!record)
        return;
    current_ = std::move(record);
    position_ = position;
    notify(&CursorListener::recordChanged);
}

void RecordCursor::Next() { MoveBy(1); }

void RecordCursor::Prior() { MoveBy(-1); }

void RecordCursor::MoveBy(std::int64_t distance)
{
    settle();
    refresh();
    if (!current_ || distance == 0)
        return;
    const auto walk = distance > 0 ? Direction::Forward : Direction::Backward;
    const auto steps = distance > 0 ? distance : -distance;
    auto target = fetchOne(sql_->rowsPast(current_->key, walk, 1, steps - 1));
    std::optional<std::int64_t> position;
    if (target && position_)
        position = *position_ + distance;
    // Past the last record in the walk's direction: the last one it meets.
    if (!target)
        target = fetchOne(sql_->firstRows(opposite(walk), 1));
    if (target && target->key == current_->key)
        return;
    becomeCurrent(std::move(target), position);
}

void RecordCursor::MoveTo(const RecordKey& key, std::optional<std::int64_t> number)
{
    const auto writesBefore = writes_;
    settle();
    refresh();
    if (current_ && current_->key == key)
        return;
    // A post while settling may have renumbered the records.
    if (writes_ != writesBefore)
        number.reset();
    becomeCurrent(fetchOne(sql_->shownRow(key.rowid)), number);
}

void RecordCursor::First()
{
    settle();
    refresh();
    becomeCurrent(fetchOne(sql_->firstRows(Direction::Forward, 1)), 1);
}

void RecordCursor::Last()
{
    settle();
    refresh();
    becomeCurrent(fetchOne(sql_->firstRows(Direction::Backward, 1)), positions_->knownCount());
}

// --- changing ----------------------------------------------------------------

void RecordCursor::Insert()
{
    settle();
    requireWritable();
    buffer_.assign(file_->schema().fields().size(), std::monostate{});
    modified_ = false;
    state_ = CursorState::Insert;
    notifyStateRowsAndRecord();
}

void RecordCursor::Edit()
{
    if (editing(state_))
        return;
    requireOpen();
    refreshForChange();
    if (!current_) {
        Insert();
        return;
    }
    requireWritable();
    const auto rowid = current_->key.rowid;
    if (!lock_->acquire(rowid))
        throw EngineError(messages::recordLocked, file_->context());
    std::optional<Record> stored;
    try {
        stored = fetchOne(sql_->storedRow(rowid));
    } catch (...) {
        lock_->release();
        throw;
    }
    if (!stored) {
        lock_->release();
        reposition(current_->key);
        notify(&CursorListener::rowsChanged);
        notify(&CursorListener::recordChanged);
        throw EngineError(messages::recordDeleted, file_->context());
    }
    current_ = std::move(stored);
    currentGone_ = false;
    buffer_ = current_->values;
    modified_ = false;
    state_ = CursorState::Edit;
    notify(&CursorListener::stateChanged);
    notify(&CursorListener::recordChanged);
}

void RecordCursor::handOver() { notify(&CursorListener::handOverPendingText); }

void RecordCursor::checkRequired()
{
    for (const auto& field : file_->schema().fields()) {
        if (!field.required || !isBlank(buffer_[field.index]))
            continue;
        for (auto* listener : std::vector(listeners_)) {
            if (listener->focusControlOf(field))
                break;
        }
        throw DataSetError(formatMessage(messages::fieldRequired, {field.name}));
    }
}

// Refuses to change a record that another program deleted or changed since
// it was read, naming the way out of the edit the user is left in.
Record RecordCursor::storedAsRead()
{
    auto stored = fetchOne(sql_->storedRow(current_->key.rowid));
    if (!stored)
        throw EngineError::closedBy(messages::recordDeleted, file_->context(), messages::deletedRecordWayOut);
    if (*stored != *current_)
        throw EngineError::closedBy(messages::recordChanged, file_->context(), messages::changedRecordWayOut);
    return std::move(*stored);
}

// Stores the edit buffer, an edit only over the record exactly as Edit read
// it, and reads the record back before the commit: once committed, nothing
// can fail any more.
Record RecordCursor::write()
{
    refresh();
    file_->checkBeforeWrite();
    if (auto saved = earlierSaveFound())
        return std::move(*saved);
    WriteTransaction transaction(*file_);
    std::int64_t rowid;
    if (state_ == CursorState::Insert) {
        queries_->run(sql_->insert(buffer_));
        rowid = file_->lastInsertRowid();
    } else {
        rowid = current_->key.rowid;
        const auto stored = storedAsRead();
        queries_->run(sql_->update(rowid, buffer_, stored.values));
    }
    auto written = fetchOne(sql_->storedRow(rowid));
    if (!written)
        throw EngineError(messages::recordDeleted, file_->context());
    try {
        transaction.commit();
    } catch (const CommitUnconfirmed&) {
        return confirmedAfterLostCommit(std::move(*written));
    }
    return std::move(*written);
}

// The connection to the server went while it committed: the table, read
// again over a new connection, tells whether the save is in it. A save is
// never reported done unless it is.
Record RecordCursor::confirmedAfterLostCommit(Record written)
{
    std::optional<Record> stored;
    try {
        stored = fetchOne(sql_->storedRow(written.key.rowid));
    } catch (const EngineError&) {
        unconfirmed_ = std::move(written);
        throw EngineError::closedBy(messages::saveUnconfirmed, file_->context(), messages::saveAgainWayOut);
    }
    if (!stored || *stored != written)
        throw EngineError::closedBy(messages::saveLost, file_->context(), messages::saveAgainWayOut);
    savedDespiteLostConnection_ = true;
    return std::move(*stored);
}

// A save the server could not confirm, found in the table now: it was done,
// and what was typed since goes over it as an edit of that record.
std::optional<Record> RecordCursor::earlierSaveFound()
{
    if (!unconfirmed_)
        return std::nullopt;
    const auto earlier = std::move(*unconfirmed_);
    unconfirmed_.reset();
    auto stored = fetchOne(sql_->storedRow(earlier.key.rowid));
    if (!stored || *stored != earlier)
        return std::nullopt;
    savedDespiteLostConnection_ = true;
    if (buffer_ == stored->values)
        return stored;
    current_ = std::move(*stored);
    state_ = CursorState::Edit;
    return std::nullopt;
}

void RecordCursor::Post()
{
    if (!editing(state_))
        throw DataSetError(messages::notEditing);
    handOver();
    checkRequired();
    const bool inserted = state_ == CursorState::Insert;
    finishPost(write(), inserted);
    if (std::exchange(savedDespiteLostConnection_, false))
        throw EngineError(messages::savedDespiteLostConnection, file_->context());
}

void RecordCursor::keepShown(std::int64_t rowid)
{
    if (filter_.condition.sql.empty() || keptShown_.contains(rowid))
        return;
    keptShown_.insert(rowid);
    sql_ = makeSql();
    positions_->use(*sql_);
}

void RecordCursor::finishPost(Record written, bool inserted)
{
    ++writes_;
    lock_->release();
    keepShown(written.key.rowid);
    current_ = std::move(written);
    currentGone_ = false;
    if (inserted)
        positions_->rowAdded();
    else
        positions_->rowRewritten();
    // An edit keeps a record's place when the order is that of row ids; any other post may move it.
    if (inserted || !file_->schema().order().empty())
        position_.reset();
    resetEditing();
    notifyStateRowsAndRecord();
}

void RecordCursor::resetEditing()
{
    unconfirmed_.reset();
    buffer_.clear();
    modified_ = false;
    state_ = CursorState::Browse;
}

void RecordCursor::Cancel()
{
    if (!editing(state_))
        return;
    const bool inserted = state_ == CursorState::Insert;
    lock_->release();
    resetEditing();
    // What shows again is the record as stored now, or its neighbour if
    // another program deleted it meanwhile.
    std::exception_ptr failure;
    try {
        const auto before = current_ ? std::optional(current_->key) : std::nullopt;
        readCurrentAgain();
        if (current_ && before && current_->key != *before)
            position_.reset();
    } catch (...) {
        failure = std::current_exception();
    }
    notify(&CursorListener::stateChanged);
    if (inserted)
        notify(&CursorListener::rowsChanged);
    notify(&CursorListener::recordChanged);
    if (failure)
        std::rethrow_exception(failure);
}

void RecordCursor::Delete()
{
    requireOpen();
    if (state_ == CursorState::Insert) {
        Cancel();
        return;
    }
    const auto before = currentRowid();
    refresh();
    // Another program deleted the record already: what Delete asked for is
    // done, and the neighbour, as after any Delete, is current.
    if (state_ == CursorState::Edit && currentGone_) {
        Cancel();
        return;
    }
    if (before && currentRowid() != before)
        return;
    if (!current_)
        throw DataSetError(messages::emptyDataSet);
    requireWritable();
    const auto key = current_->key;
    const bool locked = state_ == CursorState::Edit;
    if (!locked && !lock_->acquire(key.rowid))
        throw EngineError(messages::recordLocked, file_->context());
    std::optional<Record> following;
    bool last = false;
    try {
        // The neighbour is found before the commit: once committed, nothing can fail any more.
        file_->checkBeforeWrite();
        WriteTransaction transaction(*file_);
        storedAsRead();
        queries_->run(sql_->remove(key.rowid));
        following = fetchOne(sql_->rowsPast(key, Direction::Forward, 1));
        if (!following) {
            last = true;
            following = fetchOne(sql_->rowsPast(key, Direction::Backward, 1));
        }
        transaction.commit();
    } catch (...) {
        if (!locked)
            lock_->release();
        throw;
    }
    lock_->release();
    resetEditing();
    ++writes_;
    positions_->rowRemoved();
    current_ = std::move(following);
    if (last)
        position_ = current_ && position_ ? std::optional<std::int64_t>(*position_ - 1) : std::nullopt;
    notifyStateRowsAndRecord();
}

// --- fields ------------------------------------------------------------------

const std::vector<Field>& RecordCursor::fields() const
{
    static const std::vector<Field> none;
    return file_ ? file_->schema().fields() : none;
}

Field RecordCursor::fieldByName(std::string_view name) const
{
    if (file_) {
        if (auto index = file_->schema().fieldIndex(name))
            return file_->schema().fields()[*index];
    }
    throw DataSetError(formatMessage(messages::fieldNotFound, {name_, name}));
}

std::string RecordCursor::text(std::string_view fieldName) const
{
    const auto field = fieldByName(fieldName);
    if (editing(state_))
        return shownText(buffer_[field.index]);
    return current_ ? shownText(current_->values[field.index]) : std::string();
}

void RecordCursor::setText(std::string_view fieldName, std::string text)
{
    const auto field = fieldByName(fieldName);
    if (!editing(state_))
        throw DataSetError(messages::notEditing);
    auto& value = buffer_[field.index];
    // The text the field shows, written back, keeps the value as it is: its
    // type, bytes that are not UTF-8, an empty text apart from a blank field.
    if (text != shownText(value)) {
        if (field.kind == FieldKind::Text && field.width > 0)
            text = utf8::left(text, field.width);
        value = textValue(std::move(text));
    }
    modified_ = true;
    notify(&CursorListener::fieldChanged, field);
}

std::optional<std::int64_t> RecordCursor::currentRowid() const
{
    return current_ ? std::optional(current_->key.rowid) : std::nullopt;
}

std::optional<RecordKey> RecordCursor::currentKey() const
{
    if (!current_)
        return std::nullopt;
    return current_->key;
}

std::vector<Record> RecordCursor::rowsFrom(std::int64_t number, std::int64_t limit, const CursorSql::Fields& fields)
{
    requireOpen();
    return positions_->rowsFrom(number, limit, fields);
}

std::vector<Record> RecordCursor::rows(const std::optional<RecordKey>& from, Direction walk, std::int64_t limit,
                                       const CursorSql::Fields& fields)
{
    requireOpen();
    return queries_->records(from ? sql_->rowsPast(*from, walk, limit, 0, fields) : sql_->firstRows(walk, limit, 0, fields));
}

}  // namespace zorvane
