#include "FormParts.h"

#include "LabelledComboBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>

namespace zorvane {

QFont formFont() { return QFont(QStringLiteral("MS Sans Serif"), 8); }

QString acceleratorAsRichText(const QString& caption, bool underline)
{
    QString shown;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        QString character = QString(caption.at(at)).toHtmlEscaped();
        if (caption.at(at) == QLatin1Char('&') && at + 1 < caption.size()) {
            ++at;
            character = QString(caption.at(at)).toHtmlEscaped();
            // "&&" stands for "&" itself.
            if (underline && caption.at(at) != QLatin1Char('&'))
                character = QStringLiteral("<u>") + character + QStringLiteral("</u>");
        }
        shown += character;
    }
    return shown;
}

QString spokenCaption(const QString& caption)
{
    QString spoken;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption.at(at) == QLatin1Char('&') && at + 1 < caption.size())
            ++at;  // the letter after the mark, or "&" itself for "&&"
        spoken += caption.at(at);
    }
    spoken = spoken.trimmed();
    if (spoken.endsWith(QLatin1Char(':')))
        spoken.chop(1);
    return spoken.trimmed();
}

void setSpokenName(QWidget& control, const QString& name, const QString& hint)
{
    control.setAccessibleName(name);
    control.setAccessibleDescription(hint);
    if (auto* box = qobject_cast<QComboBox*>(&control))
        nameByAccessibleName(*box);
}

QLabel* makeLabel(QWidget* page, const char* name, const char* caption, int left, int top, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromLatin1(caption), page);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    // Qt draws an accelerator only for a label that names a control; one that
    // names none still shows its letter underlined, as the style does elsewhere.
    if (!buddy) {
        label->setTextFormat(Qt::RichText);
        label->setText(acceleratorAsRichText(label->text(), label->style()->styleHint(QStyle::SH_UnderlineShortcut)));
    }
    label->adjustSize();
    label->move(left, top);
    return label;
}

QComboBox* makeComboBox(QWidget* page, const char* name, const QStringList& items, const QRect& geometry)
{
    auto* box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setGeometry(geometry);
    QObject::connect(box, &QComboBox::editTextChanged, box, [box] { matchListToText(*box); });
    return box;
}

void matchListToText(QComboBox& box)
{
    const auto text = box.currentText();
    const int index = box.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index == box.currentIndex())
        return;
    if (index >= 0) {
        box.setCurrentIndex(index);  // the same text: nothing to see
        return;
    }
    // No item holds the text: the list has no current item, and the text stays.
    const QSignalBlocker quiet(&box);
    const int caret = box.lineEdit()->cursorPosition();
    box.setCurrentIndex(-1);
    box.setEditText(text);
    box.lineEdit()->setCursorPosition(caret);
}

QHeaderView* makeHeaderStrip(QWidget* page, const QStringList& titles)
{
    constexpr int designedSectionWidth = 50;
    auto* header = new QHeaderView(Qt::Horizontal, page);
    header->setObjectName(QStringLiteral("HeaderControl"));
    auto* model = new QStandardItemModel(0, titles.size(), header);
    model->setHorizontalHeaderLabels(titles);
    header->setModel(model);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setGeometry(8, 8, titles.size() * designedSectionWidth, 17);
    for (int section = 0; section < titles.size(); ++section)
        header->resizeSection(section, designedSectionWidth);
    return header;
}

}  // namespace zorvane
