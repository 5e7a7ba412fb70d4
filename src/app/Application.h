#pragma once

#include <QApplication>

#include <functional>

namespace zorvane {

// The application object: its title, and the one place where failures reach
// the user. Every event passes through notify, which shows a failure in the
// error box and lets the program go on; no exception crosses Qt's dispatch.
class Application : public QApplication {
public:
    static constexpr const char* title = "Zorvane";

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `action`; a failure is shown in the error box and the rest of it
    // skipped. A failure of the windows' reactions to the cursor, kept
    // meanwhile, is shown too.
    static void runGuarded(const std::function<void()>& action);

private:
    static bool passMessageHandler(QEvent* event);
};

}  // namespace zorvane
