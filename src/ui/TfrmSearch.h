#pragma once

#include <QDialog>

namespace zorvane {

// The search dialog.
class TfrmSearch : public QDialog {
public:
    explicit TfrmSearch(QWidget* parent = nullptr);
};

}  // namespace zorvane
