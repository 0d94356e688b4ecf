/*
 * Pins down how dates and times are read, written, compared and turned into day counts, which are
 * doubles with the date before the point and the time of day after it. Most tests walk through a
 * table of inputs and results. Time formats are passed in as TimeSettings values, so those results
 * do not depend on the locale of the machine. The current time comes from Clock, a setting shared
 * by the whole process, so a test that fixes it has to reset it.
 */
#include "core/common/clock.h"
#include "core/common/datetimes.h"

#include "qtprinters.h"

#include <gtest/gtest.h>
#include <limits>

using namespace qv;

namespace {

const TimeSettings Colon{u':', "AM", "PM", u'.'};
// A second format that differs from Colon in every member, so a hard-coded colon, marker or
// decimal point would be noticed.
const TimeSettings Dotted{u'.', "vm", "nm", u','};

TEST(IsoDate, FormatAndParse) {
    EXPECT_EQ(FormatIsoDate(QDate(2010, 3, 7)), "2010-03-07");
    EXPECT_EQ(FormatIsoDate(QDate()), "");
    // Blanks around the date and single-digit months and days are accepted.
    const std::pair<const char*, QDate> good[] = {{"2010-03-07", QDate(2010, 3, 7)},
                                                  {" 2010-3-7 ", QDate(2010, 3, 7)},
                                                  {"2024-02-29", QDate(2024, 2, 29)}};
    for (const auto& [text, date] : good)
        EXPECT_EQ(ParseIsoDate(text), date) << text;
    // Covers missing parts, other separators, trailing text and days that do not exist: 2023 is no
    // leap year, so it has no February 29. A time after the date and a year of five digits are
    // refused too.
    for (const char* bad : {"", "2010", "2010-03", "2010/03/07", "07-03-2010x", "2010-13-01", "2023-02-29",
                            "2010-03-07 10:00:00", "abcd-ef-gh", "2010--07", "12345-01-01"})
        EXPECT_THROW(ParseIsoDate(bad), ConversionError) << bad;
}

TEST(IsoDate, TwoDigitYearIsInTheCurrentCentury) {
    // Fixes the clock in 2031, so the year "10" has to become 2010 whenever the test is run.
    Clock::set(QDateTime(QDate(2031, 5, 1), QTime(12, 0)));
    EXPECT_EQ(ParseIsoDate("10-03-07"), QDate(2010, 3, 7));
    Clock::reset();
}

TEST(IsoDate, FailureLeavesTheDefaultLocaleAlone) {
    // A default-constructed QLocale is a copy of the current default, kept here to compare with
    // after the failed conversion.
    const QLocale before;
    EXPECT_THROW(ParseIsoDate("07.03.2010"), ConversionError);
    EXPECT_EQ(QLocale(), before);
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), before.dateFormat(QLocale::ShortFormat));
}

TEST(Time24, Format) {
    EXPECT_EQ(FormatTime24(QTime(14, 5, 9)), "14:05:09");
    EXPECT_EQ(FormatTime24(QTime(0, 0)), "00:00:00");
    EXPECT_EQ(FormatTime24(QTime()), "");
}

TEST(ParseTime, Table) {
    // A lone number is an hour, and the marker may stand before or after the time. 12:00 AM is
    // midnight and 12:00 PM is noon. The Dotted rows show that "PM" is understood besides the
    // marker of the settings.
    const std::tuple<const char*, TimeSettings, QTime> cases[] = {
        {"9:30", Colon, QTime(9, 30)},
        {"09:30:15", Colon, QTime(9, 30, 15)},
        {"23:59:59.999", Colon, QTime(23, 59, 59, 999)},
        {"9", Colon, QTime(9, 0)},
        {"2:15 pm", Colon, QTime(14, 15)},
        {"12:00 AM", Colon, QTime(0, 0)},
        {"12:00 PM", Colon, QTime(12, 0)},
        {"PM 1:00", Colon, QTime(13, 0)},
        {" 9.30 nm ", Dotted, QTime(21, 30)},
        {"9.30 PM", Dotted, QTime(21, 30)},
    };
    for (const auto& [text, settings, time] : cases) {
        EXPECT_EQ(ParseTime(text, settings), time) << text;
        EXPECT_TRUE(IsValidTime(text, settings)) << text;
    }
    // With a marker the hour has to lie between 1 and 12, so "13:00 PM" and "0:30 AM" fail. A
    // separator needs digits after it, and a fraction of four digits is too long.
    for (const char* bad : {"", "abc", "24:00", "9:60", "13:00 PM", "0:30 AM", "9:30x", "9:", "9:30:15.1234"})
        EXPECT_FALSE(IsValidTime(bad, Colon)) << bad;
    EXPECT_FALSE(IsValidTime("9:30", Dotted));
}

TEST(DayCounts, RoundTrip) {
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and 18:00 on that day is 2.75.
    EXPECT_DOUBLE_EQ(DateToDays(QDate(1899, 12, 30)), 0);
    EXPECT_DOUBLE_EQ(DateToDays(QDate(2010, 3, 7)), 40244);
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1 plus a quarter
    // of a day, so 06:00 on 1899-12-29. Plain addition would give -0.75.
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DaysToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DaysToDateTime(40244.5), QDateTime(QDate(2010, 3, 7), QTime(12, 0)));
    // This lies less than a millisecond before midnight and rounds up to a full day. The time
    // alone wraps to 00:00, while the date and time together must carry into the next day.
    EXPECT_EQ(DaysToTime(0.999999999999), QTime(0, 0));
    EXPECT_EQ(DaysToDateTime(0.999999999999), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    const QDateTime t(QDate(2024, 8, 15), QTime(9, 41, 7, 250));
    EXPECT_EQ(DaysToDateTime(DateTimeToDays(t)), t);
    EXPECT_EQ(DaysToTime(TimeToDays(QTime(14, 5, 9))), QTime(14, 5, 9));
}

// Day counts read from outside (a file, a REAL column) may hold anything a double can.
TEST(DayCounts, BeyondAnyDateGiveInvalidValues) {
    // Values this large do not fit an integer day number, and NaN fails every comparison, so they
    // have to be caught before any conversion.
    for (double days : {5.26247e170, -1e300, 1e12, -1e12, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(DaysToDate(days).isValid()) << days;
        EXPECT_FALSE(DaysToTime(days).isValid()) << days;
        EXPECT_FALSE(DaysToDateTime(days).isValid()) << days;
    }
    // The last and first dates that must still convert, 9999-12-31 and 0001-01-01.
    EXPECT_EQ(DaysToDate(2958465), QDate(9999, 12, 31));
    EXPECT_EQ(DaysToDate(-693593), QDate(1, 1, 1));
}

TEST(CompareTimes, OneMinuteTolerance) {
    // The expected number is -1, 0 or 1 for earlier, equal or later. A difference of exactly 60
    // seconds still counts as equal; 61 seconds do not.
    const std::tuple<QTime, QTime, int> cases[] = {
        {QTime(9, 0), QTime(9, 0, 59), 0}, {QTime(9, 0), QTime(9, 1, 1), -1},
        {QTime(9, 1, 1), QTime(9, 0), 1},  {QTime(9, 0), QTime(9, 1), 0},
        {QTime(10, 0), QTime(9, 0), 1},
    };
    for (const auto& [a, b, r] : cases) {
        EXPECT_EQ(CompareTimes(a, b), r) << a.toString().toStdString() << " " << b.toString().toStdString();
        // One minute is 1/1440 of a day, which a double cannot hold exactly, so 9:00 against 9:01
        // is the row where this overload could differ from the others.
        EXPECT_EQ(CompareTimes(TimeToDays(a), TimeToDays(b)), r);
        const QDate d(2020, 1, 1);
        EXPECT_EQ(CompareTimes(QDateTime(d, a), QDateTime(d, b)), r);
    }
}

TEST(RangesOverlap, TouchingRangesDoNotOverlap) {
    // The end of one range may equal the start of the next, so lessons from 9 to 10 and from 10 to
    // 11 do not clash; one more minute makes them overlap.
    EXPECT_FALSE(RangesOverlap(QTime(9, 0), QTime(10, 0), QTime(10, 0), QTime(11, 0)));
    EXPECT_TRUE(RangesOverlap(QTime(9, 0), QTime(10, 1), QTime(10, 0), QTime(11, 0)));
    EXPECT_TRUE(RangesOverlap(QTime(10, 0), QTime(11, 0), QTime(9, 0), QTime(12, 0)));
    EXPECT_FALSE(RangesOverlap(QDate(2020, 1, 1), QDate(2020, 1, 31), QDate(2020, 2, 1), QDate(2020, 2, 28)));
    EXPECT_TRUE(RangesOverlap(0.375, 0.42, 0.4, 0.5));
}

TEST(DayName, Table) {
    // Each row holds the day number, the number of letters and the name. Day 1 is Sunday, and 8
    // and 15 are Sunday again, while 14, 0 and negative numbers give nothing. A count beyond the
    // length gives the full name, as 9 does for Saturday.
    const std::tuple<int, int, const char*> cases[] = {
        {1, 2, "Su"}, {2, 2, "Mo"},   {7, 2, "Sa"}, {7, 9, "Saturday"}, {4, 3, "Wed"}, {8, 2, "Su"},
        {14, 2, ""},  {15, 3, "Sun"}, {0, 2, ""},   {-1, 2, ""},        {3, 0, ""},
    };
    for (const auto& [n, count, name] : cases)
        EXPECT_EQ(DayName(n, count), QString(name)) << n << "," << count;
}

TEST(Is24HourClock, FollowsTheLocaleFormat) {
    EXPECT_TRUE(Is24HourClock(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_FALSE(Is24HourClock(QLocale(QLocale::English, QLocale::UnitedStates)));
}

TEST(TimeSettings, FromLocale) {
    const TimeSettings us = TimeSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.separator, u':');
    EXPECT_EQ(us.am, "AM");
    EXPECT_EQ(us.pm, "PM");
    EXPECT_EQ(us.decimal, u'.');
    // Finnish writes times with a dot and decimals with a comma, so neither value can come from a
    // fixed default.
    const TimeSettings fi = TimeSettings::fromLocale(QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_EQ(fi.separator, u'.');
    EXPECT_EQ(fi.decimal, u',');
}

TEST(NormalizeTimeText, Table) {
    struct C {
        const char* text;
        bool twelve;
        const TimeSettings& settings;
        const char* expected;
    };
    // Missing parts become 00, and in the 12-hour form a missing marker becomes the AM text of the
    // settings. The 24-hour form drops the marker without converting: "2:15 pm" gives 02:15:00.
    // Only that form turns hour 24 into 00.
    const C cases[] = {
        {"", false, Colon, "00:00:00"},          {"", true, Colon, "00:00:00 AM"},
        {"9:30", false, Colon, "09:30:00"},      {"9:30", true, Colon, "09:30:00 AM"},
        {"2:15 pm", true, Colon, "02:15:00 PM"}, {"2:15 pm", false, Colon, "02:15:00"},
        {"9a", true, Colon, "09:00:00 AM"},      {"9p", true, Colon, "09:00:00 PM"},
        {"930", false, Colon, "93:00:00"}, // two character steps per number
        {"0930", false, Colon, "09:30:00"},      {"1:2:3", false, Colon, "01:02:03"},
        {"24:00", false, Colon, "00:00:00"},     {"24:00", true, Colon, "24:00:00 AM"},
        {"14:00", true, Colon, "14:00:00 AM"}, // the hour is not converted
        {"x", false, Colon, "01:00:00"},         {":45", false, Colon, "45:00:00"},
        {"9.30", false, Dotted, "09.30.00"},     {"9.30 nm", true, Dotted, "09.30.00 nm"},
        {"7", true, Dotted, "07.00.00 vm"},      {"", true, Dotted, "00.00.00 vm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeTimeText(c.text, c.twelve, c.settings), QString(c.expected))
            << c.text << (c.twelve ? " (12h)" : " (24h)");
}

} // namespace
