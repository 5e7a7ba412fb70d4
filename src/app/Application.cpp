#include "Application.h"

#include "DeferredFailures.h"
#include "MenuFlags.h"
#include "MessageBoxes.h"
#include "MessageLoop.h"
#include "SysCommandEvent.h"

#include <exception>

namespace zorvane {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QString::fromLatin1(title));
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

void Application::runGuarded(const std::function<void()>& action)
{
    bool failed = false;
    try {
        action();
    } catch (const std::exception& e) {
        failed = true;
        showErrorBox(QString::fromStdString(e.what()));
    }
    // What failed while the windows followed the cursor comes from the same
    // cause as a failure just shown; otherwise it is shown now.
    if (auto deferred = DeferredFailures::take(); deferred && !failed) {
        try {
            std::rethrow_exception(deferred);
        } catch (const std::exception& e) {
            showErrorBox(QString::fromStdString(e.what()));
        }
    }
}

}  // namespace zorvane
