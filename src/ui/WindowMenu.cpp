#include "WindowMenu.h"

#include "MenuFlags.h"
#include "SysCommandEvent.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

namespace zorvane {
namespace {

using namespace sysmenu;

void addEntry(QMenu* qmenu, const MenuEntry& entry, QWidget* window, QActionGroup*& radioGroup)
{
    if (entry.type & MFT_SEPARATOR) {
        qmenu->addSeparator();
        return;
    }
    QAction* action;
    if (entry.subMenu) {
        auto* sub = buildWindowMenu(*entry.subMenu, window, qmenu);
        sub->setTitle(QString::fromStdString(entry.text));
        action = qmenu->addMenu(sub);
    } else {
        action = qmenu->addAction(QString::fromStdString(entry.text));
        const auto command = entry.id;
        QObject::connect(action, &QAction::triggered, window, [window, command] {
            QCoreApplication::postEvent(window, new SysCommandEvent(command));
        });
    }
    action->setEnabled((entry.state & MFS_DISABLED) == 0);
    if (entry.state & MFS_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    if (entry.type & MFT_RADIOCHECK) {
        if (!radioGroup)
            radioGroup = new QActionGroup(qmenu);
        action->setActionGroup(radioGroup);
    }
    if (entry.state & MFS_DEFAULT) {
        auto font = action->font();
        font.setBold(true);
        action->setFont(font);
    }
}

WindowShowState showStateOf(const QWidget* window)
{
    if (window->isMinimized())
        return WindowShowState::Minimized;
    return window->isMaximized() ? WindowShowState::Maximized : WindowShowState::Normal;
}

}  // namespace

QMenu* buildWindowMenu(const Menu& menu, QWidget* window, QWidget* parent)
{
    auto* qmenu = new QMenu(parent);
    qmenu->setObjectName(QStringLiteral("WindowMenu"));
    QActionGroup* radioGroup = nullptr;
    for (const auto& entry : menu.entries())
        addEntry(qmenu, entry, window, radioGroup);
    return qmenu;
}

void showWindowMenu(TForm& form, QWidget* window, const QPoint& at)
{
    form.updateSystemMenu(showStateOf(window));
    QMenu* menu = buildWindowMenu(form.systemMenu(), window, window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(at);
}

bool runStandardSysCommand(QWidget* window, std::uint32_t command)
{
    switch (command) {
    case SC_CLOSE:
        window->close();  // through the window's close query
        return true;
    case SC_MINIMIZE:
        window->showMinimized();
        return true;
    case SC_MAXIMIZE:
        window->showMaximized();
        return true;
    case SC_RESTORE:
        window->showNormal();
        return true;
    case SC_MOVE:
        if (auto* handle = window->windowHandle())
            handle->startSystemMove();
        return true;
    case SC_SIZE:
        if (auto* handle = window->windowHandle())
            handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        return true;
    default:
        return false;
    }
}

}  // namespace zorvane
