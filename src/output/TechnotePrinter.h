#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QPaintDevice;
class QPrinter;

namespace zorvane {

// The texts of a printed technote, as the TechNote page shows them.
struct PrintedTechnote {
    QString topic;  // names the job; not printed
    QString category;
    QString version;
    QStringList bodyLines;  // the memo's display lines
};

// Prints one technote as one job on `printer`, named by the topic's first 31
// characters, in its device units, with a font whose whole character cell is
// 8 units high. Throws OutputError "Printer selected is not valid" when the
// printer's queue is gone or the printer cannot be opened, and "The printer
// reported an error; the technote was not printed" when the job ends in the
// printer's error state or the spooler refuses it.
void printTechnote(QPrinter& printer, const PrintedTechnote& technote);

// The font of `family` whose character cell, leading included, is at most
// `cellHeight` units high on `device`.
QFont fontWithCellHeight(const QString& family, int cellHeight, QPaintDevice* device);

}  // namespace zorvane
