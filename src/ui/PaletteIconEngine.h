#pragma once

#include <QByteArray>
#include <QIconEngine>

namespace zorvane {

// Draws an SVG picture whose outlines are in `outlineColour` in the current
// palette's button text colour instead: dark on a light tool bar, light on a
// dark one, so that the outlines stand out on both. The rest keeps its colours.
class PaletteIconEngine : public QIconEngine {
public:
    // The colour the pictures draw their outlines in; the desktop, which does
    // not know the palette, shows it as it is.
    static constexpr const char* outlineColour = "#2e3436";

    explicit PaletteIconEngine(const QString& svgFile);

    static QIcon icon(const QString& svgFile);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    bool isNull() override;

private:
    QByteArray svgFor(QIcon::Mode mode) const;

    QByteArray svg_;
};

}  // namespace zorvane
