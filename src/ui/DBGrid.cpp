#include "FocusReason.h"
#include "DBGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace zorvane {

DBGrid::DBGrid(DataSource& source, const QStringList& fieldNames, QWidget* parent)
    : QTableView(parent)
    , source_(source)
    , model_(new CursorTableModel(source, fieldNames, this))
{
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setWordWrap(false);
    for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::rowsUpdated,
                        &DataSource::editStateChanged, &DataSource::currentRecordChanged})
        connect(&source, signal, this, &DBGrid::showCursorRow);
}

void DBGrid::showCursorRow()
{
    const int row = model_->cursorRow();
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const int column = std::max(currentIndex().column(), 0);
    const auto index = model_->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DBGrid::moveToRow(int row)
{
    row = std::clamp(row, 0, model_->rowCount() - 1);
    if (row < 0 || row == model_->cursorRow() || model_->isInsertRow(row))
        return;
    if (const auto key = model_->keyOf(row))
        source_.dataSet().MoveTo(*key, model_->numberOf(row));
}

int DBGrid::visibleRows() const
{
    const int height = rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize();
    return std::max(1, viewport()->height() / height);
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    const int row = model_->cursorRow();
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (source_.dataSet().active())
            source_.dataSet().Cancel();
        return;
    case Qt::Key_Up:
        return moveToRow(row - 1);
    case Qt::Key_Down:
        return moveToRow(row + 1);
    case Qt::Key_PageUp:
        return moveToRow(row - visibleRows());
    case Qt::Key_PageDown:
        return moveToRow(row + visibleRows());
    case Qt::Key_Home:
    case Qt::Key_End:
        if (control)
            return moveToRow(event->key() == Qt::Key_Home ? 0 : model_->rowCount() - 1);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (control) {
            event->ignore();  // Ctrl+Tab turns the pages
            return;
        }
        break;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return;  // the grid neither inserts nor deletes
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    const auto index = indexAt(event->position().toPoint());
    if (index.isValid())
        moveToRow(index.row());
    QTableView::mousePressEvent(event);
    showCursorRow();
}

void DBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (!movesWithinWindow(*event))
        return;
    auto& cursor = source_.dataSet();
    if (cursor.state() == CursorState::Insert && !cursor.modified())
        cursor.Cancel();
}

}  // namespace zorvane
