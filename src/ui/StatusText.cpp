#include "StatusText.h"

namespace zorvane {
namespace {

bool isHourLetter(QChar c) { return c == QLatin1Char('h') || c == QLatin1Char('H'); }

// The text between the hours and the minutes of a time format such as
// "HH 'h' mm": a quoted literal stands for its text, a doubled quote for one
// apostrophe. Runs every second: plain scanning, no regular expressions.
QString timeSeparatorIn(const QString& format)
{
    constexpr QChar quote = QLatin1Char('\'');
    bool quoted = false;
    bool afterHour = false;
    QString between;
    for (qsizetype at = 0; at < format.size(); ++at) {
        const QChar c = format.at(at);
        if (c == quote && at + 1 < format.size() && format.at(at + 1) == quote) {
            if (afterHour)
                between += quote;
            ++at;
        } else if (c == quote) {
            quoted = !quoted;
        } else if (!quoted && isHourLetter(c)) {
            afterHour = true;
            between.clear();
        } else if (!quoted && c == QLatin1Char('m') && afterHour) {
            return between.isEmpty() ? QStringLiteral(":") : between;
        } else if (afterHour) {
            between += c;
        }
    }
    return QStringLiteral(":");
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
    settings.timeSeparator = timeSeparatorIn(locale.timeFormat(QLocale::ShortFormat));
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

// Short enough for the count's panel.
QString technoteCountUnavailableText() { return QStringLiteral("Technote Count : n/a"); }

QString systemDateTimeText(const QString& formatted) { return QStringLiteral("System Date/Time : ") + formatted; }

}  // namespace zorvane
