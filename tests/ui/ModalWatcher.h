#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace zorvane::test {

// Answers the next modal window as a user would, from the event loop that
// the window runs: records what it said, then acts on it (a click, a key).
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> answer);
    ~ModalWatcher();

    bool seen() const { return seen_; }
    const QString& title() const { return title_; }
    const QString& text() const { return text_; }
    int count() const { return count_; }
    // Keep answering every modal window that appears, not just the first.
    void keepAnswering() { once_ = false; }

    // Clicks the button of a message box whose text is `buttonText`.
    static std::function<void(QWidget*)> clickButton(const QString& buttonText);
    static std::function<void(QWidget*)> pressKey(int key);

private:
    void poll();

    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    QPointer<QWidget> answered_;
    bool once_ = true;
    bool seen_ = false;
    int count_ = 0;
    QString title_;
    QString text_;
};

}  // namespace zorvane::test
