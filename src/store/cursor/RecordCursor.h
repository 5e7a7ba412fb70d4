#pragma once

#include "CursorListener.h"
#include "CursorSql.h"
#include "CursorState.h"
#include "Direction.h"
#include "Field.h"
#include "Record.h"
#include "RecordLocker.h"
#include "RecordPositions.h"
#include "RowFilter.h"
#include "TableSharing.h"
#include "TableSource.h"
#include "QueryRunner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// A record cursor over table Notebin of one file: the states, moves, edits
// and failures every window relies on. Each cursor has its own connection,
// so a commit through one cursor shows in every other one at its next read.
//
// What a window shows is what the table holds, and every command acts on
// what the window shows. Kept here: once refresh() has run (every tick runs
// one) the count is the table's and the current record is a stored one; only
// while editing is it the record as Edit read it, which Post and Delete
// refuse to change when another program changed or deleted it since, and
// which Cancel replaces by the record as stored now (or its neighbour). The
// count moves only when a row was really added or removed. The grid keeps
// its highlight on this record (DBGrid), and the windows' tests walk random
// commands against plain SQL to prove it. Counting and numbering records is
// RecordPositions' part.
class RecordCursor {
public:
    explicit RecordCursor(std::string name);
    virtual ~RecordCursor();
    RecordCursor(const RecordCursor&) = delete;
    RecordCursor& operator=(const RecordCursor&) = delete;

    // The component's name, which its field-not-found message carries.
    const std::string& name() const { return name_; }

    void setDatabaseName(std::string directory) { databaseName_ = std::move(directory); }
    const std::string& databaseName() const { return databaseName_; }
    void setTableName(std::string name) { tableName_ = std::move(name); }
    const std::string& tableName() const { return tableName_; }
    std::string path() const;
    // How the table is shared with other computers; tests stand in for the filesystem and the computer.
    void setSharing(TableSharing sharing) { sharing_ = std::move(sharing); }

    void Open();
    void Close();
    void Next();
    void Prior();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Leaves the edit or insert state: the controls hand their text over, then
    // a modified record is posted and an untouched one cancelled.
    void CheckBrowseMode() { settle(); }

    // Moves of a grid: through the settling step, like Next and Prior.
    void First();
    void Last();
    void MoveBy(std::int64_t distance);
    // To the record with this key, if it is still there; `number` is its record
    // number when the caller knows it.
    void MoveTo(const RecordKey& key, std::optional<std::int64_t> number = std::nullopt);

    CursorState state() const { return state_; }
    bool active() const { return state_ != CursorState::Closed; }
    bool modified() const { return modified_; }
    bool readOnly() const;

    // -1 when the engine cannot count. A plain read, as the record number is:
    // other programs' changes show once refresh() has taken them in.
    std::int64_t recordCount();
    // -1 while inserting, 0 without a current record.
    std::int64_t recordNumber();

    Field fieldByName(std::string_view name) const;
    const std::vector<Field>& fields() const;
    // The field's value as UTF-8 text: bytes that are not UTF-8 read as U+FFFD.
    std::string text(std::string_view fieldName) const;
    // Writing the text the field reads as keeps its stored value untouched.
    void setText(std::string_view fieldName, std::string text);

    // The stored current record; while inserting, the one the new record stands ahead of.
    std::optional<RecordKey> currentKey() const;
    // Up to `limit` rows met walking `walk` from just beyond `from`; from the
    // start of the walk without `from`. For grids that read in windows; as
    // these reads come from painting, they take in no changes of other programs.
    // The rows hold the values of `fields` only (all when it is empty).
    std::vector<Record> rows(const std::optional<RecordKey>& from, Direction walk, std::int64_t limit,
                             const CursorSql::Fields& fields = {});
    // Up to `limit` rows from record number `number` on: for jumps, where no
    // neighbouring key is at hand.
    std::vector<Record> rowsFrom(std::int64_t number, std::int64_t limit, const CursorSql::Fields& fields = {});
    // The current record's number; while inserting, that of the record the new
    // one stands ahead of. 0 without one.
    std::int64_t placeNumber();
    // Whether the record being edited is still in the table as far as the
    // cursor has read it: another program may have deleted it.
    bool currentStored() const { return current_ && !currentGone_; }
    // Takes in changes other programs made since the last read.
    void refresh();

    void addListener(CursorListener* listener);
    void removeListener(CursorListener* listener);

protected:
    // The rows that belong to this cursor; every row unless overridden. Found
    // again whenever the cursor opens or another program has changed the table.
    virtual RowFilter filter(TableSource& source) const;

private:
    [[noreturn]] void rethrowAsOpenFailure() const;
    std::string serverFilePath() const;
    std::unique_ptr<TableSource> openSource() const;
    void requireOpen() const;
    void requireWritable() const;
    void settle();
    void handOver();
    void checkRequired();
    Record storedAsRead();
    Record write();
    Record confirmedAfterLostCommit(Record written);
    std::optional<Record> earlierSaveFound();
    void finishPost(Record written, bool inserted);
    // Makes `record` the current one, if there is one, and tells the listeners.
    void becomeCurrent(std::optional<Record> record, std::optional<std::int64_t> position);
    void readCurrentAgain();
    void reposition(const RecordKey& gone);
    void refreshForChange();
    std::optional<std::int64_t> currentRowid() const;
    void resetEditing();
    void keepShown(std::int64_t rowid);
    void applyFilter(RowFilter filter);
    std::unique_ptr<CursorSql> makeSql() const;
    std::optional<Record> fetchOne(const BoundSql& query) { return queries_->record(query); }

    template <class... Args, class... Values>
    void notify(void (CursorListener::*event)(Args...), const Values&... values);
    void notifyStateRowsAndRecord();

    std::string name_;
    std::string databaseName_;
    std::string tableName_ = "Notebin.DB";
    TableSharing sharing_;

    std::unique_ptr<TableSource> file_;
    std::unique_ptr<QueryRunner> queries_;
    std::unique_ptr<CursorSql> sql_;
    std::unique_ptr<RecordPositions> positions_;
    std::unique_ptr<RecordLocker> lock_;

    CursorState state_ = CursorState::Closed;
    std::optional<Record> current_;
    // While editing: another program deleted the record being edited.
    bool currentGone_ = false;
    // A save whose commit lost its connection to the server before the answer came.
    std::optional<Record> unconfirmed_;
    bool savedDespiteLostConnection_ = false;
    std::vector<FieldValue> buffer_;
    bool modified_ = false;
    std::optional<std::int64_t> position_;
    RowFilter filter_;
    std::int64_t dataVersion_ = 0;
    std::int64_t writes_ = 0;  // posts and deletes through this cursor
    // Rows written through this cursor stay in it until it closes, matching or not.
    std::set<std::int64_t> keptShown_;
    std::vector<CursorListener*> listeners_;
};

}  // namespace zorvane
