/*
 * Turns a date-time value into display text by decoding it into date and time fields and joining
 * these with names and a separator from the locale. Both public texts share the clock part, and
 * the separator is worked out again for each text.
 */
#include "gui/shared/DateTexts.h"

namespace morvane {

namespace {

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString ClockText(const TimeFields& t, const QString& separator) {
    return TwoDigits(t.hour) + separator + TwoDigits(t.minute) + separator + TwoDigits(t.second);
}

// 1 = Monday .. 7 = Sunday, as QLocale::dayName counts. Day 1 (31 December 1899) was a Sunday.
int WeekdayOf(const DateFields& d) {
    const auto day = static_cast<long long>(SafeEncodeDate(d.year, d.month, d.day));
    // Adding 7 keeps the remainder from going negative for days before day 1: day 0 gives -1, then
    // 6, a Saturday. Day 2 gives 1, a Monday.
    const auto fromSunday = static_cast<int>(((day - 1) % 7 + 7) % 7);
    return fromSunday == 0 ? 7 : fromSunday;
}

} // namespace

QString TimeSeparator(const QLocale& locale) {
    // The text between the hour and the minute field, e.g. "HH:mm" -> ":", "H.mm" -> ".". Formats that
    // put a quoted word there ("HH 'h' mm") have no single separator and get the default.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const auto isHour = [](QChar c) { return c == QLatin1Char('h') || c == QLatin1Char('H'); };
    qsizetype i = 0;
    while (i < format.size() && !isHour(format[i])) {
        ++i;
    }
    while (i < format.size() && isHour(format[i])) {
        ++i;
    }
    const qsizetype minute = format.indexOf(QLatin1Char('m'), i);
    // An empty format leaves i at 0; one without an hour field, or with no minute after it, gives
    // minute -1. For "HH:mm" i is 2 and minute 3, so one character lies between.
    if (i == 0 || minute <= i) {
        return QStringLiteral(":");
    }
    const QString between = format.mid(i, minute - i);
    for (const QChar c : between) {
        if (c.isLetterOrNumber() || c == QLatin1Char('\'')) {
            return QStringLiteral(":");
        }
    }
    return between;
}

QString FileTimeText(TDateTime value, const QLocale& locale) {
    const DateFields d = SafeDecodeDate(value);
    const TimeFields t = SafeDecodeTime(value);
    // One arg call fills all four places, so inserted text is never scanned for place markers.
    return QStringLiteral("  %1-%2-%3 %4  ")
        .arg(TwoDigits(d.day), TwoDigits(d.month), QStringLiteral("%1").arg(d.year, 4, 10, QLatin1Char('0')),
             ClockText(t, TimeSeparator(locale)));
}

QString PreviewText(TDateTime value, const QLocale& locale) {
    const DateFields d = SafeDecodeDate(value);
    const TimeFields t = SafeDecodeTime(value);
    return QStringLiteral("%1 %2 %3 %4  %5")
        .arg(locale.dayName(WeekdayOf(d), QLocale::LongFormat), QString::number(d.day),
             locale.monthName(d.month, QLocale::LongFormat), QStringLiteral("%1").arg(d.year, 4, 10, QLatin1Char('0')),
             ClockText(t, TimeSeparator(locale)));
}

} // namespace morvane
