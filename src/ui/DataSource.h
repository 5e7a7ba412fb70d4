#pragma once

#include "BoundControl.h"
#include "CursorListener.h"
#include "RecordCursor.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace zorvane {

// Binds controls to a record cursor: passes the cursor's notifications on as
// signals, hands over the controls' pending text before a post, and starts
// editing when a control is typed into (automatic editing is always on).
//
// The cursor, the data source and the controls may be destroyed in any
// order: a data source whose cursor has gone is closed for good, and a
// control whose data source has gone shows nothing and changes nothing.
class DataSource : public QObject, private CursorListener {
    Q_OBJECT

public:
    explicit DataSource(RecordCursor& cursor, QObject* parent = nullptr);
    ~DataSource() override;

    // The cursor; null once it has been destroyed.
    RecordCursor* dataSet() const { return cursor_; }
    // The cursor while it is open; null when it is closed or gone.
    RecordCursor* activeDataSet() const;

    void attach(BoundControl* control);
    void detach(BoundControl* control);

    // Before a control changes its text: true when the record is being edited
    // or could be put into editing now; false when nothing may change.
    bool beginChange();

signals:
    void opened();
    // The cursor closed, or was destroyed.
    void closed();
    // Another record is current, or the current one was read again.
    void currentRecordChanged();
    // Rows were added, removed, changed or reordered.
    void rowsUpdated();
    void editStateChanged();
    void fieldWritten(const QString& fieldName);

private:
    void cursorOpened() override { emit opened(); }
    void cursorClosed() override { emit closed(); }
    void cursorDestroyed() override;
    void recordChanged() override { emit currentRecordChanged(); }
    void rowsChanged() override { emit rowsUpdated(); }
    void stateChanged() override { emit editStateChanged(); }
    void fieldChanged(const Field& field) override { emit fieldWritten(QString::fromStdString(field.name)); }
    void handOverPendingText() override;
    bool focusControlOf(const Field& field) override;

    RecordCursor* cursor_;
    std::vector<BoundControl*> controls_;  // each leaves in its own destructor
};

// A control's hold on its data source, which may be destroyed first: then
// the control acts as on a closed cursor.
class DataLink {
public:
    explicit DataLink(DataSource& source) : source_(&source) {}

    DataSource* source() const { return source_; }
    RecordCursor* dataSet() const { return source_ ? source_->dataSet() : nullptr; }
    RecordCursor* activeDataSet() const { return source_ ? source_->activeDataSet() : nullptr; }
    bool beginChange() const { return source_ && source_->beginChange(); }

private:
    QPointer<DataSource> source_;
};

}  // namespace zorvane
