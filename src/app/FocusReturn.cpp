#include "FocusReturn.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace zorvane {
namespace {

// The nearest window, up the chain of windows each is transient for, still on screen.
QWindow* shownWindowBelow(const QWindow& window)
{
    for (auto* below = window.transientParent(); below; below = below->transientParent()) {
        if (below->isVisible())
            return below;
    }
    return nullptr;
}

}  // namespace

bool FocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || event->spontaneous())
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    const auto* window = widget && widget->isWindow() ? widget->windowHandle() : nullptr;
    if (!window || window->modality() == Qt::NonModal)
        return false;  // tool tips, menus and the like never had the focus
    // The focus is still on this window, on one over it that closed just before,
    // or, that one's closing seen already, on none.
    const auto* focus = QGuiApplication::focusWindow();
    if (!focus || focus == window || !focus->isVisible()) {
        if (auto* below = shownWindowBelow(*window))
            below->requestActivate();
    }
    return false;
}

}  // namespace zorvane
