#include "NameOnlyIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStyle>

namespace zorvane {
namespace {

QIcon standardIcon(QStyle::StandardPixmap pixmap) { return QApplication::style()->standardIcon(pixmap); }

}  // namespace

QIcon NameOnlyIconProvider::icon(IconType type) const
{
    switch (type) {
    case Computer:
        return standardIcon(QStyle::SP_ComputerIcon);
    case Desktop:
        return standardIcon(QStyle::SP_DesktopIcon);
    case Trashcan:
        return standardIcon(QStyle::SP_TrashIcon);
    case Network:
        return standardIcon(QStyle::SP_DriveNetIcon);
    case Drive:
        return standardIcon(QStyle::SP_DriveHDIcon);
    case Folder:
        return standardIcon(QStyle::SP_DirIcon);
    case File:
        break;
    }
    return standardIcon(QStyle::SP_FileIcon);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return standardIcon(info.isSymLink() ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon);
    return standardIcon(info.isSymLink() ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QApplication::translate("NameOnlyIconProvider", "Drive");
    if (info.isDir())
        return QApplication::translate("NameOnlyIconProvider", "Folder");
    if (info.suffix().isEmpty())
        return QApplication::translate("NameOnlyIconProvider", "File");
    return QApplication::translate("NameOnlyIconProvider", "%1 File").arg(info.suffix().toUpper());
}

NameOnlyIconProvider& NameOnlyIconProvider::shared()
{
    static NameOnlyIconProvider provider;
    return provider;
}

void NameOnlyIconProvider::applyTo(QObject& root)
{
    for (auto* model : root.findChildren<QFileSystemModel*>())
        model->setIconProvider(&shared());
}

}  // namespace zorvane
