#pragma once

#include <QValidator>

class QLineEdit;

namespace zorvane {

// What typing or pasting leaves in a bound edit: no more characters (code
// points, as the table counts its fields' widths) than it may hold, the end
// of what was typed giving way first, and for an upper-case edit each letter
// in capitals. A key of which nothing fits is refused whole.
class BoundEditValidator : public QValidator {
public:
    explicit BoundEditValidator(QLineEdit* edit);

    void setUpperCase(bool upper) { upperCase_ = upper; }
    // The most characters the edit holds; 0 for any number.
    void setMaximum(qsizetype characters) { maximum_ = characters; }

    State validate(QString& input, int& position) const override;

private:
    bool upperCase_ = false;
    qsizetype maximum_ = 0;
    // The edit's text before the change being validated.
    QString before_;
};

}  // namespace zorvane
