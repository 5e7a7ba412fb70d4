// Renders an SVG icon to a square PNG of the size asked for, so the installed
// PNG sizes of the program's icon are made from the one SVG at build time.
// Usage: icon-png SVG SIZE PNG
#include <QStringList>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    // No application object: painting shapes into an image needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.size() != 4) {
        std::fprintf(stderr, "Usage: icon-png SVG SIZE PNG\n");
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "icon-png: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    bool isNumber = false;
    const int size = arguments.at(2).toInt(&isNumber);
    if (!isNumber || size <= 0) {
        std::fprintf(stderr, "icon-png: the size must be a positive number of pixels\n");
        return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(arguments.at(3), "PNG")) {
        std::fprintf(stderr, "icon-png: cannot write %s\n", qPrintable(arguments.at(3)));
        return 1;
    }
    return 0;
}
