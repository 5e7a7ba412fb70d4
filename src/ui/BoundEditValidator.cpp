#include "BoundEditValidator.h"

#include "LimitedText.h"
#include "SimpleUpperCase.h"

#include <QLineEdit>

namespace zorvane {

BoundEditValidator::BoundEditValidator(QLineEdit* edit)
    : QValidator(edit)
    , before_(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State BoundEditValidator::validate(QString& input, int& position) const
{
    if (upperCase_)
        input = simpleUpperCase(input);
    if (maximum_ > 0) {
        const auto limited = limitedText(input, position, maximum_);
        // Invalid makes the edit take the change back, as if the key had not
        // been pressed, rather than report an edit that changed nothing.
        if (limited.text == before_ && input != before_)
            return Invalid;
        input = limited.text;
        position = static_cast<int>(limited.caret);
    }
    return Acceptable;
}

}  // namespace zorvane
