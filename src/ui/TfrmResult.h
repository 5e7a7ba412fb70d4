#pragma once

#include <QDialog>

namespace zorvane {

// The window that shows a search's result.
class TfrmResult : public QDialog {
public:
    explicit TfrmResult(QWidget* parent = nullptr);
};

}  // namespace zorvane
