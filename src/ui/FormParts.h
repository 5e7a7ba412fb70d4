#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>

class QComboBox;
class QHeaderView;
class QLabel;
class QWidget;

namespace zorvane {

// The pieces the main window and the result window both lay out.

// The forms' font: "MS Sans Serif" at 8 point (the system substitutes).
QFont formFont();

// A label at (left, top) whose accelerator focuses `buddy` (none: it names no control).
QLabel* makeLabel(QWidget* page, const char* name, const char* caption, int left, int top, QWidget* buddy);

// An editable combo box whose list only offers values: typed text is never
// added to the list nor completed from it.
QComboBox* makeComboBox(QWidget* page, const char* name, const QStringList& items, const QRect& geometry);

// The header strip above a grid, standing in for its title row: fixed
// sections, not clickable, at (8, 8) and 17 pixels high.
QHeaderView* makeHeaderStrip(QWidget* page, const QStringList& titles);

}  // namespace zorvane
