#pragma once

#include <QObject>

class QWidget;

namespace zorvane::bench {

// Waits until a widget has painted, as a user waits to see a window's content.
class PaintWatch : public QObject {
public:
    // False when the widget has not painted within `timeoutMs`.
    static bool waitUntilPainted(QWidget& widget, int timeoutMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool painted_ = false;
};

}  // namespace zorvane::bench
