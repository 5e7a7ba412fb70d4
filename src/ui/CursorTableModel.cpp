#include "CursorTableModel.h"

#include "DeferredFailures.h"
#include "EngineError.h"

#include <algorithm>
#include <limits>

namespace zorvane {
namespace {

QString displayText(const FieldValue& value)
{
    // Most values are text: no copy on the way.
    if (const auto* text = std::get_if<std::string>(&value))
        return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
    return QString::fromStdString(valueText(value));
}

}  // namespace

CursorTableModel::CursorTableModel(DataSource& source, QStringList fieldNames, QObject* parent)
    : QAbstractTableModel(parent)
    , source_(source)
    , fieldNames_(std::move(fieldNames))
{
    const auto follow = [this] { DeferredFailures::react([this] { reload(); }); };
    for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::rowsUpdated,
                        &DataSource::editStateChanged})
        connect(&source, signal, this, follow);
    connect(&source, &QObject::destroyed, this, follow);
    reload();
}

QVariant CursorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnTitles_.size())
        return columnTitles_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CursorTableModel::setColumnTitles(QStringList titles)
{
    columnTitles_ = std::move(titles);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void CursorTableModel::reload()
{
    // Counting may take in other programs' changes, which asks for a reload again.
    if (reloading_)
        return;
    reloading_ = true;
    int rows = 0;
    int insertRow = -1;
    std::vector<std::size_t> fieldIndexes;
    try {
        if (auto* cursor = source_.activeDataSet()) {
            for (const auto& name : fieldNames_)
                fieldIndexes.push_back(cursor->fieldByName(name.toStdString()).index);
            // A count the engine cannot give shows as an empty grid; the status
            // line reports the failure.
            const auto count = std::max<std::int64_t>(cursor->recordCount(), 0);
            rows = static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max() - 1));
            if (cursor->state() == CursorState::Insert) {
                insertRow = static_cast<int>(std::max<std::int64_t>(cursor->placeNumber(), 1) - 1);
                ++rows;
            }
        }
    } catch (...) {
        reloading_ = false;
        throw;
    }
    forgetPages();
    if (rows == rows_ && insertRow == insertRow_ && fieldIndexes == fieldIndexes_) {
        // The same rows, perhaps with other values: a reset would make the view
        // lay out every one of a million rows again.
        reloading_ = false;
        if (rows_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = rows;
    insertRow_ = insertRow;
    fieldIndexes_ = std::move(fieldIndexes);
    endResetModel();
    reloading_ = false;
}

int CursorTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int CursorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(fieldNames_.size());
}

std::int64_t CursorTableModel::recordIndexOf(int row) const
{
    return insertRow_ >= 0 && row > insertRow_ ? row - 1 : row;
}

int CursorTableModel::cursorRow() const
{
    auto* cursor = source_.activeDataSet();
    if (!cursor)
        return -1;
    if (insertRow_ >= 0)
        return insertRow_;
    if (!cursor->currentStored())
        return -1;
    return static_cast<int>(cursor->placeNumber() - 1);
}

QVariant CursorTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_)
        return {};
    if (isInsertRow(index.row())) {
        const auto* cursor = source_.activeDataSet();
        return cursor ? QString::fromStdString(cursor->text(fieldNames_[index.column()].toStdString())) : QVariant();
    }
    const auto* record = recordAt(recordIndexOf(index.row()));
    if (!record)
        return {};
    return displayText(record->values[fieldIndexes_[index.column()]]);
}

std::optional<RecordKey> CursorTableModel::keyOf(int row) const
{
    if (row < 0 || row >= rows_ || isInsertRow(row))
        return std::nullopt;
    const auto* record = recordAt(recordIndexOf(row));
    if (!record)
        return std::nullopt;
    return record->key;
}

const Record* CursorTableModel::recordAt(std::int64_t recordIndex) const
{
    const auto& rows = page(recordIndex / pageSize);
    const auto offset = static_cast<std::size_t>(recordIndex % pageSize);
    return offset < rows.size() ? &rows[offset] : nullptr;
}

// A screen asks for its cells row by row: mostly the page asked for last.
const std::vector<Record>& CursorTableModel::page(std::int64_t number) const
{
    if (recent_ != pages_.end() && recent_->first == number)
        return recent_->second.rows;
    auto found = pages_.find(number);
    if (found == pages_.end()) {
        if (pages_.size() >= pagesKept) {
            pages_.erase(std::min_element(pages_.begin(), pages_.end(), [](auto& a, auto& b) {
                return a.second.lastUse < b.second.lastUse;
            }));
        }
        found = pages_.emplace(number, Page{readPage(number)}).first;
    }
    found->second.lastUse = ++uses_;
    recent_ = found;
    return found->second.rows;
}

void CursorTableModel::forgetPages()
{
    pages_.clear();
    recent_ = pages_.end();
}

// From a neighbouring page's edge key when one is at hand (scrolling), else
// from a record number (a jump of the scroll bar); only the shown fields.
std::vector<Record> CursorTableModel::readPage(std::int64_t number) const
{
    auto* cursor = source_.activeDataSet();
    if (!cursor)
        return {};
    try {
        const auto before = pages_.find(number - 1);
        if (before != pages_.end() && before->second.rows.size() == pageSize)
            return cursor->rows(before->second.rows.back().key, Direction::Forward, pageSize, fieldIndexes_);
        const auto after = pages_.find(number + 1);
        if (after != pages_.end() && !after->second.rows.empty()) {
            auto rows = cursor->rows(after->second.rows.front().key, Direction::Backward, pageSize, fieldIndexes_);
            std::reverse(rows.begin(), rows.end());
            return rows;
        }
        return cursor->rowsFrom(number * pageSize + 1, pageSize, fieldIndexes_);
    } catch (const EngineError&) {
        // Painting cannot show a box; the status line reports the engine's failure.
        return {};
    }
}

}  // namespace zorvane
