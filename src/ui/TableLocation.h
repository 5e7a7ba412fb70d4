#pragma once

#include <QString>

namespace zorvane {

// The directory of the running executable, with its trailing separator:
// the table Notebin.DB lives there, wherever the current directory is.
QString executableDirectory();

// The directory part of an executable's full path, cut after its last separator.
QString directoryOf(const QString& executablePath);

}  // namespace zorvane
