/*
 * Checks the weekly grid from time rows to output: classes are mapped to row spans, rows and day
 * columns are loaded into a ScheduleGrid, and the grid is written as CSV or copied to a table. Row
 * 0 holds the day names and columns 0 and 1 the start and end times, so classes begin at row 1 and
 * column 2. Midnight as an end means the close of the day.
 */
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/csvexport.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"
#include "tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

QTime t(const char* text) {
    return QTime::fromString(QString::fromLatin1(text), "hh:mm");
}

TimeRow row(const char* start, const char* end, bool isBreak = false, const char* description = "") {
    return TimeRow{t(start), t(end), QString::fromUtf8(description), isBreak};
}

// 08:00-09:00, 09:00-10:00, a break 10:00-10:30, then 11:00-12:00 after a gap.
QList<TimeRow> schoolDay() {
    return {row("08:00", "09:00"), row("09:00", "10:00"), row("10:00", "10:30", true, "Recess"),
            row("11:00", "12:00")};
}

} // namespace

TEST(ClassRowSpan, Cases) {
    // Rows count from 1, as in the grid, which leaves 0 in last to mean no row. An end in the gap
    // stays with the row before it: 09:30-10:45 covers rows 2 and 3, since row 4 starts only at
    // 11:00.
    const QList<TimeRow> rows = schoolDay();
    struct Case {
        const char* name;
        const char *start, *end;
        int first, last;
    } cases[] = {
        {"exactly one row", "08:00", "09:00", 1, 1},
        {"start inside a row occupies it", "08:20", "09:00", 1, 1},
        {"end inside a row occupies it", "08:00", "09:40", 1, 2},
        {"across the break", "09:00", "10:30", 2, 3},
        {"ending inside the gap stops before the row after it", "09:30", "10:45", 2, 3},
        {"inside the gap", "10:40", "10:50", 3, 3},
        {"starting before every row", "07:00", "08:30", 1, 1},
        {"ending before every row", "07:00", "07:30", 0, 0},
        {"ending past the last row is left out", "11:00", "12:30", 4, 0},
        {"ending when the last row ends", "11:30", "12:00", 4, 4},
    };
    for (const Case& c : cases) {
        const RowSpan s = ClassRowSpan(rows, t(c.start), t(c.end));
        EXPECT_EQ(s.last, c.last) << c.name;
        // With an empty span, first carries no meaning and is not compared.
        if (c.last != 0) {
            EXPECT_EQ(s.first, c.first) << c.name;
        }
        EXPECT_EQ(s.isEmpty(), c.last == 0) << c.name;
    }
    EXPECT_TRUE(ClassRowSpan({}, t("08:00"), t("09:00")).isEmpty());
}

TEST(ClassRowSpan, MidnightEndsTheDay) {
    // The last row runs to midnight: a class in it, or one ending at midnight, fits.
    const QList<TimeRow> rows = {row("21:00", "22:00"), row("22:00", "00:00")};
    RowSpan s = ClassRowSpan(rows, t("22:00"), t("23:00"));
    EXPECT_EQ(s.first, 2);
    EXPECT_EQ(s.last, 2);
    // As a plain time 00:00 is before 21:00; as an end it reaches the second row's midnight.
    s = ClassRowSpan(rows, t("21:00"), QTime(0, 0));
    EXPECT_EQ(s.first, 1);
    EXPECT_EQ(s.last, 2);
    // Without a row reaching midnight, a class ending then is past the last row.
    EXPECT_TRUE(ClassRowSpan({row("21:00", "22:00")}, t("21:00"), QTime(0, 0)).isEmpty());
}

TEST(TimetableRowTimes, StartsThenTheLastEndWithMidnightAsTheEndOfTheDay) {
    EXPECT_TRUE(TimetableRowTimes({}).isEmpty());
    EXPECT_EQ(TimetableRowTimes({row("08:00", "09:00"), row("09:00", "10:00")}),
              QList<QTime>({t("08:00"), t("09:00"), t("10:00")}));
    // QTime has no 24:00, so the last millisecond stands for it and the list stays in ascending
    // order.
    EXPECT_EQ(TimetableRowTimes({row("22:00", "00:00")}), QList<QTime>({t("22:00"), QTime(23, 59, 59, 999)}));
}

TEST(DayCodes, FromTheSettingAndOfDates) {
    // Blanks around a code are trimmed and the empty entry between two commas is dropped.
    EXPECT_EQ(DayCodes("Mo,Tu, We,,Th"), QStringList({"Mo", "Tu", "We", "Th"}));
    EXPECT_TRUE(DayCodes("").isEmpty());
    EXPECT_EQ(DayCodeOf(QDate(2024, 3, 3)), "Su");
    EXPECT_EQ(DayCodeOf(QDate(2024, 3, 4)), "Mo");
    EXPECT_EQ(DayCodeOf(QDate(2024, 3, 9)), "Sa");
    // Minutes are nn in the stored format but mm in Qt, and AMPM becomes AP.
    EXPECT_EQ(QtTimeFormat("hh:nn"), "hh:mm");
    EXPECT_EQ(QtTimeFormat("hh:nn AMPM"), "hh:mm AP");
}

TEST(ScheduleGrid, TimeRowsDayColumnsAndBreaks) {
    ScheduleGrid g;
    LoadTimeRows(g, schoolDay(), "hh:nn");
    SetDayColumns(g, {"Mo", "Tu", "We"});
    // One header row and four time rows; two time columns and three days.
    ASSERT_EQ(g.rowCount(), 5);
    ASSERT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.rowTexts(0), QStringList({"", "", "Mo", "Tu", "We"}));
    EXPECT_EQ(g.rowTexts(1), QStringList({"08:00", "09:00", "", "", ""}));
    EXPECT_EQ(g.rowTexts(3), QStringList({"10:00", "10:30", "Recess", "", ""}));
    // The break's text stands only in the first day column, but its colour covers the row up to
    // the last day.
    EXPECT_EQ(g.effectiveColor(3, 4), ColorSilver);
    EXPECT_EQ(g.effectiveColor(2, 4), ColorWhite);

    // Loading again replaces the rows, leaving none of the longer day behind, and keeps the day
    // columns.
    LoadTimeRows(g, {row("13:00", "14:00")}, "hh:nn AMPM");
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.rowTexts(1), QStringList({"01:00 PM", "02:00 PM", "", "", ""}));
}

TEST(ScheduleGrid, ClearEmptiesDayCellsAndRestoresBreakRows) {
    ScheduleGrid g;
    LoadTimeRows(g, schoolDay(), "hh:nn");
    SetDayColumns(g, {"Mo", "Tu"});
    // The break row is overwritten too, so clearing has to bring back its text and colour and not
    // merely blank the cells.
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 2; c < 4; ++c) {
            g.setCell(r, c, "class");
            g.setCellColor(r, c, 255);
        }
    ClearScheduleGrid(g);
    EXPECT_EQ(g.rowTexts(2), QStringList({"09:00", "10:00", "", ""}));
    EXPECT_EQ(g.cellColor(2, 2), ColorWhite);
    EXPECT_EQ(g.rowTexts(3), QStringList({"10:00", "10:30", "Recess", ""}));
    EXPECT_EQ(g.effectiveColor(3, 2), ColorSilver);
    EXPECT_EQ(g.rowTexts(0), QStringList({"", "", "Mo", "Tu"}));
}

TEST(ScheduleGrid, CsvQuotesEveryCellAndEndsEveryLineWithCrLf) {
    ScheduleGrid g;
    g.setRowCount(2);
    g.setColumnCount(3);
    g.setCell(0, 2, "Mo");
    g.setCell(1, 0, "08:00");
    // Inner quotes are doubled, and the line break stays inside the quoted cell without ending the
    // record.
    g.setCell(1, 2, "Say \"hi\"\r\nRm: B12");
    EXPECT_EQ(CsvLine({}), "");
    EXPECT_EQ(CsvLine({"", "a,b", "\""}), "\"\",\"a,b\",\"\"\"\"");
    EXPECT_EQ(ScheduleGridCsv(g), "\"\",\"\",\"Mo\"\r\n\"08:00\",\"\",\"Say \"\"hi\"\"\r\nRm: B12\"\r\n");

    qvtest::TempFolder dir;
    QString error;
    ASSERT_TRUE(WriteScheduleGridCsv(g, dir.file("out.csv"), &error)) << error.toStdString();
    // Opened without text mode, so the CR LF pairs are compared as written.
    QFile f(dir.file("out.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), ScheduleGridCsv(g));
    EXPECT_FALSE(WriteScheduleGridCsv(g, dir.file("missing/out.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScheduleGrid, CopyToTheScheduleTable) {
    TDM dm;
    dm.CreateScheduleTable();
    ScheduleGrid g;
    LoadTimeRows(g, {row("08:00", "09:00"), row("09:00", "09:30", true, "Break")}, "hh:nn");
    // Xx matches no day field of the table, so the text put in that column is left out of the
    // copy.
    SetDayColumns(g, {"Mo", "Xx"});
    g.setCell(1, 2, "Algebra I");
    g.setCellColor(1, 2, 255);
    g.setCell(1, 3, "nowhere");
    // Replaces the text set above, while the cell keeps its colour, 255.
    g.setCell(1, 2, QString(60, u'x'));
    CopyGridToSchedule(g, "S1", dm.tblScheduleTmp);

    TTable& s = dm.tblScheduleTmp;
    // The header row is copied as a record as well, ahead of the two time rows.
    ASSERT_EQ(s.recordCount(), 3);
    ASSERT_TRUE(s.first());
    EXPECT_EQ(s.text("Key"), "S1");
    // A field holds the colour, a tab and the text; 16777215 is white and 12632256 below is
    // silver.
    EXPECT_EQ(s.text("Mo"), "16777215\tMo");
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.text("StartTime"), "16777215\t08:00");
    // Cut to the field's 40 characters, as the table holds no more.
    EXPECT_EQ(s.text("Mo"), "255\t" + QString(36, u'x'));
    // The colour and the tab count towards the 40 characters: "255" and the tab take 4, leaving 36
    // for the text.
    EXPECT_EQ(CellColor(s.text("Mo")), 255);
    EXPECT_EQ(CellValue(s.text("Mo")), QString(36, u'x'));
    EXPECT_EQ(s.text("Tu"), "");
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.text("EndTime"), "12632256\t09:30");
    EXPECT_EQ(s.text("Mo"), "12632256\tBreak");
}
