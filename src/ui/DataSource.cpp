#include "DataSource.h"

#include <algorithm>

namespace zorvane {

DataSource::DataSource(RecordCursor& cursor, QObject* parent)
    : QObject(parent)
    , cursor_(&cursor)
{
    cursor_->addListener(this);
}

DataSource::~DataSource()
{
    if (cursor_)
        cursor_->removeListener(this);
}

// Called from the cursor's destructor: what derives from RecordCursor is
// gone already, so the controls hear only that it closed.
void DataSource::cursorDestroyed()
{
    cursor_ = nullptr;
    emit closed();
}

RecordCursor* DataSource::activeDataSet() const { return cursor_ && cursor_->active() ? cursor_ : nullptr; }

void DataSource::attach(BoundControl* control) { controls_.push_back(control); }

void DataSource::detach(BoundControl* control) { std::erase(controls_, control); }

bool DataSource::beginChange()
{
    if (!cursor_)
        return false;
    switch (cursor_->state()) {
    case CursorState::Closed:
        return false;
    case CursorState::Edit:
    case CursorState::Insert:
        return true;
    case CursorState::Browse:
        break;
    }
    if (cursor_->readOnly())
        return false;
    cursor_->Edit();
    return true;
}

void DataSource::handOverPendingText()
{
    for (auto* control : std::vector(controls_))
        control->handOver();
}

bool DataSource::focusControlOf(const Field& field)
{
    const auto name = QString::fromStdString(field.name);
    for (auto* control : controls_) {
        if (control->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return control->takeFocus();
    }
    return false;
}

}  // namespace zorvane
