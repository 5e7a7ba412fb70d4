#include "ToolbarImages.h"

#include "PaletteIconEngine.h"

#include <QString>

// The pictures are a resource of a static library, whose initialiser the
// linker may leave out of the program: register it by hand, outside any namespace.
static void registerPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace zorvane {
namespace {

QIcon bundledPicture(const char* file)
{
    registerPictures();
    return PaletteIconEngine::icon(QStringLiteral(":/icons/") + QString::fromLatin1(file));
}

}  // namespace

QList<QIcon> toolbarImageList()
{
    struct Picture {
        const char* themeName;
        const char* file;
    };
    const Picture pictures[] = {
        {"document-new", "new.svg"},
        {"edit-delete", "delete.svg"},
        {"document-save", "save.svg"},
        {"document-print", "print.svg"},
        {"document-export", "extract.svg"},
        {"edit-find", "search.svg"},
        {"help-contents", "help.svg"},
        {"help-about", "about.svg"},
        {"application-exit", "close.svg"},
        {"go-previous", "previous.svg"},
        {"go-next", "next.svg"},
    };
    QList<QIcon> icons;
    for (const auto& picture : pictures)
        icons << QIcon::fromTheme(QString::fromLatin1(picture.themeName), bundledPicture(picture.file));
    return icons;
}

QIcon programIcon() { return bundledPicture("zorvane.svg"); }

}  // namespace zorvane
