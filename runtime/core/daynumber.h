// Dates as day numbers and times of day as the runtime counts them. Day 0 is Sunday
// 28 December 1800 and day 4 is 1 January 1801, so n mod 7 is the day of the week (0 = Sunday);
// valid dates run from 1 January 1801 to 31 December 9999. A time of day is the number of
// hundredths of a second since midnight plus one (0 means "no time"). Also the 4-byte DATE
// field form (day, month, 16-bit little-endian year).
#pragma once

#include "runtime_export.h"

namespace rt {

struct Ymd
{
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    bool isValid() const { return month != 0; }
    bool operator==(const Ymd &) const = default;
};

// Day number of 1 January 1801 and of 31 December 9999.
constexpr int FirstValidDay = 4;
ORVA_RUNTIME_EXPORT int lastValidDay();

// The day number of a date, or 0 when the date does not exist or lies outside
// 1 January 1801 .. 31 December 9999.
ORVA_RUNTIME_EXPORT int dayNumber(int year, int month, int day);
// The day number of a date whose month and day may run over, as the runtime's date function
// takes them: month 13 is January of the next year, month 0 December of the year before, and
// days beyond the month carry into the next (31 February 2023 is 3 March 2023; day 0 is the last
// day of the month before). 0 when the result lies outside the valid range.
ORVA_RUNTIME_EXPORT int dayNumberCarrying(int year, int month, int day);
// The date of a day number; days 0..3 are 28..31 December 1800. A negative number or one beyond
// 31 December 9999 gives an invalid Ymd (all zero).
ORVA_RUNTIME_EXPORT Ymd fromDayNumber(int dayNumber);
// True for FirstValidDay .. lastValidDay().
ORVA_RUNTIME_EXPORT bool isValidDayNumber(int dayNumber);
// Today's date on this computer's clock.
ORVA_RUNTIME_EXPORT int today();
// 0 = Sunday .. 6 = Saturday.
ORVA_RUNTIME_EXPORT int dayOfWeek(int dayNumber);
// The same day `months` months later (earlier when negative); a day that the target month lacks
// becomes its last day (31 January + 1 month is 28 or 29 February). 0 for an invalid day number
// or a result outside the valid range.
ORVA_RUNTIME_EXPORT int addMonths(int dayNumber, int months);
ORVA_RUNTIME_EXPORT bool isLeapYear(int year);
ORVA_RUNTIME_EXPORT int daysInMonth(int year, int month);

// The 4-byte DATE field: day, month, then the year as a little-endian 16-bit number.
// An all-zero field (an empty date) and a date that does not exist both give day number 0.
ORVA_RUNTIME_EXPORT int dayNumberFromDateField(const unsigned char *field);
// Writes the DATE form of a day number; day number 0 (and any invalid one) writes all zeros.
ORVA_RUNTIME_EXPORT void dateFieldFromDayNumber(int dayNumber, unsigned char *field);

// Times of day: hundredths of a second since midnight plus one; 0 is "no time".
constexpr int TimeOfDayLimit = 24 * 60 * 60 * 100 + 1;   // one more than the last valid time
struct Hms
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};
// The time value of a clock reading, or 0 when a part is out of range.
ORVA_RUNTIME_EXPORT int timeOfDay(int hour, int minute, int second = 0, int hundredths = 0);
// The parts of a time value; 0 and values outside 1 .. TimeOfDayLimit-1 give 00:00:00.00.
ORVA_RUNTIME_EXPORT Hms fromTimeOfDay(int time);
// The time of day now on this computer's clock.
ORVA_RUNTIME_EXPORT int clockNow();

} // namespace rt
