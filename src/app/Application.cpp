#include "Application.h"

#include "MessageBoxes.h"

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
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::runGuarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        showErrorBox(QString::fromStdString(e.what()));
    }
}

}  // namespace zorvane
