#include "DisplayLines.h"

#include <QTextLayout>

namespace zorvane {

QStringList displayLines(const QString& text, const QFont& font, qreal lineWidth, QTextOption::WrapMode wrapMode)
{
    QStringList lines;
    auto paragraphs = text.split(QLatin1Char('\n'));
    if (paragraphs.last().isEmpty())
        paragraphs.removeLast();
    QTextOption option;
    option.setWrapMode(wrapMode);
    for (const auto& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (auto line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

}  // namespace zorvane
