#pragma once

#include "DataSource.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace zorvane {

// The rows of a cursor for a grid, read in pages by key windows as they are
// shown, never the whole table; none once the cursor or the data source has gone. While a record is being inserted, its row
// stands where it will be inserted: ahead of the record that was current.
class CursorTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    CursorTableModel(DataSource& source, QStringList fieldNames, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The columns' titles, which screen readers say for the cells.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setColumnTitles(QStringList titles);

    // The row of the cursor's current record (or of the new one); -1 for none.
    int cursorRow() const;
    bool isInsertRow(int row) const { return row == insertRow_; }
    std::optional<RecordKey> keyOf(int row) const;
    // The record number of the stored record shown in `row`.
    std::int64_t numberOf(int row) const { return recordIndexOf(row) + 1; }

private:
    static constexpr std::int64_t pageSize = 64;
    static constexpr std::size_t pagesKept = 64;

    void reload();
    void forgetPages();
    std::int64_t recordIndexOf(int row) const;
    const Record* recordAt(std::int64_t recordIndex) const;
    const std::vector<Record>& page(std::int64_t number) const;
    std::vector<Record> readPage(std::int64_t number) const;

    DataLink source_;
    QStringList fieldNames_;
    QStringList columnTitles_;
    std::vector<std::size_t> fieldIndexes_;
    int rows_ = 0;
    int insertRow_ = -1;
    bool reloading_ = false;
    struct Page {
        std::vector<Record> rows;
        std::uint64_t lastUse = 0;
    };
    using Pages = std::map<std::int64_t, Page>;
    mutable Pages pages_;
    mutable Pages::iterator recent_ = pages_.end();
    mutable std::uint64_t uses_ = 0;
};

}  // namespace zorvane
