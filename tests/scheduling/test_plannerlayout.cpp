/*
 * Checks how timetable blocks become rectangles: a PlannerModel holds days, row times and items,
 * and a PlannerLayout built from it says where an item is drawn, in which lane, and what lies
 * under a point. Tests that use fourRows() and Area can be worked out by hand, as half an hour is
 * 100 px and a day 200 px. Items are addressed by the order in which they were added, and the
 * model is filled before the layout is built.
 */
#include "core/scheduling/plannerlayout.h"
#include "core/scheduling/plannermodel.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Text that is not hh:mm gives an invalid QTime. There is no 24:00, so an end at the close of the
// day is written 00:00.
QTime t(const char* text) {
    return QTime::fromString(QString::fromLatin1(text), "hh:mm");
}

PlannerItem block(int day, const char* begin, const char* end, bool background = false) {
    PlannerItem it;
    it.day = day;
    it.begin = t(begin);
    it.end = t(end);
    it.background = background;
    return it;
}

// Two days of 200 px, four rows of 100 px below a 20 px header, right of a 60 px sidebar.
PlannerModel fourRows() {
    // Five times bound four rows; a day is addressed by its index in this list.
    PlannerModel m;
    m.setDays({{"Mo", false}, {"Tu", true}});
    m.setRowTimes({t("08:00"), t("08:30"), t("09:00"), t("09:30"), t("10:00")});
    return m;
}
const QRectF Area(0, 0, 460, 420);

} // namespace

TEST(PlannerModel, RowTimesAreSortedAndAFinalMidnightClosesTheDay) {
    PlannerModel m;
    // Sorted plainly, 00:00 would come first; given last, it means the end of the day. The rows
    // are 21-22, 22-23 and 23-24.
    m.setRowTimes({t("22:00"), t("21:00"), t("23:00"), QTime(0, 0)});
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.rowTimes().first(), t("21:00"));
    // QTime cannot hold 24:00, so the list shows the last millisecond while boundaryMsecs() gives
    // the full day.
    EXPECT_EQ(m.rowTimes().last(), QTime(23, 59, 59, 999));
    EXPECT_EQ(m.boundaryMsecs(3), PlannerModel::DayMsecs);
    // The flag true reads 00:00 as the end of the day, which is position 3.0, the lower edge of
    // the last row.
    EXPECT_DOUBLE_EQ(m.rowPosition(PlannerModel::toMsecs(QTime(0, 0), true)), 3.0);
    EXPECT_EQ(m.msecsAt(1.5), PlannerModel::toMsecs(t("22:30"), false));
}

TEST(PlannerModel, RowsOfBlocksStartingAndEndingInsideRows) {
    PlannerModel m = fourRows();
    struct Case {
        const char *begin, *end;
        int first, last;
    } cases[] = {
        {"08:00", "08:30", 0, 0}, {"08:15", "09:05", 0, 2}, {"09:00", "10:00", 2, 3},
        {"07:00", "08:10", 0, 0}, {"09:45", "11:00", 3, 3},
    };
    // An end on a boundary belongs to the row before it: 09:00-10:00 ends in row 3, while 09:05
    // has already entered row 2. Times outside the rows are held to the nearest one, so 07:00
    // begins in row 0 and 11:00 ends in row 3.
    for (const Case& c : cases) {
        EXPECT_EQ(m.beginRow(t(c.begin)), c.first) << c.begin;
        EXPECT_EQ(m.endRow(t(c.begin), t(c.end)), c.last) << c.begin << "-" << c.end;
    }
}

TEST(PlannerLayout, RowsAndColumnsShareTheBody) {
    PlannerModel m = fourRows();
    m.addItem(block(1, "08:30", "09:30"));
    m.addItem(block(0, "08:45", "09:00"));
    PlannerLayout l(m, Area, 60, 20);
    EXPECT_EQ(l.body(), QRectF(60, 20, 400, 400));
    // Tuesday starts at 60 + 200 = 260; 08:30 is one row down, at 20 + 100 = 120, and the hour
    // covers two rows.
    EXPECT_EQ(l.itemRect(0), QRectF(260, 120, 200, 200));
    // 08:45 is half way through row 1, at 20 + 150 = 170: blocks are not snapped to whole rows.
    EXPECT_EQ(l.itemRect(1), QRectF(60, 170, 200, 50));
    // A column owns its left edge but not its right one, so no x belongs to two days; 59 is still
    // in the sidebar.
    EXPECT_EQ(l.dayAt(259), 0);
    EXPECT_EQ(l.dayAt(260), 1);
    EXPECT_EQ(l.dayAt(59), -1);
    EXPECT_EQ(l.rowAt(419), 3);
    EXPECT_EQ(l.rowAt(420), -1);
}

TEST(PlannerLayout, OverlappingBlocksShareTheColumnInLanes) {
    struct Case {
        const char* name;
        std::vector<PlannerItem> items;
        std::vector<int> lanes, laneCounts;
    } cases[] = {
        {"touching blocks do not overlap",
         {block(0, "08:00", "08:30"), block(0, "08:30", "09:00")},
         {0, 0},
         {1, 1}},
        {"two overlapping, then a free one",
         {block(0, "08:00", "09:00"), block(0, "08:30", "09:30"), block(0, "09:30", "10:00")},
         {0, 1, 0},
         {2, 2, 1}},
        {"a lane is reused once free; the chain shares one lane count",
         {block(0, "08:00", "08:30"), block(0, "08:00", "09:30"), block(0, "08:30", "09:00")},
         {0, 1, 0},
         {2, 2, 2}},
        {"other days and breaks take no lane",
         {block(0, "08:00", "09:00"), block(1, "08:00", "09:00"), block(0, "08:00", "10:00", true)},
         {0, 0, 0},
         {1, 1, 1}},
        {"three at once",
         {block(0, "08:00", "10:00"), block(0, "08:00", "10:00"), block(0, "09:00", "09:30")},
         {0, 1, 2},
         {3, 3, 3}},
    };
    // Blocks form a chain while they overlap, even if only through another block. In the reuse
    // case the first block frees lane 0 at 08:30 and the third takes it, yet all three keep a
    // count of 2 because the second spans both. In the case before it, the third block begins at
    // 09:30, just as the chain ends, and gets the full width.
    for (const Case& c : cases) {
        PlannerModel m = fourRows();
        for (const PlannerItem& it : c.items)
            m.addItem(it);
        PlannerLayout l(m, Area, 60, 20);
        for (int i = 0; i < m.itemCount(); ++i) {
            EXPECT_EQ(l.lane(i), c.lanes[size_t(i)]) << c.name << " item " << i;
            EXPECT_EQ(l.laneCount(i), c.laneCounts[size_t(i)]) << c.name << " item " << i;
            // Lanes never overlap: the widths add up to the column.
            if (!m.item(i).background) {
                EXPECT_NEAR(l.itemRect(i).width(), 200.0 / c.laneCounts[size_t(i)], 1) << c.name;
            }
        }
    }
}

TEST(PlannerLayout, BreaksLieBehindClassesAcrossTheColumn) {
    PlannerModel m = fourRows();
    m.addItem(block(0, "08:00", "09:00"));
    m.addItem(block(0, "08:30", "09:00", true));
    PlannerLayout l(m, Area, 60, 20);
    EXPECT_EQ(l.itemRect(1), QRectF(60, 120, 200, 100));
    // The break is painted first and so lies lowest. Hit testing has to prefer the block on top,
    // since y 150 is inside both.
    EXPECT_EQ(l.paintOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(l.itemAt(QPointF(100, 150)), 0); // the class, not the break under it
    m.item(0).day = 1;
    PlannerLayout moved(m, Area, 60, 20);
    EXPECT_EQ(moved.itemAt(QPointF(100, 150)), 1);
}

TEST(PlannerLayout, MidnightEndRunsToTheLastRow) {
    PlannerModel m;
    m.setDays({{"Mo", false}});
    m.setRowTimes({t("22:00"), t("23:00"), QTime(23, 59, 59, 999)});
    m.addItem(block(0, "23:00", "00:00"));
    m.addItem(block(0, "22:00", "23:00"));
    // t() reads no seconds, so the end is a placeholder until the next line sets it.
    PlannerItem lastMsec = block(0, "23:30", "23:30");
    lastMsec.end = QTime(23, 59, 59, 999);
    m.addItem(lastMsec);
    PlannerLayout l(m, QRectF(0, 0, 100, 220), 0, 20);
    // Ends at 00:00 and at 23:59:59.999 both have to land on exactly 220, not at the top or a
    // fraction of a pixel short.
    EXPECT_EQ(l.itemRect(0).bottom(), 220);
    EXPECT_EQ(l.itemRect(0).top(), 120);
    EXPECT_EQ(l.itemRect(1).bottom(), 120);
    EXPECT_EQ(l.itemRect(2).bottom(), 220);
}

TEST(PlannerLayout, BlocksOutsideTheViewAreNotShownOrAreClipped) {
    PlannerModel m = fourRows();
    m.addItem(block(2, "08:00", "09:00")); // no such day
    m.addItem(block(0, "10:00", "11:00")); // after the last row
    m.addItem(block(0, "06:00", "07:00")); // before the first row
    m.addItem(block(0, "07:00", "08:30")); // starts before the rows
    m.addItem(block(1, "09:45", "12:00")); // ends after the rows
    m.addItem(block(1, "09:00", "08:00")); // ends before it begins
    PlannerItem noTime = block(0, "08:00", "09:00");
    noTime.begin = QTime();
    m.addItem(noTime);
    PlannerLayout l(m, Area, 60, 20);
    EXPECT_FALSE(l.isShown(0));
    EXPECT_FALSE(l.isShown(1));
    EXPECT_FALSE(l.isShown(2));
    EXPECT_EQ(l.itemRect(3), QRectF(60, 20, 200, 100));
    // 09:45 is 3.5 rows down, at 20 + 350 = 370, and the block is cut at the body's end, 420.
    EXPECT_EQ(l.itemRect(4), QRectF(260, 370, 200, 50));
    // A block that ends before it begins stays visible at its 09:00 start with the least height,
    // not a negative one.
    EXPECT_EQ(l.itemRect(5).top(), 220);
    EXPECT_EQ(l.itemRect(5).height(), PlannerLayout::MinItemHeight);
    EXPECT_FALSE(l.isShown(6));
}

TEST(PlannerLayout, EmptyModelsLayOutWithoutBlocks) {
    PlannerModel m;
    m.addItem(block(0, "08:00", "09:00"));
    PlannerLayout noDays(m, Area, 60, 20);
    EXPECT_FALSE(noDays.isShown(0));
    EXPECT_EQ(noDays.dayAt(100), -1);
    m.setDays({{"Mo", false}});
    m.setRowTimes({t("08:00")}); // one time is no row
    PlannerLayout noRows(m, Area, 60, 20);
    EXPECT_FALSE(noRows.isShown(0));
    EXPECT_EQ(noRows.rowAt(100), -1);
    // Sidebar and header exceed the area: 10 - 60 and 10 - 20 must not become negative sizes.
    PlannerLayout tiny(fourRows(), QRectF(0, 0, 10, 10), 60, 20);
    EXPECT_GE(tiny.body().width(), 0);
    EXPECT_GE(tiny.body().height(), 0);
}

TEST(PlannerLayout, BlocksThatDoNotFitSideBySideAreGatheredIntoOneOverflow) {
    // Ten classes at the same time on Monday, one on Tuesday; lanes of at least 50 px in a
    // 200 px column leave room for three blocks and the overflow.
    PlannerModel m = fourRows();
    for (int i = 0; i < 10; ++i)
        m.addItem(block(0, i < 5 ? "08:00" : "08:30", "09:30"));
    m.addItem(block(1, "08:00", "09:00"));
    m.addItem(block(0, "08:00", "10:00", true)); // a break stays behind, whatever the crowd

    const PlannerLayout l(m, Area, 60, 20, 50);
    ASSERT_EQ(l.overflows().size(), 1u);
    const PlannerLayout::Overflow& over = l.overflows()[0];
    EXPECT_EQ(over.day, 0);
    EXPECT_EQ(over.items.size(), 7u);
    EXPECT_DOUBLE_EQ(over.rect.left(), 60 + 150);
    EXPECT_DOUBLE_EQ(over.rect.width(), 50);
    // Five classes start at 08:00 and only three are drawn on Monday, so at least two of these are
    // hidden whichever are chosen. The same holds for the five at 08:30, which makes the order
    // checks below independent of that choice.
    EXPECT_DOUBLE_EQ(over.rect.top(), 20);     // the earliest hidden block's top
    EXPECT_DOUBLE_EQ(over.rect.bottom(), 320); // the latest hidden block's bottom
    EXPECT_EQ(l.overflowAt(over.rect.center()), 0);

    // Every class block is either drawn in a lane of its own or listed by the overflow, never
    // both and never neither.
    int drawn = 0;
    for (int i = 0; i < 11; ++i) {
        const bool listed = l.overflowOf(i) == 0;
        EXPECT_NE(l.isShown(i), listed) << i;
        if (l.isShown(i)) {
            ++drawn;
            EXPECT_GE(l.itemRect(i).width(), 50) << i;
        }
    }
    EXPECT_EQ(drawn, 4); // three on Monday, Tuesday's
    EXPECT_TRUE(l.isShown(11));
    EXPECT_EQ(l.overflowOf(11), -1);
    // Listed by start time: the 08:00 ones first.
    EXPECT_EQ(m.item(over.items.front()).begin, t("08:00"));
    EXPECT_EQ(m.item(over.items.back()).begin, t("08:30"));

    // Without a minimum width, or with room enough, every block has a lane.
    for (qreal minWidth : {0.0, 20.0}) {
        // Ten lanes of 20 px fill the 200 px column exactly, so that minimum still needs no
        // overflow.
        const PlannerLayout wide(m, Area, 60, 20, minWidth);
        EXPECT_TRUE(wide.overflows().empty()) << minWidth;
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(wide.isShown(i)) << i;
    }
}
