#pragma once

#include <QApplication>

namespace zorvane {

// The application object: its name, and every event passed through the
// error guard (runGuarded), which shows a failure in the error box and lets
// the program go on; no exception crosses Qt's dispatch.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    static bool passMessageHandler(QEvent* event);
};

}  // namespace zorvane
