#pragma once

#include <QValidator>

namespace zorvane {

// Turns letters into capitals as they are typed or pasted, one for one, so
// the caret stays after what was typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

}  // namespace zorvane
