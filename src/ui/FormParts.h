#pragma once

#include <QFont>
#include <QRect>
#include <QString>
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

// A caption as a screen reader says it: without accelerator marks and a
// trailing " :" ("Delphi &Version :" is "Delphi Version").
QString spokenCaption(const QString& caption);

// What a screen reader says for `control`: its name and, when it has a hint, that hint.
void setSpokenName(QWidget& control, const QString& name, const QString& hint = {});

// A caption's accelerator ("Delphi &Version :") as rich text, its letter
// underlined when `underline`, "&&" as one "&".
QString acceleratorAsRichText(const QString& caption, bool underline);

// An editable combo box whose list only offers values: typed text is never
// added to the list nor completed from it. Its list's current item is the
// one whose text equals the box's, compared case by case, or none.
QComboBox* makeComboBox(QWidget* page, const char* name, const QStringList& items, const QRect& geometry);

// Makes the item whose text is the box's text current (none when no item's
// is), leaving the text as it is: Down then goes on from where the text is.
void matchListToText(QComboBox& box);

// The header strip above a grid, standing in for its title row: fixed
// sections, not clickable, at (8, 8) and 17 pixels high.
QHeaderView* makeHeaderStrip(QWidget* page, const QStringList& titles);

}  // namespace zorvane
