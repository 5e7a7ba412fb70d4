#include "PrintLayout.h"

namespace zorvane {
namespace {

constexpr qreal left = 10;
constexpr qreal firstTop = 20;
constexpr qreal lineStep = 10;
constexpr qreal firstBodyTop = 50;

// Where a line wider than `width` breaks: after the last space that still
// fits, else after the last character that fits (at least one).
int fittingLength(const QString& line, qreal width, const QFontMetricsF& metrics)
{
    int fits = 1;
    while (fits < line.size() && metrics.horizontalAdvance(line.left(fits + 1)) <= width)
        ++fits;
    if (fits >= line.size())
        return line.size();
    const int space = line.lastIndexOf(QLatin1Char(' '), fits - 1);
    return space > 0 ? space + 1 : fits;
}

QStringList brokenToWidth(const QStringList& lines, qreal width, const QFontMetricsF& metrics)
{
    QStringList broken;
    for (auto rest : lines) {
        while (metrics.horizontalAdvance(rest) > width && rest.size() > 1) {
            const int length = fittingLength(rest, width, metrics);
            broken << rest.left(length);
            rest = rest.mid(length);
        }
        broken << rest;
    }
    return broken;
}

}  // namespace

QList<PrintedText> layOutPrint(const QString& category, const QString& version, const QStringList& bodyLines,
                               const QSizeF& printableArea, const QFontMetricsF& metrics)
{
    QList<PrintedText> texts = {
        {0, {left, firstTop}, QStringLiteral("Category : ") + category},
        {0, {left, firstTop + lineStep}, QStringLiteral("Delphi Version : ") + version},
        {0, {left, firstTop + 2 * lineStep}, QStringLiteral("Technote : ")},
    };
    const qreal cellHeight = metrics.height();
    int page = 0;
    qreal top = firstBodyTop;
    for (const auto& line : brokenToWidth(bodyLines, printableArea.width() - left, metrics)) {
        if (top + cellHeight > printableArea.height()) {
            ++page;
            top = firstTop;
        }
        texts.push_back({page, {left, top}, line});
        top += lineStep;
    }
    return texts;
}

}  // namespace zorvane
