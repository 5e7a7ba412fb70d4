#pragma once

#include <QDialog>

class QLabel;
class QFrame;
class QPushButton;

namespace zorvane {

// The About box: the program's name, version and terms. OK or Enter closes
// it; Escape does not. Centred the first time, then shown where it was left.
class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zorvane
