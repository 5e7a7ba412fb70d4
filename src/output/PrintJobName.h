#pragma once

#include <QString>

namespace zorvane {

// The print job's name for a technote's topic: its first 31 characters (code
// points, a surrogate pair kept whole), as many as the Delphi-era printer
// layer passed on to the queue.
QString printJobName(const QString& topic);

}  // namespace zorvane
