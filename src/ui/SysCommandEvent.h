#pragma once

#include <QEvent>

#include <cstdint>

namespace zorvane {

// A system command, posted to a window when an entry of its window menu is
// chosen. On its way it passes the application's message handler.
class SysCommandEvent : public QEvent {
public:
    explicit SysCommandEvent(std::uint32_t command);

    static QEvent::Type eventType();
    std::uint32_t command() const { return command_; }

private:
    std::uint32_t command_;
};

}  // namespace zorvane
