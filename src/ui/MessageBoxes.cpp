#include "MessageBoxes.h"

#include "CentredOnScreen.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace zorvane {
namespace {

// Wraps the text at half the screen's width at most, and centres the box on
// the screen by the size it comes to.
void fitToScreen(QMessageBox& box)
{
    const auto* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() / 2 : 400;
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { max-width: %1px; }").arg(width));
    new CentredOnScreen(box, CentredOnScreen::Showings::Every);
}

// Buttons in the order Yes, No, whatever order the desktop's theme gives
// dialog buttons (GNOME's puts No first).
class YesBeforeNo : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(programTitle), errorBoxText(message),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    fitToScreen(box);
    box.exec();
}

bool confirm(const QString& message)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), message);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    auto* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    auto* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("Yes"));
    no->setObjectName(QStringLiteral("No"));
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
        auto* style = new YesBeforeNo;
        style->setParent(buttons);
        buttons->setStyle(style);
    }
    box.setWindowModality(Qt::ApplicationModal);
    fitToScreen(box);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace zorvane
