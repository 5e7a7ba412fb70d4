#pragma once

#include <cstdint>
#include <functional>

namespace zorvane::sysmenu {

// A message taken from the queue.
struct Message {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The application's message handler: called for every message before it is
// dispatched, with Handled false; true keeps the message from its window.
using MessageEvent = std::function<void(Message& message, bool& handled)>;

// The application object's message handler slot and the step of the message
// loop that calls it.
class MessageLoop {
public:
    const MessageEvent& OnMessage() const { return onMessage_; }
    void SetOnMessage(MessageEvent handler) { onMessage_ = std::move(handler); }

    // Lets the handler see the message; true when it must not be dispatched.
    bool preview(Message& message) const;

private:
    MessageEvent onMessage_;
};

// The program's one application object's message loop.
MessageLoop& applicationMessages();

}  // namespace zorvane::sysmenu
