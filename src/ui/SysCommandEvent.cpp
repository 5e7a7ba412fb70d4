#include "SysCommandEvent.h"

namespace zorvane {

SysCommandEvent::SysCommandEvent(std::uint32_t command)
    : QEvent(eventType())
    , command_(command)
{
}

QEvent::Type SysCommandEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace zorvane
