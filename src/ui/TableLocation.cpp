#include "TableLocation.h"

#include <QCoreApplication>

namespace zorvane {

QString directoryOf(const QString& executablePath)
{
    return executablePath.left(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString executableDirectory() { return directoryOf(QCoreApplication::applicationFilePath()); }

}  // namespace zorvane
