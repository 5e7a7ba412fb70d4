#pragma once

#include <QFont>
#include <QStringList>
#include <QTextOption>

namespace zorvane {

// The lines of a memo's text as the memo lays them out at `lineWidth` with
// this font and wrap mode: one per paragraph that fits, several for one that
// does not, one for an empty paragraph, none for the empty end after a final
// line break. Computed, not read off a widget: a hidden memo lays nothing out.
QStringList displayLines(const QString& text, const QFont& font, qreal lineWidth,
                         QTextOption::WrapMode wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere);

}  // namespace zorvane
