#pragma once

#include "BoundControl.h"
#include "FieldBinding.h"

#include <QLineEdit>

namespace zorvane {

// A one-line edit bound to a text field: shows the current record's value,
// starts editing at the first key that changes it, hands its text over
// before a post, and takes no more characters than the field holds.
class DBEdit : public QLineEdit, public BoundControl {
public:
    DBEdit(DataSource& source, const QString& fieldName, QWidget* parent = nullptr);
    ~DBEdit() override;

    // Letters typed or pasted become capitals.
    void setUpperCase(bool upper);

    QString fieldName() const override { return binding_.fieldName(); }
    void handOver() override { binding_.handOver(text(), this); }
    bool takeFocus() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showField();

    FieldBinding binding_;
};

}  // namespace zorvane
