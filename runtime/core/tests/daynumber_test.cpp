/*
 * Pins the mapping between calendar dates and serial day numbers, with day 0 on Sunday 28 December
 * 1800 and 1 January 1801 as day 4. Several tests go both ways, so a slip in one direction shows
 * against the other. The number 0 doubles as the answer for a date that does not exist or lies out
 * of range, which is why month arithmetic, the four-byte date field and the time of day are also
 * tried with input that must give 0.
 */
#include "runtime/core/daynumber.h"

#include <gtest/gtest.h>

#include "runtime/testsupport/printers.h"

namespace {

TEST(DayNumber, CalendarAnchors)
{
    EXPECT_EQ(rt::dayNumber(1801, 1, 1), 4);
    EXPECT_EQ(rt::fromDayNumber(4), (rt::Ymd{1801, 1, 1}));
    EXPECT_EQ(rt::fromDayNumber(0), (rt::Ymd{1800, 12, 28}));
    EXPECT_EQ(rt::dayOfWeek(0), 0);                                 // Sunday
    EXPECT_EQ(rt::dayOfWeek(rt::dayNumber(2024, 1, 1)), 1);         // a Monday
    EXPECT_EQ(rt::fromDayNumber(rt::dayNumber(2024, 1, 1)), (rt::Ymd{2024, 1, 1}));
    EXPECT_EQ(rt::fromDayNumber(rt::lastValidDay()), (rt::Ymd{9999, 12, 31}));
    EXPECT_FALSE(rt::fromDayNumber(rt::lastValidDay() + 1).isValid());
    EXPECT_FALSE(rt::fromDayNumber(-1).isValid());
}

TEST(DayNumber, EveryDayFollowsTheOneBefore)
{
    rt::Ymd previous = rt::fromDayNumber(rt::FirstValidDay);
    for (int n = rt::FirstValidDay + 1; n <= rt::lastValidDay(); ++n) {
        const rt::Ymd d = rt::fromDayNumber(n);
        const bool nextDay = d.year == previous.year && d.month == previous.month && d.day == previous.day + 1;
        const bool nextMonth = d.day == 1 && previous.day == rt::daysInMonth(previous.year, previous.month)
                               && (d.month == previous.month + 1 || (d.month == 1 && previous.month == 12 && d.year == previous.year + 1));
        // ASSERT stops at the first break, because one wrong date could make a long run of later
        // days fail as well.
        ASSERT_TRUE(nextDay || nextMonth) << n;
        ASSERT_EQ(rt::dayNumber(d.year, d.month, d.day), n);
        previous = d;
    }
}

TEST(DayNumber, DatesThatDoNotExistGiveZero)
{
    struct Case { int y, m, d; };
    // 1900 is no leap year, being divisible by 100 but not by 400. 31 December 1800 would be day 3
    // by the anchors above, yet it lies before the first accepted year and gives 0.
    for (const Case c : {Case{2023, 2, 29}, Case{1900, 2, 29}, Case{2024, 4, 31}, Case{2024, 13, 1},
                         Case{2024, 0, 1}, Case{2024, 1, 0}, Case{1800, 12, 31}, Case{10000, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(rt::dayNumber(c.y, c.m, c.d), 0);
    }
    EXPECT_NE(rt::dayNumber(2000, 2, 29), 0);
}

TEST(DayNumber, MonthArithmeticClampsTheDay)
{
    struct Case { rt::Ymd from; int months; rt::Ymd to; };
    // The day is cut to the length of the target month and does not spill over: 31 January plus
    // one month is 29 February in 2024 but 28 February in 2023. Going back 13 months from January
    // 2024 crosses two year ends to December 2022.
    const Case cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},
        {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{2023, 12, 15}, 1, {2024, 1, 15}},
        {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 1, 10}, -13, {2022, 12, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.months);
        const int n = rt::addMonths(rt::dayNumber(c.from.year, c.from.month, c.from.day), c.months);
        EXPECT_EQ(rt::fromDayNumber(n), c.to);
    }
    EXPECT_EQ(rt::addMonths(rt::dayNumber(9999, 12, 1), 1), 0);
}

TEST(DayNumber, DateFunctionCarriesSurplusDaysAndMonths)
{
    // Unlike addMonths, this carries the surplus: February 2023 has 28 days, so day 31 runs three
    // days on to 3 March.
    EXPECT_EQ(rt::dayNumberCarrying(2023, 2, 31), rt::dayNumber(2023, 3, 3));
    EXPECT_EQ(rt::dayNumberCarrying(2023, 13, 1), rt::dayNumber(2024, 1, 1));
    EXPECT_EQ(rt::dayNumberCarrying(2024, 0, 15), rt::dayNumber(2023, 12, 15));
    EXPECT_EQ(rt::dayNumberCarrying(2024, 3, 0), rt::dayNumber(2024, 2, 29));
    EXPECT_EQ(rt::dayNumberCarrying(10000, 1, 1), 0);
}

TEST(DayNumber, DateFieldIsDayMonthAndLittleEndianYear)
{
    const int n = rt::dayNumber(2024, 3, 5);
    unsigned char field[4] = {};
    rt::dateFieldFromDayNumber(n, field);
    EXPECT_EQ(field[0], 5);
    EXPECT_EQ(field[1], 3);
    EXPECT_EQ(field[2], 0xE8);   // 2024 = 0x07E8
    EXPECT_EQ(field[3], 0x07);
    EXPECT_EQ(rt::dayNumberFromDateField(field), n);

    const unsigned char empty[4] = {0, 0, 0, 0};
    EXPECT_EQ(rt::dayNumberFromDateField(empty), 0);
    const unsigned char impossible[4] = {31, 2, 0xE8, 0x07};
    EXPECT_EQ(rt::dayNumberFromDateField(impossible), 0);
    // Filled with nines so that bytes left unwritten for day 0 would show.
    unsigned char cleared[4] = {9, 9, 9, 9};
    rt::dateFieldFromDayNumber(0, cleared);
    EXPECT_EQ(rt::dayNumberFromDateField(cleared), 0);
    EXPECT_EQ(cleared[0] | cleared[1] | cleared[2] | cleared[3], 0);
}

TEST(DayNumber, TimesOfDayCountHundredthsPlusOne)
{
    // Midnight counts as 1, which leaves 0 free to mean no valid time; one second later is 1 * 100
    // + 1 = 101.
    EXPECT_EQ(rt::timeOfDay(0, 0), 1);
    EXPECT_EQ(rt::timeOfDay(0, 0, 1), 101);
    EXPECT_EQ(rt::timeOfDay(23, 59, 59, 99), 8640000);
    EXPECT_EQ(rt::timeOfDay(24, 0), 0);
    EXPECT_EQ(rt::timeOfDay(12, 60), 0);
    const rt::Hms h = rt::fromTimeOfDay(rt::timeOfDay(13, 45, 7, 30));
    EXPECT_EQ(h.hour, 13);
    EXPECT_EQ(h.minute, 45);
    EXPECT_EQ(h.second, 7);
    EXPECT_EQ(h.hundredths, 30);
    EXPECT_TRUE(rt::isValidDayNumber(rt::today()));
}

} // namespace
