#include "StatusText.h"

#include <algorithm>

namespace zorvane {
namespace {

bool isHourLetter(QChar c) { return c == QLatin1Char('h') || c == QLatin1Char('H'); }

// The separator between hours and minutes in the locale's own time format.
// Runs every second: plain scanning, no regular expressions.
QString timeSeparatorOf(const QLocale& locale)
{
    const auto format = locale.timeFormat(QLocale::ShortFormat);
    const auto hour = std::find_if(format.begin(), format.end(), isHourLetter);
    const auto minute = std::find(hour, format.end(), QLatin1Char('m'));
    QString between;
    for (auto c = hour; c != minute && minute != format.end(); ++c) {
        if (!isHourLetter(*c))
            between += *c;
    }
    return between.isEmpty() ? QStringLiteral(":") : between;
}

QString twoDigits(int number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); }

}  // namespace

LocaleSettings LocaleSettings::of(const QLocale& locale)
{
    LocaleSettings settings;
    for (int day = 1; day <= 7; ++day)
        settings.dayNames << locale.dayName(day, QLocale::LongFormat);
    for (int month = 1; month <= 12; ++month)
        settings.monthNames << locale.monthName(month, QLocale::LongFormat);
    settings.timeSeparator = timeSeparatorOf(locale);
    settings.morning = locale.amText();
    settings.afternoon = locale.pmText();
    return settings;
}

QString formatStatusDateTime(const QDateTime& moment, const LocaleSettings& locale)
{
    const auto date = moment.date();
    const auto time = moment.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const auto& designator = time.hour() < 12 ? locale.morning : locale.afternoon;
    return locale.dayNames.value(date.dayOfWeek() - 1) + QLatin1Char(' ') + twoDigits(date.day()) +
           QLatin1Char(' ') + locale.monthNames.value(date.month() - 1) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QStringLiteral(" - ") +
           twoDigits(hour12) + locale.timeSeparator + twoDigits(time.minute()) + locale.timeSeparator +
           twoDigits(time.second()) + QLatin1Char(' ') + designator;
}

QString technoteCountText(qint64 count) { return QStringLiteral("Technote Count : %1").arg(count); }

QString technoteCountUnavailableText() { return QStringLiteral("Technote Count : unavailable"); }

QString systemDateTimeText(const QString& formatted) { return QStringLiteral("System Date/Time : ") + formatted; }

}  // namespace zorvane
