#include "CentredOnScreen.h"

#include "WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace zorvane {

CentredOnScreen::CentredOnScreen(QWidget& window, Showings showings)
    : QObject(&window)
    , window_(window)
    , showings_(showings)
{
    window.installEventFilter(this);
}

// Seen before the window's own handling: a dialog placed here is not placed
// again by Qt, which would guess the frame's size. A window manager frames a
// window before it is exposed, and that moves nothing Qt sees.
bool CentredOnScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.windowHandle() && event->type() == QEvent::Expose) {
        recentreIfResized();
        return false;
    }
    if (watched != &window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!event->spontaneous() && (showings_ == Showings::Every || !shownBefore_)) {
            following_ = true;
            if (auto* handle = window_.windowHandle())
                handle->installEventFilter(this);
            centre();
        }
        shownBefore_ = true;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        recentreIfResized();
        break;
    case QEvent::Hide:
        if (!event->spontaneous())
            following_ = false;
        break;
    default:
        break;
    }
    return false;
}

void CentredOnScreen::recentreIfResized()
{
    if (following_ && window_.geometry().marginsAdded(windowFrameMargins(window_)).size() != centredSize_)
        centre();
}

// Places the window itself, inside the frame: where Qt puts a frame depends
// on its copy of the frame's size.
void CentredOnScreen::centre()
{
    const auto* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const auto margins = windowFrameMargins(window_);
    auto frame = window_.geometry().marginsAdded(margins);
    centredSize_ = frame.size();
    frame.moveCenter(screen->geometry().center());
    window_.setGeometry(frame.marginsRemoved(margins));
}

}  // namespace zorvane
