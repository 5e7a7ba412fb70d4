#include "PaintWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace zorvane::bench {
namespace {

constexpr int eventWaitMs = 10;

}  // namespace

bool PaintWatch::waitUntilPainted(QWidget& widget, int timeoutMs)
{
    PaintWatch watch;
    widget.installEventFilter(&watch);
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted_ && waited.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, eventWaitMs);
    widget.removeEventFilter(&watch);
    return watch.painted_;
}

bool PaintWatch::eventFilter(QObject*, QEvent* event)
{
    painted_ = painted_ || event->type() == QEvent::Paint;
    return false;
}

}  // namespace zorvane::bench
