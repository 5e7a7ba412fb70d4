// Every picture the program ships must read on the tool bar in a light and in
// a dark palette: at least 3:1 between the relative luminance of its mean
// colour and the tool bar's (the contrast WCAG asks of graphics), and its
// outline, which the mean hardly moves, at least 4.5:1 (a line one pixel
// wide is read like the stroke of a letter, and WCAG asks that of text).
#include "MainWindowFixture.h"
#include "PaletteIconEngine.h"
#include "TAboutBox.h"
#include "ToolbarImages.h"

#include <QDirIterator>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace zorvane::test {
namespace {

constexpr double minimumContrast = 3.0;
constexpr double minimumOutlineContrast = 4.5;
constexpr int pictureSide = 16;
constexpr double opaque = 0.5;  // a pixel at least this opaque belongs to what is drawn

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double one = relativeLuminance(a), other = relativeLuminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The mean colour of a picture's pixels, each weighing as much as it is opaque.
std::optional<QColor> meanColour(const QIcon& icon)
{
    const auto image = icon.pixmap(pictureSide, pictureSide).toImage().convertToFormat(QImage::Format_ARGB32);
    double red = 0, green = 0, blue = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double alpha = pixel.alphaF();
            red += alpha * pixel.redF();
            green += alpha * pixel.greenF();
            blue += alpha * pixel.blueF();
            weight += alpha;
        }
    }
    if (weight < 1)
        return std::nullopt;  // nothing drawn
    return QColor::fromRgbF(float(red / weight), float(green / weight), float(blue / weight));
}

// A pixel of the picture laid on the background.
QColor over(const QColor& pixel, const QColor& background)
{
    const double alpha = pixel.alphaF();
    const auto mix = [alpha](double top, double bottom) { return float(alpha * top + (1 - alpha) * bottom); };
    return QColor::fromRgbF(mix(pixel.redF(), background.redF()), mix(pixel.greenF(), background.greenF()),
                            mix(pixel.blueF(), background.blueF()));
}

// The outline: the drawn pixels beside one that is not drawn (or at the
// picture's border), each laid on the background; what shows the shape.
// Returns the contrast that half of them reach at least (0 when nothing is drawn).
double outlineContrast(const QImage& picture, const QColor& background)
{
    const auto image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto drawn = [&](int x, int y) {
        return image.rect().contains(x, y) && image.pixelColor(x, y).alphaF() >= opaque;
    };
    std::vector<double> contrasts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (drawn(x, y) && !(drawn(x - 1, y) && drawn(x + 1, y) && drawn(x, y - 1) && drawn(x, y + 1)))
                contrasts.push_back(contrast(over(image.pixelColor(x, y), background), background));
        }
    }
    if (contrasts.empty())
        return 0;
    const auto half = contrasts.begin() + std::ptrdiff_t(contrasts.size() / 2);
    std::nth_element(contrasts.begin(), half, contrasts.end(), std::greater<>());
    return *half;
}

QPalette darkPalette()
{
    QPalette dark;
    const QColor window(53, 53, 53), text(Qt::white), base(35, 35, 35);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Light, window.lighter(150));
    dark.setColor(QPalette::Midlight, window.lighter(125));
    dark.setColor(QPalette::Mid, window.darker(150));
    dark.setColor(QPalette::Dark, window.darker(200));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

QPalette lightPalette() { return std::unique_ptr<QStyle>(QStyleFactory::create("fusion"))->standardPalette(); }

// The program's own pictures only: no desktop icon theme is looked in.
class IconContrastTest : public MainWindowFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        themeName_ = QIcon::themeName();
        themePaths_ = QIcon::themeSearchPaths();
        fallbackPaths_ = QIcon::fallbackSearchPaths();
        palette_ = QApplication::palette();
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QString());
        QApplication::setPalette(std::string_view(GetParam()) == "dark" ? darkPalette() : lightPalette());
        createTable(technotes({"ALPHA"}));
        openForm();
        showForm();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        QApplication::setPalette(palette_);
        QIcon::setThemeName(themeName_);
        QIcon::setThemeSearchPaths(themePaths_);
        QIcon::setFallbackSearchPaths(fallbackPaths_);
    }

    // What shows between the buttons: a separator is the bare tool bar.
    QColor toolBarBackground() const
    {
        auto* separator = form->ToolBar->findChild<QWidget*>(QStringLiteral("ToolButton2"));
        const auto at = separator->mapTo(form->ToolBar, separator->rect().center());
        return form->ToolBar->grab().toImage().pixelColor(at);
    }

    void expectReadable(const QIcon& icon, const QString& what) const
    {
        const auto background = toolBarBackground();
        const auto mean = meanColour(icon);
        ASSERT_TRUE(mean) << what.toStdString() << " draws nothing";
        EXPECT_GE(contrast(*mean, background), minimumContrast)
            << what.toStdString() << ": mean colour " << mean->name().toStdString() << " on "
            << background.name().toStdString();
        EXPECT_GE(outlineContrast(icon.pixmap(pictureSide, pictureSide).toImage(), background), minimumOutlineContrast)
            << what.toStdString() << ": its outline on " << background.name().toStdString();
    }

private:
    QString themeName_;
    QStringList themePaths_, fallbackPaths_;
    QPalette palette_;
};

TEST_P(IconContrastTest, TheToolBarsPicturesReadOnItsBackground)
{
    ASSERT_EQ(QApplication::style()->name(), "fusion");
    int buttons = 0;
    for (auto* button : form->ToolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->objectName().startsWith(QStringLiteral("qt_")))
            continue;  // the tool bar's own extension button, never shown here
        expectReadable(button->icon(), button->objectName());
        ++buttons;
    }
    EXPECT_EQ(buttons, 11) << "the window menu button and the ten commands";
    for (int picture = 0; picture < form->ToolbarImageList.size(); ++picture)
        expectReadable(form->ToolbarImageList.at(picture), QStringLiteral("picture %1").arg(picture));
}

TEST_P(IconContrastTest, EveryBundledPictureReadsOnTheToolBar)
{
    QStringList pictures;
    programIcon();  // the pictures are registered on first use
    for (QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}); it.hasNext();)
        pictures << it.next();
    EXPECT_GE(pictures.size(), 12) << "the tool bar's 11 pictures and the program's icon";
    for (const auto& picture : pictures)
        expectReadable(PaletteIconEngine::icon(picture), picture);  // as the program draws them
}

TEST_P(IconContrastTest, TheAboutBoxShowsTheProgramsIconReadably)
{
    const auto background = AboutBox->Panel1->palette().color(QPalette::Window);
    const auto mean = meanColour(QIcon(AboutBox->ProgramIcon->pixmap()));
    ASSERT_TRUE(mean);
    EXPECT_GE(contrast(*mean, background), minimumContrast)
        << mean->name().toStdString() << " on " << background.name().toStdString();
    EXPECT_GE(outlineContrast(AboutBox->ProgramIcon->pixmap().toImage(), background), minimumOutlineContrast)
        << "its outline on " << background.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Palettes, IconContrastTest, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zorvane::test
