#pragma once

#include "BoundControl.h"
#include "CursorListener.h"
#include "RecordCursor.h"

#include <QObject>

#include <vector>

namespace zorvane {

// Binds controls to a record cursor: passes the cursor's notifications on as
// signals, hands over the controls' pending text before a post, and starts
// editing when a control is typed into (automatic editing is always on).
class DataSource : public QObject, private CursorListener {
    Q_OBJECT

public:
    explicit DataSource(RecordCursor& cursor, QObject* parent = nullptr);
    ~DataSource() override;

    RecordCursor& dataSet() const { return cursor_; }

    void attach(BoundControl* control);
    void detach(BoundControl* control);

    // Before a control changes its text: true when the record is being edited
    // or could be put into editing now; false when nothing may change.
    bool beginChange();

signals:
    void opened();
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
    void recordChanged() override { emit currentRecordChanged(); }
    void rowsChanged() override { emit rowsUpdated(); }
    void stateChanged() override { emit editStateChanged(); }
    void fieldChanged(const Field& field) override { emit fieldWritten(QString::fromStdString(field.name)); }
    void handOverPendingText() override;
    bool focusControlOf(const Field& field) override;

    RecordCursor& cursor_;
    std::vector<BoundControl*> controls_;
};

}  // namespace zorvane
