#include "DBGrid.h"

#include "DeferredFailures.h"
#include "ErrorGuard.h"
#include "FocusFrame.h"
#include "FocusReason.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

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
    new FocusFrame(*this);
    const auto follow = [this] { DeferredFailures::react([this] { showCursorRow(); }); };
    for (auto signal : {&DataSource::opened, &DataSource::closed, &DataSource::rowsUpdated,
                        &DataSource::editStateChanged, &DataSource::currentRecordChanged})
        connect(&source, signal, this, follow);
    connect(&source, &QObject::destroyed, this, follow);
}

// The highlight always marks the cursor's record, and nothing when the
// cursor has none (or another program deleted the one being edited).
void DBGrid::showCursorRow()
{
    const QScopedValueRollback following(following_, true);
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

// The one way the grid moves its cursor: whatever made another row current
// (a key, Tab at a row's end, a click, a drag), the cursor moves there through
// the settling step; if the move is refused the highlight goes back.
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() || current.row() == previous.row())
        return;
    runGuarded([&] { moveToRow(current.row()); });
    DeferredFailures::react([this] { showCursorRow(); });
}

// Tab stops at the last cell of the last row, and Shift+Tab at the first
// cell of the first, instead of wrapping around the grid.
QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const auto current = currentIndex();
    if (current.isValid()) {
        const bool atLast = current.row() == model_->rowCount() - 1 && current.column() == model_->columnCount() - 1;
        const bool atFirst = current.row() == 0 && current.column() == 0;
        if ((action == MoveNext && atLast) || (action == MovePrevious && atFirst))
            return current;
    }
    return QTableView::moveCursor(action, modifiers);
}

// A letter typed into the read-only grid neither moves the cursor nor the highlight.
void DBGrid::keyboardSearch(const QString&) {}

void DBGrid::moveToRow(int row)
{
    row = std::clamp(row, 0, model_->rowCount() - 1);
    if (row < 0 || row == model_->cursorRow() || model_->isInsertRow(row))
        return;
    auto* cursor = source_.activeDataSet();
    if (!cursor)
        return;
    if (const auto key = model_->keyOf(row))
        cursor->MoveTo(*key, model_->numberOf(row));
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
        if (auto* cursor = source_.activeDataSet())
            cursor->Cancel();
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
        QTableView::keyPressEvent(event);
        showCursorRow();
        // At the grid's ends the view finds no cell to go to and would let
        // the focus leave; the grid keeps it, as it keeps every Tab.
        event->accept();
        return;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return;  // the grid neither inserts nor deletes
    default:
        break;
    }
    QTableView::keyPressEvent(event);
    // The view selects where its key led after the cursor moved, or refused to.
    showCursorRow();
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    showCursorRow();
}

void DBGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    showCursorRow();
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    showCursorRow();
}

void DBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (!movesWithinWindow(*event))
        return;
    auto* cursor = source_.activeDataSet();
    if (cursor && cursor->state() == CursorState::Insert && !cursor->modified())
        cursor->Cancel();
}

}  // namespace zorvane
