#include "PrintJobName.h"

namespace zorvane {
namespace {

constexpr int jobNameCharacters = 31;

}  // namespace

QString printJobName(const QString& topic)
{
    qsizetype end = 0;
    for (int characters = 0; characters < jobNameCharacters && end < topic.size(); ++characters) {
        const bool pair = topic[end].isHighSurrogate() && end + 1 < topic.size() && topic[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return topic.left(end);
}

}  // namespace zorvane
