#include "ToolbarImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace zorvane {
namespace {

constexpr int side = 16;

QPixmap drawn(const std::function<void(QPainter&)>& draw, int size = side)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / double(side), size / double(side));
    draw(painter);
    return pixmap;
}

void page(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
}

void newNote(QPainter& p)
{
    page(p);
    p.setPen(QPen(QColor(0, 140, 0), 2));
    p.drawLine(QPointF(8, 5), QPointF(8, 11));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
}

void deleteNote(QPainter& p)
{
    p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void save(QPainter& p)
{
    p.setPen(QPen(QColor(20, 40, 110), 1));
    p.setBrush(QColor(50, 90, 180));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 2.5, 7, 4));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(5.5, 9.5, 5, 4));
}

void print(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

void extract(QPainter& p)
{
    page(p);
    p.setPen(QPen(QColor(0, 110, 190), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 5), QPointF(8, 12));
    p.drawLine(QPointF(5, 9), QPointF(8, 12));
    p.drawLine(QPointF(11, 9), QPointF(8, 12));
}

void search(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

void help(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 140, 0));
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Bold));
    p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QStringLiteral("?"));
}

void about(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.5), 1.3, 1.3);
    p.drawRect(QRectF(7, 7, 2, 5.5));
}

void closeProgram(QPainter& p)
{
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(15, 8));
    p.drawLine(QPointF(12, 5), QPointF(15, 8));
    p.drawLine(QPointF(12, 11), QPointF(15, 8));
}

void arrow(QPainter& p, bool right)
{
    QPainterPath path;
    if (right) {
        path.moveTo(5, 3);
        path.lineTo(12, 8);
        path.lineTo(5, 13);
    } else {
        path.moveTo(11, 3);
        path.lineTo(4, 8);
        path.lineTo(11, 13);
    }
    path.closeSubpath();
    p.setPen(QPen(QColor(20, 60, 130), 1));
    p.setBrush(QColor(60, 120, 210));
    p.drawPath(path);
}

}  // namespace

QList<QIcon> toolbarImageList()
{
    struct Picture {
        const char* themeName;
        std::function<void(QPainter&)> draw;
    };
    const Picture pictures[] = {
        {"document-new", newNote},
        {"edit-delete", deleteNote},
        {"document-save", save},
        {"document-print", print},
        {"document-export", extract},
        {"edit-find", search},
        {"help-contents", help},
        {"help-about", about},
        {"application-exit", closeProgram},
        {"go-previous", [](QPainter& p) { arrow(p, false); }},
        {"go-next", [](QPainter& p) { arrow(p, true); }},
    };
    QList<QIcon> icons;
    for (const auto& picture : pictures)
        icons << QIcon::fromTheme(QString::fromLatin1(picture.themeName), QIcon(drawn(picture.draw)));
    return icons;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        icon.addPixmap(drawn(
            [](QPainter& p) {
                p.setPen(QPen(QColor(40, 40, 40), 0.6));
                p.setBrush(QColor(255, 236, 140));
                p.drawRect(QRectF(2.5, 1.5, 11, 13));
                p.setPen(QPen(QColor(60, 90, 160), 1));
                for (double y : {5.0, 8.0, 11.0})
                    p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
            },
            size));
    }
    return icon;
}

}  // namespace zorvane
