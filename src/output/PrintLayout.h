#pragma once

#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zorvane {

// One text on a printed page, placed by the top left corner of its first
// character cell, in device units from the printable area's corner.
struct PrintedText {
    int page = 0;
    QPointF at;
    QString text;
    bool operator==(const PrintedText&) const = default;
};

// What Print puts on paper: the category at (10, 20), the version at (10, 30),
// "Technote : " at (10, 40) and display line i at (10, 50 + 10 i). Lines that
// would fall below the printable area go on further pages from y 20 with the
// same step; a line wider than the printable area is broken at its width.
QList<PrintedText> layOutPrint(const QString& category, const QString& version, const QStringList& bodyLines,
                               const QSizeF& printableArea, const QFontMetricsF& metrics);

}  // namespace zorvane
