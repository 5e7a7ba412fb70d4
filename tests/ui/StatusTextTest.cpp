/*
 * Checks the status panel's texts as plain strings: a moment and a set of locale settings go into
 * formatStatusDateTime, and the result must equal the written-out text. The first tests use
 * settings built by hand, so only the formatting is tried; later ones take them from
 * LocaleSettings::of, so Qt's own locale data takes part too.
 */
#include "QtPrinters.h"
#include "StatusText.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

// Day names start with Monday and month names with January, followed by the time separator and the
// morning and afternoon designators. Nothing here is read from QLocale, so the results don't
// depend on the machine's locale.
LocaleSettings englishUnitedStates()
{
    return {{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
            {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
             "November", "December"},
            ":",
            "AM",
            "PM"};
}

QDateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

TEST(StatusTextTest, FormatsDateAndTimeOnTheTwelveHourClock)
{
    // The hour is taken modulo 12, with 0 written as 12: 14 becomes 02 PM, 0 becomes 12 AM and 12
    // becomes 12 PM. The year is padded to four digits, so 812 appears as 0812.
    const std::pair<QDateTime, QString> cases[] = {
        {at(1999, 3, 5, 14, 7, 9), "Friday 05 March 1999 - 02:07:09 PM"},
        {at(2026, 12, 17, 0, 30, 15), "Thursday 17 December 2026 - 12:30:15 AM"},
        {at(2026, 1, 4, 12, 0, 0), "Sunday 04 January 2026 - 12:00:00 PM"},
        {at(2000, 2, 29, 23, 59, 59), "Tuesday 29 February 2000 - 11:59:59 PM"},
        {at(2001, 9, 10, 11, 59, 59), "Monday 10 September 2001 - 11:59:59 AM"},
        {at(812, 6, 1, 1, 2, 3), "Friday 01 June 0812 - 01:02:03 AM"},
    };
    for (const auto& [moment, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(formatStatusDateTime(moment, englishUnitedStates()), expected);
    }
}

TEST(StatusTextTest, TakesSeparatorAndDesignatorsFromTheLocale)
{
    auto settings = englishUnitedStates();
    settings.timeSeparator = ".";
    EXPECT_EQ(formatStatusDateTime(at(1999, 3, 5, 14, 7, 9), settings), "Friday 05 March 1999 - 02.07.09 PM");
    // An empty designator leaves the space before it in place, so the expected text ends in a
    // blank.
    settings.morning.clear();
    settings.afternoon.clear();
    EXPECT_EQ(formatStatusDateTime(at(1999, 3, 5, 14, 7, 9), settings), "Friday 05 March 1999 - 02.07.09 ");
}

TEST(StatusTextTest, ReadsTheLocalesNamesSeparatorAndDesignators)
{
    const auto german = LocaleSettings::of(QLocale(QLocale::German, QLocale::Germany));
    // Both lists count from 0: day 4 after Monday is Friday, month 2 after January is March.
    EXPECT_EQ(german.dayNames.at(4), "Freitag");
    EXPECT_EQ(german.monthNames.at(2), "März");
    EXPECT_EQ(german.timeSeparator, ":");
    const auto finnish = LocaleSettings::of(QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_EQ(finnish.timeSeparator, ".");
    const auto american = LocaleSettings::of(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(american.morning, "AM");
    EXPECT_EQ(american.afternoon, "PM");
}

// The whole panel text at 07:44:11 on Thursday 17 December 2026, as each
// locale writes it: its names, designators and the separator its own time
// format puts between hours and minutes (a quoted literal is its text).
TEST(StatusTextTest, WritesTheDateAndTimeAsEachLocaleDoes)
{
    struct Case {
        const char* locale;
        QString expected;
    };
    const Case cases[] = {
        {"en_US", "Thursday 17 December 2026 - 07:44:11 AM"},
        {"en_GB", "Thursday 17 December 2026 - 07:44:11 am"},
        {"de_DE", "Donnerstag 17 Dezember 2026 - 07:44:11 AM"},
        {"fi_FI", "torstaina 17 joulukuuta 2026 - 07.44.11 ap."},
        {"fr_CA", "jeudi 17 décembre 2026 - 07 h 44 h 11 a.m."},  // "HH 'h' mm"
        {"ja_JP", "木曜日 17 12月 2026 - 07:44:11 午前"},
        {"ar_EG", "الخميس 17 ديسمبر 2026 - 07:44:11 ص"},
        {"nds_DE", "Dunnersdag 17 Dezember 2026 - 07.44.11 AM"},  // "'Kl'. H.mm": the quoted hour word is no hour
        {"bg_BG", "четвъртък 17 декември 2026 - 07:44:11 пр.об."},  // "H:mm 'ч'."
    };
    const auto moment = at(2026, 12, 17, 7, 44, 11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(formatStatusDateTime(moment, LocaleSettings::of(QLocale(QString::fromLatin1(c.locale)))),
                  c.expected);
    }
    // Without designators the clock still has twelve hours: 19 is written as 07, and just the
    // trailing space follows the seconds.
    auto withoutDesignators = LocaleSettings::of(QLocale(QLocale::German, QLocale::Germany));
    withoutDesignators.morning.clear();
    withoutDesignators.afternoon.clear();
    EXPECT_EQ(formatStatusDateTime(at(2026, 12, 17, 19, 44, 11), withoutDesignators),
              "Donnerstag 17 Dezember 2026 - 07:44:11 ");
}

TEST(StatusTextTest, PanelTexts)
{
    // The number is written as it is, with no digit grouping at 1000000 and no special text for
    // zero or a negative count.
    EXPECT_EQ(technoteCountText(0), "Technote Count : 0");
    EXPECT_EQ(technoteCountText(-1), "Technote Count : -1");
    EXPECT_EQ(technoteCountText(1000000), "Technote Count : 1000000");
    EXPECT_EQ(systemDateTimeText("x"), "System Date/Time : x");
}

}  // namespace
}  // namespace zorvane
