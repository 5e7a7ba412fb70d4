#pragma once

#include "FileContents.h"

#include <QByteArray>

#include <string>

namespace zorvane::test {

// The message of the OutputError writeExtractFile throws, or empty when the
// file was written.
std::string extractMessage(const std::string& path, const QByteArray& bytes);

}  // namespace zorvane::test
