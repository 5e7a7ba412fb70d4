#include "RecordCursor.h"

#include "DataSetError.h"
#include "Format.h"
#include "JsonArray.h"
#include "Messages.h"
#include "Utf8.h"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>

namespace zorvane {
namespace {

// Gaps in no more than this share of the row ids count as few.
constexpr std::int64_t fewGapsShare = 8;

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

// Counts and record numbers go over an index in row id order, else over the
// narrowest index: never over the table's own pages, which hold the bodies.
RowFilter RecordCursor::filter(TableFile& file) const
{
    RowFilter all;
    if (!file.schema().order().empty())
        return all;
    all.countedByBlock = file.hasBlockCounts();
    if (const auto& index = file.indexes().rowidIndex()) {
        all.countingIndex = *index;
        all.countingIndexInOrder = true;
    } else if (auto narrowest = file.indexes().narrowestHolding({})) {
        all.countingIndex = *narrowest;
    }
    return all;
}

void RecordCursor::applyFilter(RowFilter filter)
{
    filter_ = std::move(filter);
    sql_ = makeSql();
    // Rows posted here belong to the cursor whatever the filter says; only a count sees them.
    count_ = pinned_.empty() ? filter_.count : std::nullopt;
    rowidSpan_.reset();
}

std::unique_ptr<CursorSql> RecordCursor::makeSql() const
{
    auto rows = filter_;
    auto& condition = rows.condition;
    if (!condition.sql.empty() && !pinned_.empty()) {
        condition.sql = "(" + condition.sql + ") OR " + file_->schema().rowid() +
                        " IN (SELECT value FROM json_each(?))";
        condition.parameters.push_back(jsonArray(pinned_));
    }
    return std::make_unique<CursorSql>(file_->schema(), std::move(rows));
}

// --- engine access ---------------------------------------------------------

std::vector<Record> RecordCursor::fetch(const SqlQuery& query)
{
    return file_->guarded([&] {
        auto& statement = file_->rowStatement(query.sql);
        statement.bind(query.parameters);
        std::vector<Record> records;
        while (statement.step())
            records.push_back(sql_->read(statement));
        statement.reset();
        return records;
    });
}

std::optional<Record> RecordCursor::fetchOne(const SqlQuery& query)
{
    auto records = fetch(query);
    if (records.empty())
        return std::nullopt;
    return std::move(records.front());
}

std::int64_t RecordCursor::scalar(const SqlQuery& query) { return integers(query).front(); }

std::optional<std::int64_t> RecordCursor::nullableScalar(const SqlQuery& query)
{
    return file_->guarded([&]() -> std::optional<std::int64_t> {
        auto& statement = file_->statement(query.sql);
        bindValues(statement, query.parameters);
        const bool found = statement.executeStep() && !statement.getColumn(0).isNull();
        const auto value = found ? std::optional(statement.getColumn(0).getInt64()) : std::nullopt;
        statement.tryReset();
        return value;
    });
}

std::vector<std::int64_t> RecordCursor::integers(const SqlQuery& query)
{
    return file_->guarded([&] {
        auto& statement = file_->statement(query.sql);
        bindValues(statement, query.parameters);
        statement.executeStep();
        std::vector<std::int64_t> values;
        for (int column = 0; column < statement.getColumnCount(); ++column)
            values.push_back(statement.getColumn(column).getInt64());
        // An unfinished statement would hold its read transaction open.
        statement.tryReset();
        return values;
    });
}

void RecordCursor::execute(const SqlQuery& query)
{
    file_->guarded([&] {
        auto& statement = file_->statement(query.sql);
        bindValues(statement, query.parameters);
        statement.exec();
    });
}

// --- opening and closing ---------------------------------------------------

void RecordCursor::Open()
{
    if (active())
        return;
    auto file = TableFile::open(path());
    file_ = std::move(file);
    try {
        // The version first: a change made while the filter is being found shows at the next refresh.
        dataVersion_ = file_->guarded([&] { return file_->dataVersion(); });
        applyFilter(filter(*file_));
        current_ = fetchOne(sql_->edge(false, 1));
    } catch (...) {
        sql_.reset();
        file_.reset();
        current_.reset();
        count_.reset();
        throw;
    }
    lock_ = std::make_unique<RecordLock>(path());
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
    sql_.reset();
    file_.reset();
    current_.reset();
    currentGone_ = false;
    buffer_.clear();
    modified_ = false;
    position_.reset();
    count_.reset();
    rowidSpan_.reset();
    filter_ = {};
    pinned_.clear();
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
    const auto version = file_->guarded([&] { return file_->dataVersion(); });
    if (version == dataVersion_)
        return;
    file_->guarded([&] { file_->takeInSchemaChanges(); });
    applyFilter(filter(*file_));
    position_.reset();
    if (state_ == CursorState::Browse)
        readCurrentAgain();
    else if (state_ == CursorState::Edit)
        // The edit goes on over the record as it was read; Post and Delete
        // refuse it if it changed, Cancel shows it as it is now.
        currentGone_ = !fetchOne(sql_->member(current_->key.rowid));
    dataVersion_ = version;
    notify(&CursorListener::rowsChanged);
    // While editing, the controls keep showing the edit buffer and what was typed.
    if (state_ == CursorState::Browse)
        notify(&CursorListener::recordChanged);
}

// Before changing the record the user sees: if another program deleted it,
// refuse rather than act on the neighbour that took its place.
void RecordCursor::refreshForChange()
{
    const auto before = current_ ? std::optional<std::int64_t>(current_->key.rowid) : std::nullopt;
    refresh();
    const auto after = current_ ? std::optional<std::int64_t>(current_->key.rowid) : std::nullopt;
    if (before && before != after)
        throw EngineError(messages::recordDeleted, file_->context());
}

// The current record as stored now, found by key; its neighbour if it went away.
void RecordCursor::readCurrentAgain()
{
    currentGone_ = false;
    if (!current_)
        current_ = fetchOne(sql_->edge(false, 1));
    else if (auto fresh = fetchOne(sql_->member(current_->key.rowid)))
        current_ = std::move(fresh);
    else
        reposition(current_->key);
}

void RecordCursor::reposition(const RecordKey& gone)
{
    if (auto following = fetchOne(sql_->beyond(gone, true, 1))) {
        current_ = std::move(following);
    } else {
        current_ = fetchOne(sql_->beyond(gone, false, 1));
        position_.reset();
    }
}

// --- counting ----------------------------------------------------------------

std::int64_t RecordCursor::recordCount()
{
    requireOpen();
    refresh();
    try {
        return countedRows();
    } catch (const EngineError&) {
        return -1;
    }
}

std::int64_t RecordCursor::recordNumber()
{
    requireOpen();
    refresh();
    if (state_ == CursorState::Insert)
        return -1;
    return anchorNumber();
}

std::int64_t RecordCursor::anchorNumber()
{
    requireOpen();
    if (!current_)
        return 0;
    if (!position_)
        position_ = numberOf(current_->key);
    return *position_;
}

bool RecordCursor::walksRowids() const
{
    return file_->schema().order().empty() && filter_.condition.sql.empty();
}

// The row ids missing between the lowest and the highest.
std::int64_t RecordCursor::RowidSpan::gaps() const
{
    // Unsigned: the difference of two row ids may not fit a signed number.
    const auto ids = static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(lowest) + 1;
    return rows == 0 ? 0 : static_cast<std::int64_t>(std::min<std::uint64_t>(ids - rows, INT64_MAX));
}

std::int64_t RecordCursor::countedRows()
{
    if (!count_)
        count_ = scalar(sql_->count());
    return *count_;
}

// Like the count, valid until another program's change is taken in or this cursor writes.
const RecordCursor::RowidSpan& RecordCursor::rowidSpan()
{
    if (!rowidSpan_) {
        const auto rows = countedRows();
        const auto edges = integers(sql_->rowidEdges());
        rowidSpan_ = RowidSpan{rows, edges.at(0), edges.at(1)};
    }
    return *rowidSpan_;
}

// Without gaps in the row ids, a record's number is its distance from the
// first; else it comes from the counts per block when the table has them.
// Otherwise the rows on the nearer side of it are counted, which steps
// through index entries one by one: few gaps let an index jump most of the way.
std::int64_t RecordCursor::numberOf(const RecordKey& key)
{
    if (!walksRowids())
        return scalar(sql_->countBefore(key)) + 1;
    const auto& span = rowidSpan();
    const auto gaps = span.gaps();
    if (gaps == 0)
        return key.rowid - span.lowest + 1;
    if (filter_.countedByBlock)
        return scalar(sql_->numberByBlocks(key.rowid));
    if (filter_.countingIndexInOrder && gaps <= span.rows / fewGapsShare)
        return numberAmongFewGaps(key.rowid, span);
    if (key.rowid - span.lowest > span.highest - key.rowid)
        return span.rows - scalar(sql_->countAfter(key));
    return scalar(sql_->countBefore(key)) + 1;
}

// With at most `gaps` row ids missing before it, a record stands no more than
// `gaps` places before its place in a table without them. The index skips
// (cheaply, by OFFSET) to that earliest place; what lies between that record
// and this one spans no more than `gaps` row ids, and is counted. From the end alike.
std::int64_t RecordCursor::numberAmongFewGaps(std::int64_t rowid, const RowidSpan& span)
{
    const auto gaps = span.gaps();
    const bool fromEnd = rowid - span.lowest > span.highest - rowid;
    const auto skip = (fromEnd ? span.highest - rowid : rowid - span.lowest) - gaps;
    if (skip <= 0) {
        const RecordKey key{rowid, {}};
        return fromEnd ? span.rows - scalar(sql_->countAfter(key)) : scalar(sql_->countBefore(key)) + 1;
    }
    const auto anchor = scalar(sql_->rowidAt(skip, fromEnd));
    if (fromEnd)
        return span.rows - skip - scalar(sql_->countBetween(rowid, anchor));
    return skip + 1 + scalar(sql_->countBetween(anchor, rowid));
}

// The row id of record `number` (of a cursor that walks row ids) when no
// rows need reading to find it.
std::optional<std::int64_t> RecordCursor::rowidAtNumber(std::int64_t number)
{
    const auto& span = rowidSpan();
    if (span.gaps() == 0)
        return span.lowest + number - 1;
    if (filter_.countedByBlock)
        return nullableScalar(sql_->rowidByBlocks(number));
    if (!filter_.countingIndexInOrder)
        return std::nullopt;
    const bool fromEnd = number - 1 > span.rows - number;
    return scalar(sql_->rowidAt(fromEnd ? span.rows - number : number - 1, fromEnd));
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

void RecordCursor::moveTo(std::optional<Record> record, std::optional<std::int64_t> position)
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
    const bool forward = distance > 0;
    const auto steps = forward ? distance : -distance;
    auto target = fetchOne(sql_->beyond(current_->key, forward, 1, steps - 1));
    std::optional<std::int64_t> position;
    if (target && position_)
        position = *position_ + distance;
    if (!target)
        target = fetchOne(sql_->edge(forward, 1));
    if (target && target->key == current_->key)
        return;
    moveTo(std::move(target), position);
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
    moveTo(fetchOne(sql_->member(key.rowid)), number);
}

void RecordCursor::First()
{
    settle();
    refresh();
    moveTo(fetchOne(sql_->edge(false, 1)), 1);
}

void RecordCursor::Last()
{
    settle();
    refresh();
    moveTo(fetchOne(sql_->edge(true, 1)), count_);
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
        stored = fetchOne(sql_->stored(rowid));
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

// Refuses to change a record that another program deleted or changed since it was read.
Record RecordCursor::storedAsRead()
{
    auto stored = fetchOne(sql_->stored(current_->key.rowid));
    if (!stored)
        throw EngineError(messages::recordDeleted, file_->context());
    if (*stored != *current_)
        throw EngineError(messages::recordChanged, file_->context());
    return std::move(*stored);
}

// Stores the edit buffer, an edit only over the record exactly as Edit read
// it, and reads the record back before the commit: once committed, nothing
// can fail any more.
Record RecordCursor::write()
{
    return file_->guarded([&] {
        SQLite::Transaction transaction(file_->database(), SQLite::TransactionBehavior::IMMEDIATE);
        std::int64_t rowid;
        if (state_ == CursorState::Insert) {
            execute(sql_->insert(buffer_));
            rowid = file_->database().getLastInsertRowid();
        } else {
            rowid = current_->key.rowid;
            const auto stored = storedAsRead();
            execute(sql_->update(rowid, buffer_, stored.values));
        }
        auto written = fetchOne(sql_->stored(rowid));
        if (!written)
            throw EngineError(messages::recordDeleted, file_->context());
        transaction.commit();
        return std::move(*written);
    });
}

void RecordCursor::Post()
{
    if (!editing(state_))
        throw DataSetError(messages::notEditing);
    handOver();
    checkRequired();
    const bool inserted = state_ == CursorState::Insert;
    finishPost(write(), inserted);
}

void RecordCursor::pin(std::int64_t rowid)
{
    if (filter_.condition.sql.empty() || pinned_.contains(rowid))
        return;
    pinned_.insert(rowid);
    sql_ = makeSql();
}

void RecordCursor::finishPost(Record written, bool inserted)
{
    ++writes_;
    lock_->release();
    pin(written.key.rowid);
    current_ = std::move(written);
    currentGone_ = false;
    if (inserted && count_)
        ++*count_;
    rowidSpan_.reset();
    // An edit keeps a record's place when the order is that of row ids; any other post may move it.
    if (inserted || !file_->schema().order().empty())
        position_.reset();
    resetEditing();
    notifyStateRowsAndRecord();
}

void RecordCursor::resetEditing()
{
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
    refreshForChange();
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
        file_->guarded([&] {
            SQLite::Transaction transaction(file_->database(), SQLite::TransactionBehavior::IMMEDIATE);
            storedAsRead();
            execute(sql_->remove(key.rowid));
            following = fetchOne(sql_->beyond(key, true, 1));
            if (!following) {
                last = true;
                following = fetchOne(sql_->beyond(key, false, 1));
            }
            transaction.commit();
        });
    } catch (...) {
        if (!locked)
            lock_->release();
        throw;
    }
    lock_->release();
    resetEditing();
    ++writes_;
    if (count_)
        --*count_;
    rowidSpan_.reset();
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

std::optional<RecordKey> RecordCursor::currentKey() const
{
    if (!current_)
        return std::nullopt;
    return current_->key;
}

std::vector<Record> RecordCursor::rowsFrom(std::int64_t number, std::int64_t limit, const CursorSql::Fields& fields)
{
    requireOpen();
    number = std::max<std::int64_t>(number, 1);
    if (walksRowids()) {
        if (number > rowidSpan().rows)
            return {};
        if (const auto rowid = rowidAtNumber(number))
            return fetch(sql_->startingAt(*rowid, limit, fields));
    }
    return rowsCountedFrom(number, limit, fields);
}

// Counting through the rows from the nearer end of the order, when the number of rows is known.
std::vector<Record> RecordCursor::rowsCountedFrom(std::int64_t number, std::int64_t limit,
                                                  const CursorSql::Fields& fields)
{
    if (!count_ || number - 1 <= *count_ - number)
        return fetch(sql_->edge(false, limit, number - 1, fields));
    if (number > *count_)
        return {};
    const auto last = std::min(number + limit - 1, *count_);
    auto rows = fetch(sql_->edge(true, last - number + 1, *count_ - last, fields));
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<Record> RecordCursor::rows(const std::optional<RecordKey>& from, bool forward, std::int64_t limit,
                                       const CursorSql::Fields& fields)
{
    requireOpen();
    return fetch(from ? sql_->beyond(*from, forward, limit, 0, fields) : sql_->edge(!forward, limit, 0, fields));
}

}  // namespace zorvane
