// The file time text and the preview text, with Dutch regional settings and a few others.

#include "gui/shared/DateTexts.h"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

// Passed to each call that expects Dutch texts, so the results don't hang on the regional settings
// of the machine that runs the tests.
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);

// The time parts default to zero, so a date alone gives midnight and a fraction of a day can be
// added to it, as the leap-day case does.
TDateTime At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
    return SafeEncodeDateTime(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m),
                              static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(hh),
                              static_cast<std::uint16_t>(mm), static_cast<std::uint16_t>(ss),
                              static_cast<std::uint16_t>(ms));
}

} // namespace

// Each value goes through both texts, so they must agree on lifting and rounding. A TDateTime
// counts days from 30-12-1899, so the first day shown, 31-12-1899, is day 1. For -40000.5 only the
// day is lifted: the fraction .5 still reads as 12:00. The leap-day case lies 0.4 ms before
// midnight and rounds up to 1 March, date and time together.
TEST(DateTexts, DutchTexts) {
    struct Case {
        const char* what;
        TDateTime value;
        // The two spaces at either end are part of the expected text.
        const char* fileTime;
        // Unlike the file time, the day has no leading zero: 5 december against 05-12-2024.
        const char* preview;
    } const cases[] = {
        {"example", At(2020, 12, 31, 18, 10, 23), "  31-12-2020 18:10:23  ", "donderdag 31 december 2020  18:10:23"},
        {"example", At(2024, 12, 5, 23, 55, 55), "  05-12-2024 23:55:55  ", "donderdag 5 december 2024  23:55:55"},
        {"milliseconds are not shown", At(1990, 1, 1, 7, 8, 9, 999), "  01-01-1990 07:08:09  ",
         "maandag 1 januari 1990  07:08:09"},
        {"day 0 is lifted to the first day", 0.0, "  31-12-1899 00:00:00  ", "zondag 31 december 1899  00:00:00"},
        {"a year before 1899 too", -40000.5, "  31-12-1899 12:00:00  ", "zondag 31 december 1899  12:00:00"},
        {"last millisecond", At(9999, 12, 31, 23, 59, 59, 999), "  31-12-9999 23:59:59  ",
         "vrijdag 31 december 9999  23:59:59"},
        {"half a millisecond before midnight is the next day", At(2024, 2, 29) + 86'399'999.6 / 86'400'000.0,
         "  01-03-2024 00:00:00  ", "vrijdag 1 maart 2024  00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileTimeText(c.value, kDutch), QString::fromUtf8(c.fileTime));
        EXPECT_EQ(PreviewText(c.value, kDutch), QString::fromUtf8(c.preview));
    }
}

TEST(DateTexts, WeekdaysOfOneWeek) {
    // Monday comes first because index 0 is 2 December; index 6 is Sunday the 8th. The space added
    // to the name makes the whole word match, not just its beginning.
    const char* const names[] = {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag", "zondag"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        // 2 December 2024 was a Monday.
        EXPECT_TRUE(PreviewText(At(2024, 12, 2 + i), kDutch).startsWith(QString::fromUtf8(names[i]) + u' '));
    }
}

TEST(DateTexts, TimeSeparatorComesFromTheLocale) {
    struct Case {
        QLocale locale;
        const char* separator;
    } const cases[] = {
        {kDutch, ":"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "."},
        {QLocale(QLocale::English, QLocale::UnitedStates), ":"},
        // "HH 'h' mm": a quoted word is no separator.
        {QLocale(QLocale::French, QLocale::Canada), ":"},
        {QLocale::c(), ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(TimeSeparator(c.locale), QString::fromUtf8(c.separator));
    }
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    // Only the time follows the Finnish separator; the dashes in the date stay.
    EXPECT_EQ(FileTimeText(At(2020, 12, 31, 18, 10, 23), finnish), QStringLiteral("  31-12-2020 18.10.23  "));
    EXPECT_TRUE(PreviewText(At(2020, 12, 31, 18, 10, 23), finnish).endsWith(QStringLiteral("2020  18.10.23")));
}

TEST(DateTexts, NamesComeFromTheLocale) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The names change with the language, but the order of day, month and year and the 24-hour
    // clock do not, even for the United States.
    EXPECT_EQ(PreviewText(At(2024, 12, 5, 23, 55, 55), english), QStringLiteral("Thursday 5 December 2024  23:55:55"));
}
