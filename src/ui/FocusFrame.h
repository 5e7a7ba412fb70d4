#pragma once

#include <QWidget>

namespace zorvane {

// A frame in the palette's highlight colour over a control's edge while the
// control has the keyboard focus: styles mark the focus of a line edit, but
// not of a memo or a grid. It lies above the control, beside it in its
// parent, so that nothing inside the control (scroll bars) covers it.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget& control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitControl();

    QWidget& control_;
};

}  // namespace zorvane
