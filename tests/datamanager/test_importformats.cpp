// Proposing and reading the dates, times and numbers of an imported file.
#include "core/common/clock.h"
#include "core/datamanager/importformats.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Splits a short text as an imported file would be, so the guesses work on records and not on raw
// text.
QList<CsvRecord> lines(const char* text, QChar delimiter = u',') {
    return SplitCsvRecords(QString::fromUtf8(text), delimiter);
}

} // namespace

// A number above 12 cannot be a month, which settles the order: 13/02/2010 is day first, and the
// 02/03/2010 after it fits either way and does not change that. Dates and times are found in
// whatever column they stand, also together in one value.
TEST(ImportFormats, ProposesDateOrderAndTimeFormatFromTheValues) {
    struct Case {
        const char* text;
        const char* order;
        const char* time;
        const char* delimiter;
    } cases[] = {
        {"S1,13/02/2010\nS2,02/03/2010", "DMY", "", "/"},
        {"S1,02/13/2010", "MDY", "", "/"},
        {"S1,2010-02-13", "YMD", "", "-"},
        {"S1,9:30 PM\nS2,2010-02-13", "YMD", "h:m ampm", "-"},
        {"x,14:05:09\ny,13.02.2010", "DMY", "h:m:s", "."},
        {"x,09:05:01.250", "", "h:m:s.z", ""},
        {"x,13.02.2010 9:30:15 am", "DMY", "h:m:s ampm", "."},
    };
    for (const Case& c : cases) {
        const FormatGuess g = DetectFormats(lines(c.text));
        // An empty expected order or time means the case does not look at that guess. The
        // delimiter is compared every time, and empty there means that no date was found.
        if (*c.order) {
            EXPECT_EQ(g.dateOrder, c.order) << c.text;
        }
        if (*c.time) {
            EXPECT_EQ(g.timeFormat, c.time) << c.text;
        }
        EXPECT_EQ(g.dateDelimiter, c.delimiter) << c.text;
    }
    // Nothing to go by: the first candidates.
    const FormatGuess none = DetectFormats(lines("a,b"));
    EXPECT_EQ(none.dateOrder, "MDY");
    EXPECT_EQ(none.timeFormat, "h:m:s.z ampm");
    // Both times have two digits in every part, but only the one with milliseconds leads to a
    // proposal with leading zeros.
    EXPECT_TRUE(DetectFormats(lines("x,11:22:33.456")).timeLeadingZeros);
    EXPECT_FALSE(DetectFormats(lines("x,11:22:33")).timeLeadingZeros);
}

TEST(ImportFormats, BuildsTheFormatTextsOfTheChoices) {
    EXPECT_EQ(BuildDateFormat("MDY", "/", false, false), "m/d/y");
    EXPECT_EQ(BuildDateFormat("DMY", ".", true, true), "dd.mm.yyyy");
    // An empty delimiter falls back to "/", as an empty time separator below falls back to ":".
    EXPECT_EQ(BuildDateFormat("YMD", "", true, true), "yyyy/mm/dd");
    // Hours and minutes are written with two letters even without leading zeros; only the seconds
    // change with the flag.
    EXPECT_EQ(BuildTimeFormat("h:m:s ampm", "", false), "hh:mm:s ampm");
    EXPECT_EQ(BuildTimeFormat("h:m:s.z", ".", true), "hh.mm.ss.zzz");
    // The order is that in which the letters first appear; how many there are, their case and the
    // separator do not matter.
    EXPECT_EQ(DateOrderOfFormat("M/d/yyyy"), "MDY");
    EXPECT_EQ(DateOrderOfFormat("dd.MM.yy"), "DMY");
    EXPECT_EQ(DateOrderOfFormat("yyyy-MM-dd"), "YMD");
    // The other way round: the order and the time separator are taken out of finished format
    // texts, while the decimal sign is handed over separately.
    const ImportFormats f = ImportFormats::fromFormatTexts("dd.mm.yyyy", "hh.mm.ss", u',');
    EXPECT_EQ(f.dateOrder, "DMY");
    EXPECT_EQ(f.timeSeparator, u'.');
    EXPECT_EQ(f.decimal, u',');
}

TEST(ImportFormats, ReadsDatesInEveryOrder) {
    // Fixes today in 2026, so two-digit years do not depend on the day the test runs: 98 is read
    // as 1998 and 30 as 2030.
    Clock::set(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    struct Case {
        const char* order;
        const char* text;
        QDate date;
    } cases[] = {
        {"DMY", "13/02/2010", QDate(2010, 2, 13)},
        {"DYM", "13-2010-02", QDate(2010, 2, 13)},
        {"MDY", "2/13/2010", QDate(2010, 2, 13)},
        {"MYD", "02.2010.13", QDate(2010, 2, 13)},
        {"YDM", "2010/13/02", QDate(2010, 2, 13)},
        {"YMD", "2010-02-13", QDate(2010, 2, 13)},
        {"DMY", "5.3.98", QDate(1998, 3, 5)},
        {"DMY", "5.3.30", QDate(2030, 3, 5)},
        {"DMY", "2010-02-13", QDate(2010, 2, 13)}, // a leading four-digit year is always year first
        {"MDY", "13/02/2010", QDate()},
        {"DMY", "31/02/2010", QDate()},
        {"DMY", "1/2", QDate()},
        {"DMY", "1/2-2010", QDate()},
        {"DMY", "1/2/2010x", QDate()},
    };
    // An empty QDate marks a text that must be refused: a month 13, a 31 February, a missing part,
    // two different separators, or something left over after the year.
    for (const Case& c : cases) {
        ImportFormats f;
        f.dateOrder = c.order;
        EXPECT_EQ(ParseImportDate(c.text, f), c.date) << c.order << " " << c.text;
    }
    // The clock is shared, so later tests need the real one back.
    Clock::reset();
}

TEST(ImportFormats, ConvertsValuesToTheirFieldsTypes) {
    ImportFormats f;
    f.dateOrder = "DMY";
    // With a decimal comma, "87.5" must be a problem; dropping the point would quietly make it
    // 875.
    f.decimal = u',';
    struct Case {
        FieldType type;
        const char* text;
        QVariant value; // invalid: a problem
    } cases[] = {
        {FieldType::Float, "87,5", 87.5},
        {FieldType::Currency, "-1,25", -1.25},
        {FieldType::Float, "87.5", QVariant()},
        {FieldType::Integer, " 42 ", qlonglong(42)},
        {FieldType::Integer, "4.2", QVariant()},
        {FieldType::Word, "70000", QVariant()},
        {FieldType::Boolean, "Yes", true},
        {FieldType::Boolean, "FALSE", false},
        {FieldType::Boolean, "maybe", QVariant()},
        {FieldType::Time, "9:30 PM", QTime(21, 30)},
        {FieldType::Time, "12:00 am", QTime(0, 0)},
        {FieldType::Time, "14:05:09", QTime(14, 5, 9)},
        {FieldType::Time, "25:00", QVariant()},
        {FieldType::Date, "13/02/2010", QDate(2010, 2, 13)},
        {FieldType::Date, "13/02/2010 0:00", QDate(2010, 2, 13)},
        {FieldType::Date, "13/02/2010 9:00", QVariant()},
        {FieldType::DateTime, "13/02/2010 9:05 PM", QDateTime(QDate(2010, 2, 13), QTime(21, 5))},
    };
    // Success is told by why staying empty, so each case starts with a new one. A date field takes
    // a time of 0:00 after the date but refuses 9:00, which it could not keep.
    for (const Case& c : cases) {
        FieldDef field;
        field.name = "X";
        field.type = c.type;
        QString why;
        const QVariant v = ConvertImportValue(field, c.text, f, &why);
        if (c.value.isValid()) {
            EXPECT_TRUE(why.isEmpty()) << c.text << ": " << why.toStdString();
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_FALSE(why.isEmpty()) << c.text;
        }
    }
    FieldDef name;
    name.name = "Name";
    name.size = 3;
    QString why;
    ConvertImportValue(name, "abcd", f, &why);
    EXPECT_EQ(why, "the value is longer than 3 characters");
    // Emptied so that the last check sees only what the next call reports.
    why.clear();
    // A value of blanks alone becomes NULL and is no problem.
    EXPECT_TRUE(ConvertImportValue(name, "  ", f, &why).isNull());
    EXPECT_TRUE(why.isEmpty());
}
