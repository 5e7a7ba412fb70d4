#include "FormParts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>

namespace zorvane {

QFont formFont() { return QFont(QStringLiteral("MS Sans Serif"), 8); }

QLabel* makeLabel(QWidget* page, const char* name, const char* caption, int left, int top, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromLatin1(caption), page);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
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
    return box;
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
