/*
 * Turns the outcome of writeExtractFile into a string that tests can compare; only an OutputError
 * is caught.
 */
#include "WrittenFiles.h"

#include "ExtractFile.h"
#include "OutputError.h"

namespace zorvane::test {

std::string extractMessage(const std::string& path, const QByteArray& bytes)
{
    try {
        writeExtractFile(QString::fromStdString(path), bytes);
        return {};
    } catch (const OutputError& e) {
        return e.what();
    }
}

}  // namespace zorvane::test
