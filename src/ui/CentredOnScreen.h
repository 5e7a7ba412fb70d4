#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace zorvane {

// Centres a window's frame on the primary screen by the size the frame ends
// up with: at its showing, and again while it is shown whenever that size
// changes (a message box laying itself out, a window manager adding its
// decorations). A place the user chose is kept: only a new size re-centres.
class CentredOnScreen : public QObject {
public:
    enum class Showings { Every, FirstOnly };

    CentredOnScreen(QWidget& window, Showings showings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recentreIfResized();
    void centre();

    QWidget& window_;
    Showings showings_;
    bool shownBefore_ = false;
    bool following_ = false;  // from a centred showing to the hiding
    QSize centredSize_;
};

}  // namespace zorvane
