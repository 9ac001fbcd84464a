#pragma once

// The two texts in which Morvane shows a date-time value. Names and the time separator come from
// the locale; the calendar itself comes from the date-time rules, not from Qt.

#include "core/filetime/DateTimeRules.h"

#include <QLocale>
#include <QString>

namespace morvane {

// The locale's time separator, taken from its short time format; ':' when that holds none usable.
QString TimeSeparator(const QLocale& locale = QLocale());

// Two blanks, "dd-mm-yyyy hh:nn:ss", two blanks, e.g. "  31-12-2020 18:10:23  ".
QString FileTimeText(TDateTime value, const QLocale& locale = QLocale());

// "dddd d mmmm yyyy  hh:nn:ss" with the locale's full names, e.g. "donderdag 5 december 2024  23:55:55".
QString PreviewText(TDateTime value, const QLocale& locale = QLocale());

} // namespace morvane
