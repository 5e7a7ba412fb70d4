#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace zorvane {

// What the status line takes from the user's locale.
struct LocaleSettings {
    QStringList dayNames;    // Monday first, as QDate::dayOfWeek counts
    QStringList monthNames;  // January first
    QString timeSeparator;
    QString morning;         // designator for hours 0 to 11
    QString afternoon;       // designator for hours 12 to 23

    static LocaleSettings of(const QLocale& locale);
};

// "DDDD DD MMMM YYYY - HH:NN:SS AMPM": weekday, day, month, year, then the
// time on the 12-hour clock with the locale's separator and designator.
QString formatStatusDateTime(const QDateTime& moment, const LocaleSettings& locale);

QString technoteCountText(qint64 count);
QString technoteCountUnavailableText();
QString systemDateTimeText(const QString& formatted);

}  // namespace zorvane
