#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zorvane {

// What an extracted technote file holds, as the TechNote page shows it.
struct ExtractedTechnote {
    qint64 recordNumber = 0;
    QString topic;
    QString category;
    QString version;
    QStringList bodyLines;  // the memo's display lines
};

// The file's exact bytes: fourteen fixed lines, then one line per body line,
// CR LF after every line, in the locale's encoding, no byte-order mark.
QByteArray extractFileBytes(const ExtractedTechnote& technote);

// Writes through ReplacingFile, so a failed write leaves an existing file as
// it was. Throws OutputError and nothing else: "Cannot create file <name>"
// when it cannot be created or opened for writing, "Stream write error" when
// it cannot be written in full.
void writeExtractFile(const QString& fileName, const QByteArray& bytes);

}  // namespace zorvane
