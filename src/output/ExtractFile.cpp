#include "ExtractFile.h"

#include "OutputError.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace zorvane {
namespace {

constexpr const char* lineEnd = "\r\n";

}  // namespace

QByteArray extractFileBytes(const ExtractedTechnote& technote)
{
    QStringList lines = {
        QStringLiteral("Zorvane"),
        QStringLiteral("---------------"),
        QStringLiteral("Technote No. : %1").arg(technote.recordNumber),
        QString(),
        QStringLiteral("Topic : "),
        technote.topic,
        QString(),
        QStringLiteral("Category : "),
        technote.category,
        QString(),
        QStringLiteral("Delphi Version : "),
        technote.version,
        QString(),
        QStringLiteral("Technote : "),
    };
    lines += technote.bodyLines;
    QString text;
    for (const auto& line : lines)
        text += line + QLatin1String(lineEnd);
    QStringEncoder toLocale(QStringConverter::System);
    return toLocale(text);
}

void writeExtractFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // A writable file in a folder that cannot be written is written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw OutputError("Cannot create file " + fileName.toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw OutputError("Stream write error");
}

}  // namespace zorvane
