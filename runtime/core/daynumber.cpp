// Day numbers and times of day; the Gregorian conversions are the usual era-based ones, shifted so
// that day 0 is 28 December 1800.
#include "runtime/core/daynumber.h"

#include <QDateTime>

namespace rt {

namespace {

// Days since 1 January 1970 of a Gregorian date (any year, month 1..12, day 1..31).
long long daysFromCivil(long long y, int m, int d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the end, where it shifts no other month.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Ymd civilFromDays(long long z)
{
    // Undoes daysFromCivil() with the same shift; z - 146096 makes the division round down for
    // days before the first era.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The three corrections take the leap days out of doe, so that the last day of a leap year
    // does not spill into the next year.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return Ymd{int(yoe + era * 400 + (m <= 2)), m, d};
}

const long long DayZero = daysFromCivil(1800, 12, 28);

int toDayNumber(long long civilDays)
{
    const long long n = civilDays - DayZero;
    // 28 to 31 December 1800 (0..3) also give 0 here, although fromDayNumber() turns those numbers
    // into dates.
    return (n < FirstValidDay || n > lastValidDay()) ? 0 : int(n);
}

} // namespace

int lastValidDay()
{
    static const int last = int(daysFromCivil(9999, 12, 31) - DayZero);
    return last;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

int dayNumber(int year, int month, int day)
{
    // A month outside 1..12 is refused here too: daysInMonth() gives 0 for it, and a day of at
    // least 1 is greater than that.
    if (year < 1801 || year > 9999 || day < 1 || day > daysInMonth(year, month))
        return 0;
    return toDayNumber(daysFromCivil(year, month, day));
}

int dayNumberCarrying(int year, int month, int day)
{
    // Months first (month 13 is January of the next year), then the days from the first.
    long long y = year + (month - 1) / 12;
    // C++ division truncates towards zero, so month 0 leaves the year alone and gives m = -1; the
    // step below makes that 11 (December) of the year before.
    int m = (month - 1) % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    // 1800 is let through because days may still carry into the valid range: 32 December 1800 is 1
    // January 1801, day 4.
    if (y < 1800 || y > 9999)
        return 0;
    return toDayNumber(daysFromCivil(y, m + 1, 1) + (long long)day - 1);
}

Ymd fromDayNumber(int n)
{
    if (n < 0 || n > lastValidDay())
        return Ymd();
    return civilFromDays(DayZero + n);
}

bool isValidDayNumber(int n)
{
    return n >= FirstValidDay && n <= lastValidDay();
}

int today()
{
    const QDate d = QDate::currentDate();
    return dayNumber(d.year(), d.month(), d.day());
}

int dayOfWeek(int n)
{
    // The remainder takes the sign of n, so -1 would give -1; adding 7 makes it 6, Saturday.
    const int r = n % 7;
    return r < 0 ? r + 7 : r;
}

int addMonths(int n, int months)
{
    if (!isValidDayNumber(n))
        return 0;
    const Ymd d = fromDayNumber(n);
    // Months are counted from year 0: 31 January 2023 plus 1 is 24277, which splits into year
    // 2023, month 2, and the day is cut to 28.
    long long total = (long long)d.year * 12 + (d.month - 1) + months;
    if (total < 0)
        return 0;
    // Years past 9999 may stop at 10000, since dayNumber() refuses that as well.
    const int year = int(qMin(total / 12, 10000LL));
    const int month = int(total % 12) + 1;
    return dayNumber(year, month, qMin(d.day, daysInMonth(year, month)));
}

int dayNumberFromDateField(const unsigned char *field)
{
    const int day = field[0];
    const int month = field[1];
    const int year = field[2] | (field[3] << 8);
    return dayNumber(year, month, day);
}

void dateFieldFromDayNumber(int n, unsigned char *field)
{
    // An invalid number takes the all-zero Ymd, which dayNumberFromDateField() reads back as 0.
    const Ymd d = isValidDayNumber(n) ? fromDayNumber(n) : Ymd();
    field[0] = static_cast<unsigned char>(d.day);
    field[1] = static_cast<unsigned char>(d.month);
    field[2] = static_cast<unsigned char>(d.year & 0xFF);
    field[3] = static_cast<unsigned char>((d.year >> 8) & 0xFF);
}

int timeOfDay(int hour, int minute, int second, int hundredths)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || hundredths < 0 || hundredths > 99)
        return 0;
    // Midnight gives 1 and 23:59:59.99 gives 8640000, so 0 stays free for "no time".
    return ((hour * 60 + minute) * 60 + second) * 100 + hundredths + 1;
}

Hms fromTimeOfDay(int time)
{
    if (time < 1 || time >= TimeOfDayLimit)
        return Hms();
    int t = time - 1;
    Hms h;
    h.hundredths = t % 100;
    t /= 100;
    h.second = t % 60;
    t /= 60;
    h.minute = t % 60;
    h.hour = t / 60;
    return h;
}

int clockNow()
{
    const QTime t = QTime::currentTime();
    return timeOfDay(t.hour(), t.minute(), t.second(), t.msec() / 10);
}

} // namespace rt
