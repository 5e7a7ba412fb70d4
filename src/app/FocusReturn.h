#pragma once

#include <QObject>

namespace zorvane {

// Asks for the keyboard focus for the window below when a modal window that
// has it closes. A window manager gives it there by itself when one window
// closes, but when two close at once (a question and its dialog) it may
// leave it with none, and the user's keys go nowhere.
class FocusReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zorvane
