#pragma once

#include "CursorTableModel.h"
#include "DataSource.h"

#include <QTableView>

namespace zorvane {

// A read-only grid over a cursor: one row per record in the record order,
// the current record marked. Choosing another row moves the cursor there
// through the settling step; Escape cancels; leaving the grid drops a new
// record that nothing was written into.
class DBGrid : public QTableView {
public:
    DBGrid(DataSource& source, const QStringList& fieldNames, QWidget* parent = nullptr);

    CursorTableModel& rows() const { return *model_; }

    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void showCursorRow();
    void moveToRow(int row);
    int visibleRows() const;

    DataLink source_;
    CursorTableModel* model_;
    bool following_ = false;  // while the highlight follows the cursor
};

}  // namespace zorvane
