#include "UpperCaseValidator.h"

#include "SimpleUpperCase.h"

namespace zorvane {

QValidator::State UpperCaseValidator::validate(QString& input, int&) const
{
    input = simpleUpperCase(input);
    return Acceptable;
}

}  // namespace zorvane
