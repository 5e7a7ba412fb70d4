#pragma once

#include "BoundTextControl.h"

#include <QLineEdit>

namespace zorvane {

class BoundEditValidator;

// A one-line edit bound to a text field: takes no more characters than the
// field holds, and shows longer values written by other programs whole.
class DBEdit : public BoundTextControl<QLineEdit> {
public:
    DBEdit(DataSource& source, const QString& fieldName, QWidget* parent = nullptr);

    // Letters typed or pasted become capitals.
    void setUpperCase(bool upper);

protected:
    void showField() override;
    QString typedText() const override { return text(); }
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool hasSelection() const override { return hasSelectedText(); }

private:
    BoundEditValidator* validator_;
};

}  // namespace zorvane
