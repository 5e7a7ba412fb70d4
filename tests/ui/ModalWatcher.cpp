#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace zorvane::test {

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> answer)
    : answer_(std::move(answer))
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

ModalWatcher::~ModalWatcher() { timer_.stop(); }

void ModalWatcher::poll()
{
    auto* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == answered_)
        return;
    answered_ = modal;
    seen_ = true;
    ++count_;
    title_ = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        text_ = box->text();
    if (once_)
        timer_.stop();
    answer_(modal);
}

std::function<void(QWidget*)> ModalWatcher::clickButton(const QString& buttonText)
{
    return [buttonText](QWidget* modal) {
        for (auto* button : modal->findChildren<QAbstractButton*>()) {
            if (button->text() == buttonText) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    };
}

std::function<void(QWidget*)> ModalWatcher::pressKey(int key)
{
    return [key](QWidget* modal) {
        // The window may not be active yet: its own focus widget, else itself.
        auto* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, Qt::Key(key));
    };
}

}  // namespace zorvane::test
