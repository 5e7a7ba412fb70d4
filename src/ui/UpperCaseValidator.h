#pragma once

#include <QValidator>

namespace zorvane {

// Turns letters into capitals as they are typed or pasted; text set by the
// program is not validated and so stays as it is.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

}  // namespace zorvane
