#include "Application.h"

#include "ErrorGuard.h"
#include "FocusReturn.h"
#include "GuardedSlot.h"
#include "MenuFlags.h"
#include "MessageBoxes.h"
#include "MessageLoop.h"
#include "SysCommandEvent.h"
#include "TableFile.h"

#include <QAbstractEventDispatcher>

namespace zorvane {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QString::fromLatin1(programTitle));
    // A command is over once every event it brought is handled: its reads'
    // snapshot ends before the program waits, at every level of modal loops.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            guardedSlot([] { TableSource::endSnapshots(); }));
    installEventFilter(new FocusReturn(this));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    runGuarded([&] {
        if (passMessageHandler(event))
            return;
        handled = QApplication::notify(receiver, event);
    });
    return handled;
}

// A system command passes the application's message handler before it reaches
// its window; a handler that handles it keeps it from the window.
bool Application::passMessageHandler(QEvent* event)
{
    if (event->type() != SysCommandEvent::eventType())
        return false;
    sysmenu::Message message{sysmenu::WM_SYSCOMMAND, static_cast<SysCommandEvent*>(event)->command(), 0};
    return sysmenu::applicationMessages().preview(message);
}

}  // namespace zorvane
