#pragma once

#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSource.h"

#include <QStringList>

class QComboBox;
class QLabel;

namespace zorvane {

// The controls of a TechNote page, which the main window and the result
// window lay out alike: the bound topic, source and memo, the two unbound
// boxes, and the labels that name them, in their tab order.
struct TechNoteControls {
    QLabel* Label1;
    DBEdit* Topic;
    QLabel* Label3;
    QComboBox* DelphiVersion;
    QLabel* Label2;
    QComboBox* Category;
    QLabel* Label4;
    DBEdit* TechnoteSource;
    QLabel* Label5;
    DBMemo* Information;
};

struct TechNoteLists {
    QStringList versions;
    QStringList categories;
    bool upperCase;                // the topic and source edits turn letters into capitals
    bool versionLabelNamesItsBox;  // Alt+V focuses the version box
};

TechNoteControls makeTechNoteControls(QWidget* page, DataSource& source, const TechNoteLists& lists);

}  // namespace zorvane
