#pragma once

#include "Menu.h"
#include "TForm.h"

#include <QPoint>

class QMenu;
class QWidget;

namespace zorvane {

// Shows a window's system menu as a real menu at `at`: its entries with their
// states (disabled, checked, radio, default in bold), separators and
// sub-menus. Choosing an entry posts its command to `window` as a system command.
void showWindowMenu(sysmenu::TForm& form, QWidget* window, const QPoint& at);

// The menu itself, for showing; its actions post to `window`.
QMenu* buildWindowMenu(const sysmenu::Menu& menu, QWidget* window, QWidget* parent);

// What a window does with the standard system commands; false for others,
// which it ignores.
bool runStandardSysCommand(QWidget* window, std::uint32_t command);

}  // namespace zorvane
