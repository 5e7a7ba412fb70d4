#include "ExtractFile.h"

#include "OutputError.h"
#include "ReplacingFile.h"

#include <QFile>
#include <QStringEncoder>

#include <new>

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
    auto outcome = ReplacingFile::Outcome::CannotWrite;
    try {
        ReplacingFile file(QFile::encodeName(fileName).toStdString());
        outcome = file.write({bytes.constData(), static_cast<std::size_t>(bytes.size())});
    } catch (const std::bad_alloc&) {
        // Only copying the name can throw, before anything is written; the
        // caller expects OutputError alone.
    }
    switch (outcome) {
    case ReplacingFile::Outcome::Written:
        return;
    case ReplacingFile::Outcome::CannotOpen:
        throw OutputError("Cannot create file " + fileName.toStdString());
    case ReplacingFile::Outcome::CannotWrite:
        break;
    }
    throw OutputError("Stream write error");
}

}  // namespace zorvane
