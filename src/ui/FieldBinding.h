#pragma once

#include "DataSource.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace zorvane {

// What a bound edit and a bound memo share: the field they show, whether the
// user has typed since it was shown, and the hand-over of that text.
class FieldBinding {
public:
    FieldBinding(DataSource& source, QString fieldName);

    // Null once the data source has been destroyed.
    DataSource* source() const { return link_.source(); }
    // Whether the field may change now (see DataSource::beginChange); never
    // without a data source.
    bool beginChange() const { return link_.beginChange(); }
    const QString& fieldName() const { return fieldName_; }

    // The field's value in the current record; empty on a closed cursor or none.
    QString storedText() const;
    // The field's width in characters; 0 when it has none or the cursor is closed.
    int width() const;

    bool pending() const { return pending_; }
    void markTyped() { pending_ = true; }
    // The field is shown as stored now; typing starts afresh.
    void markShown();
    // Whether the control is about to show again the record it showed last,
    // maybe changed by another program: then the caret stays where it was.
    bool showsSameRecord() const;

    // Writes the typed text into the field, if there is any and a cursor to
    // take it. On failure the
    // focus goes back to `control` and the failure goes on to be reported.
    void handOver(const QString& text, QWidget* control);

private:
    DataLink link_;
    QString fieldName_;
    bool pending_ = false;
    struct Shown {
        std::optional<std::int64_t> rowid;
        bool inserting = false;
        bool operator==(const Shown&) const = default;
    };
    Shown current() const;
    std::optional<Shown> shown_;
};

// The editing commands of a control's context menu, and when they apply.
struct EditCommands {
    bool hasSelection = false;
    bool canUndo = false;
    bool canRedo = false;
    std::function<void()> undo, redo, cut, copy, paste, remove, selectAll;
};

// A context menu of editing commands whose changing entries first ask the
// data source to start editing, as a typed key does.
void execEditMenu(QWidget* control, const QPoint& at, const FieldBinding& binding, const EditCommands& commands);

}  // namespace zorvane
