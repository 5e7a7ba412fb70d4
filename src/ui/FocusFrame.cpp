#include "FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace zorvane {
namespace {

constexpr int frameWidth = 2;

}  // namespace

FocusFrame::FocusFrame(QWidget& control)
    : QWidget(control.parentWidget())
    , control_(control)
{
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control.installEventFilter(this);
    connect(&control, &QObject::destroyed, this, [this] { delete this; });
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &control_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        fitControl();
        raise();
        show();
        break;
    case QEvent::FocusOut:
        hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        fitControl();
        break;
    default:
        break;
    }
    return false;
}

// Only the ring is the frame's: the control stays visible and clickable inside it.
void FocusFrame::fitControl()
{
    const auto outer = control_.geometry();
    setGeometry(outer);
    const QRect ring(QPoint(0, 0), outer.size());
    setMask(QRegion(ring).subtracted(QRegion(ring.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth))));
}

void FocusFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), control_.palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace zorvane
