#include "SimpleUpperCase.h"

namespace zorvane {

QString simpleUpperCase(const QString& text)
{
    QString upper = text;
    for (qsizetype at = 0; at < upper.size(); ++at) {
        const QChar unit = upper.at(at);
        if (unit.isHighSurrogate() && at + 1 < upper.size() && upper.at(at + 1).isLowSurrogate()) {
            const char32_t capital = QChar::toUpper(QChar::surrogateToUcs4(unit, upper.at(at + 1)));
            // A capital on the other side of the BMP boundary would change the length.
            if (QChar::requiresSurrogates(capital)) {
                upper[at] = QChar(QChar::highSurrogate(capital));
                upper[at + 1] = QChar(QChar::lowSurrogate(capital));
            }
            ++at;
        } else if (!unit.isSurrogate()) {
            const char32_t capital = QChar::toUpper(char32_t(unit.unicode()));
            if (!QChar::requiresSurrogates(capital))
                upper[at] = QChar(capital);
        }
    }
    return upper;
}

}  // namespace zorvane
