#include "UpperCaseValidator.h"

namespace zorvane {

QValidator::State UpperCaseValidator::validate(QString& input, int&) const
{
    input = input.toUpper();
    return Acceptable;
}

}  // namespace zorvane
