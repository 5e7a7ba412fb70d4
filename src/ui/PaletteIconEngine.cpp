#include "PaletteIconEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace zorvane {

PaletteIconEngine::PaletteIconEngine(const QString& svgFile)
{
    QFile file(svgFile);
    if (file.open(QIODevice::ReadOnly))
        svg_ = file.readAll();
}

QIcon PaletteIconEngine::icon(const QString& svgFile) { return QIcon(new PaletteIconEngine(svgFile)); }

// Read at each drawing: the palette may change while the program runs.
QByteArray PaletteIconEngine::svgFor(QIcon::Mode mode) const
{
    const auto group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    const auto colour = QGuiApplication::palette().color(group, QPalette::ButtonText);
    QByteArray svg = svg_;
    return svg.replace(outlineColour, colour.name().toLatin1());
}

void PaletteIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    QSvgRenderer renderer(svgFor(mode));
    renderer.render(painter, rect);
}

QPixmap PaletteIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, image.rect(), mode, state);
    painter.end();
    return QPixmap::fromImage(image);
}

QIconEngine* PaletteIconEngine::clone() const { return new PaletteIconEngine(*this); }

bool PaletteIconEngine::isNull() { return svg_.isEmpty(); }

}  // namespace zorvane
