/*
 * Drives the planner widget with simulated mouse and key events and checks what it reports and
 * shows. The fixture fills a small week, shows the window and collects the move and resize signals
 * in two lists. Tests drag blocks by distances measured in cells, then compare the reported change
 * with the widget's own model and the drawn rectangles. Positions are asked from the widget after
 * it is shown, because cell sizes depend on the window.
 */
#include "ui/scheduling/plannerwidget.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

QTime t(const char* text) {
    return QTime::fromString(QString::fromLatin1(text), "hh:mm");
}

PlannerItem block(const char* key, int day, const char* begin, const char* end) {
    PlannerItem it;
    it.key = QString::fromLatin1(key);
    it.text = it.key + "\nRm: B12";
    it.day = day;
    it.begin = t(begin);
    it.end = t(end);
    return it;
}

// Five days, half-hour rows from 08:00 to 12:00, a few blocks.
class PlannerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlannerModel m;
        m.setDays({{"Mo", false}, {"Tu", false}, {"We", true}, {"Th", false}, {"Fr", false}});
        QList<QTime> times;
        // Nine times bound eight rows: 12:00 is just the end of row 7, which starts at 11:30.
        for (int i = 0; i <= 8; ++i)
            times << t("08:00").addSecs(i * 1800);
        m.setRowTimes(times);
        // ALG fills rows 2 and 3 exactly, from 09:00 to 10:00.
        alg = m.addItem(block("ALG", 0, "09:00", "10:00"));
        PlannerItem fixed = block("BIO", 1, "08:00", "09:00");
        fixed.fixedPosition = true;
        bio = m.addItem(fixed);
        // ODD starts and ends in the middle of a row, to show whether a move snaps to the row
        // lines.
        odd = m.addItem(block("ODD", 3, "09:15", "09:45"));
        w.resize(700, 500);
        w.setModel(m);
        w.show();
        // The tests take pixel positions from the widget, so its geometry has to be settled before
        // they start.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Each signal is appended to its list, so a size of 1 in a test also proves that a change
        // was not reported twice.
        w.connect(&w, &TPlannerWidget::itemMoved, [this](const PlannerChange& c) { moves.push_back(c); });
        w.connect(&w, &TPlannerWidget::itemResized, [this](const PlannerChange& c) { sizes.push_back(c); });
    }

    // Read anew at each call, since the cell size changes with the window and with the minimum
    // sizes a test sets.
    int rowHeight() const { return w.cellRect(0, 0).height(); }
    int colWidth() const { return w.cellRect(0, 0).width(); }
    // Sends a press, two moves and a release. The halfway move, one pixel lower, makes the pointer
    // travel in steps like a real drag, so that the drag is under way before the final position
    // arrives.
    void drag(const QPoint& from, const QPoint& to) {
        QWidget* vp = w.viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, (from + to) / 2 + QPoint(0, 1));
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    }

    TPlannerWidget w;
    int alg = -1, bio = -1, odd = -1;
    std::vector<PlannerChange> moves, sizes;
};

} // namespace

TEST_F(PlannerWidgetTest, DraggingToLaterRowsReportsOldAndNewTimes) {
    const QPoint from = w.itemRect(alg).center();
    // Two half-hour rows down turn 09:00-10:00 into 10:00-11:00; the length stays the same.
    drag(from, from + QPoint(0, 2 * rowHeight()));
    ASSERT_EQ(moves.size(), 1u);
    const PlannerChange& c = moves[0];
    EXPECT_EQ(c.key, "ALG");
    EXPECT_EQ(c.index, alg);
    EXPECT_EQ(c.oldDay, 0);
    EXPECT_EQ(c.newDay, 0);
    EXPECT_EQ(c.oldBegin, t("09:00"));
    EXPECT_EQ(c.oldEnd, t("10:00"));
    EXPECT_EQ(c.newBegin, t("10:00"));
    EXPECT_EQ(c.newEnd, t("11:00"));
    // End rows are inclusive: a block that ends at 10:00 ends in row 3, not in row 4, which starts
    // at that time.
    EXPECT_EQ(c.oldBeginRow, 2);
    EXPECT_EQ(c.oldEndRow, 3);
    EXPECT_EQ(c.newBeginRow, 4);
    EXPECT_EQ(c.newEndRow, 5);
    EXPECT_TRUE(sizes.empty());
    // The block now shows at its new place.
    EXPECT_EQ(w.itemRect(alg).top(), w.cellRect(0, 4).top());
    // The widget writes the new time into its own model; the receiver of the signal did nothing
    // but record it.
    EXPECT_EQ(w.model().item(alg).begin, t("10:00"));
}

TEST_F(PlannerWidgetTest, MovesStopAtTheEdgesOfTheRows) {
    const QPoint from = w.itemRect(alg).center();
    // Twenty rows are far more than there are. The block stops as a whole at the last time, 12:00,
    // and keeps its hour instead of being cut short.
    drag(from, from + QPoint(0, 20 * rowHeight()));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].newBegin, t("11:00"));
    EXPECT_EQ(moves[0].newEnd, t("12:00"));
}

TEST_F(PlannerWidgetTest, EdgesInsideRowsKeepTheirPlaceInTheRow) {
    const QPoint from = w.itemRect(odd).center();
    // A move shifts the times by whole rows and does not snap them: 09:15 and 09:45 lie 15 minutes
    // into their rows, and still do one row later.
    drag(from, from + QPoint(0, rowHeight()));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].newBegin, t("09:45"));
    EXPECT_EQ(moves[0].newEnd, t("10:15"));
}

TEST_F(PlannerWidgetTest, AMoveToAnotherDayReportsTheDay) {
    const QPoint from = w.itemRect(alg).center();
    // Two columns right of Monday (0) is Wednesday (2). The height does not change, so the times
    // must not either.
    drag(from, from + QPoint(2 * colWidth(), 0));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].oldDay, 0);
    EXPECT_EQ(moves[0].newDay, 2);
    EXPECT_EQ(moves[0].newBegin, t("09:00"));
    EXPECT_EQ(moves[0].newEnd, t("10:00"));
}

TEST_F(PlannerWidgetTest, StretchingTheEdgesReportsResizes) {
    const QRect r = w.itemRect(alg);
    // A press one pixel inside the bottom edge takes hold of that edge, where a press at the
    // centre would move the block. Two rows down bring the end from 10:00 to 11:00 and leave the
    // begin alone.
    drag(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() - 1 + 2 * rowHeight()));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].newBegin, t("09:00"));
    EXPECT_EQ(sizes[0].newEnd, t("11:00"));
    EXPECT_EQ(sizes[0].newDay, 0);

    // The first drag made the block taller, so its rectangle is read again. One row up at the top
    // edge then moves the begin from 09:00 to 08:30.
    const QRect r2 = w.itemRect(alg);
    drag(QPoint(r2.center().x(), r2.top() + 1), QPoint(r2.center().x(), r2.top() + 1 - rowHeight()));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1].oldBegin, t("09:00"));
    // The old values are those just before this drag, so the end is 11:00 and not the 10:00 from
    // the setup.
    EXPECT_EQ(sizes[1].oldEnd, t("11:00"));
    EXPECT_EQ(sizes[1].newBegin, t("08:30"));
    EXPECT_EQ(sizes[1].newEnd, t("11:00"));
    EXPECT_TRUE(moves.empty());
}

TEST_F(PlannerWidgetTest, ABlockCannotBeStretchedToNothing) {
    const QRect r = w.itemRect(alg);
    // The bottom edge is pulled three rows above the top edge. The block keeps its begin and one
    // row of height, 09:00-09:30, and does not turn over.
    drag(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.top() - 3 * rowHeight()));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].newBegin, t("09:00"));
    EXPECT_EQ(sizes[0].newEnd, t("09:30"));
}

TEST_F(PlannerWidgetTest, FixedBlocksAndReadOnlyModeRefuseMoves) {
    const QPoint from = w.itemRect(bio).center();
    drag(from, from + QPoint(0, 2 * rowHeight()));
    EXPECT_EQ(w.model().item(bio).begin, t("08:00"));
    // The press still selects a fixed block; just the drag is without effect.
    EXPECT_EQ(w.selectedItem(), bio);

    w.setReadOnly(true);
    // ALG is not fixed, so it is read-only mode that must hold it. The drag goes sideways and down
    // at once, so a change of day or of time would show.
    const QPoint alFrom = w.itemRect(alg).center();
    drag(alFrom, alFrom + QPoint(colWidth(), 2 * rowHeight()));
    EXPECT_EQ(w.model().item(alg).begin, t("09:00"));
    EXPECT_EQ(w.model().item(alg).day, 0);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(sizes.empty());
}

TEST_F(PlannerWidgetTest, RevertPutsTheBlockBack) {
    const QPoint from = w.itemRect(alg).center();
    const QRect before = w.itemRect(alg);
    // The receiver refuses the move at once, as the placement commands do.
    w.connect(&w, &TPlannerWidget::itemMoved,
              [this](const PlannerChange&) { EXPECT_TRUE(w.revertLastChange()); });
    // The receiver above runs while the widget is still handling the drag, so this also checks
    // that a revert from inside the signal is not overwritten afterwards.
    drag(from, from + QPoint(colWidth(), rowHeight()));
    // The fixture's own receiver is connected as well, so the move counts as reported although it
    // was taken back.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(w.model().item(alg).day, 0);
    EXPECT_EQ(w.model().item(alg).begin, t("09:00"));
    EXPECT_EQ(w.itemRect(alg), before);
    // A change can be taken back once; the second call finds none and returns false.
    EXPECT_FALSE(w.revertLastChange());
}

TEST_F(PlannerWidgetTest, RightClickSelectsAndReportsTheBlock) {
    struct Click {
        int index;
        QString key;
        int day, row;
    };
    std::vector<Click> clicks;
    w.connect(&w, &TPlannerWidget::itemRightClicked,
              [&](int index, const QString& key, int day, int row, const QPoint&) {
                  clicks.push_back({index, key, day, row});
              });
    QTest::mouseClick(w.viewport(), Qt::RightButton, {}, w.itemRect(alg).center());
    // Column 4, row 7 is Friday at 11:30, where the setup puts no block. The click is still
    // reported with its day and row, but with index -1.
    QTest::mouseClick(w.viewport(), Qt::RightButton, {}, w.cellRect(4, 7).center());
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].index, alg);
    EXPECT_EQ(clicks[0].key, "ALG");
    EXPECT_EQ(clicks[0].day, 0);
    // The centre of ALG lies on the line between rows 2 and 3, so rounding may put it in either.
    EXPECT_TRUE(clicks[0].row == 2 || clicks[0].row == 3);
    EXPECT_EQ(clicks[1].index, -1);
    EXPECT_EQ(clicks[1].day, 4);
    EXPECT_EQ(clicks[1].row, 7);
    // An empty place keeps the block selected.
    EXPECT_EQ(w.selectedItem(), alg);
    EXPECT_EQ(w.selectedKey(), "ALG");
}

TEST_F(PlannerWidgetTest, KeysAreReportedWithTheSelectedBlock) {
    std::vector<std::pair<int, QString>> keys;
    w.connect(&w, &TPlannerWidget::keyPressed,
              [&](int key, Qt::KeyboardModifiers, int, const QString& itemKey) {
                  keys.push_back({key, itemKey});
              });
    // The click selects the block whose key the signal must then carry along with the pressed key.
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, w.itemRect(alg).center());
    QTest::keyClick(&w, Qt::Key_Delete);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, int(Qt::Key_Delete));
    EXPECT_EQ(keys[0].second, "ALG");
}

TEST_F(PlannerWidgetTest, NarrowColumnsScrollSideways) {
    EXPECT_EQ(w.horizontalScrollBar()->maximum(), 0);
    // Five columns of 300 need 1500 pixels in a window 700 wide. As they cannot fit, they get the
    // minimum width and no more.
    w.setMinColWidth(300);
    ASSERT_GT(w.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(colWidth(), 300);
    w.horizontalScrollBar()->setValue(w.horizontalScrollBar()->maximum());
    // The last day is now in view, and the hit tests follow the scrolling.
    const QRect last = w.cellRect(4, 0);
    EXPECT_LE(last.right(), w.viewport()->width());
    EXPECT_EQ(w.dayAt(last.center()), 4);
    // What scrolled under the time captions cannot be hit.
    EXPECT_EQ(w.dayAt(QPoint(5, last.center().y())), -1);
}

TEST_F(PlannerWidgetTest, ReplacingTheModelForgetsSelectionAndChange) {
    const QPoint from = w.itemRect(alg).center();
    drag(from, from + QPoint(0, rowHeight()));
    ASSERT_TRUE(w.lastChange().has_value());
    // A plain copy of the current model is enough: even with equal blocks, setting a model drops
    // the selection and the last change, as both refer to items of the model it replaces.
    PlannerModel m = w.model();
    w.setModel(m);
    EXPECT_EQ(w.selectedItem(), -1);
    EXPECT_FALSE(w.revertLastChange());
}

TEST_F(PlannerWidgetTest, ClassesThatDoNotFitAreListedByAMoreBlock) {
    // Four classes at once on a narrow Friday: the first is drawn, the rest are behind "+3 more".
    PlannerModel m = w.model();
    int first = -1;
    for (const char* key : {"F1", "F2", "F3", "F4"}) {
        const int i = m.addItem(block(key, 4, "10:00", "11:00"));
        if (first < 0) first = i;
    }
    w.setModel(m);
    // At this width Friday has no room for four blocks side by side; the pending events then let
    // the layout follow the new size.
    w.resize(500, 400);
    QApplication::processEvents();
    ASSERT_FALSE(w.itemRect(first).isEmpty());
    // Where the "+3 more" block lies depends on the layout, so the viewport is searched in steps
    // of two pixels, starting at the right edge because Friday is the last column. A negative
    // result means nothing is there, and the first hit ends both loops.
    int over = -1;
    for (int y = 0; y < w.viewport()->height() && over < 0; y += 2)
        for (int x = w.viewport()->width() - 1; x > 0 && over < 0; x -= 2)
            over = w.overflowAt(QPoint(x, y));
    ASSERT_GE(over, 0) << "some block has nowhere to show";
    const QList<int> listed = w.overflowItems(over);
    ASSERT_EQ(listed.size(), 3);
    // A block behind the list has an empty rectangle, so it is not drawn as well.
    for (int i : listed)
        EXPECT_TRUE(w.itemRect(i).isEmpty());

    // A click opens the list; choosing a class there is a right-click on it.
    QString chosen;
    w.connect(&w, &TPlannerWidget::itemRightClicked,
              [&](int, const QString& key, int, int, const QPoint&) { chosen = key; });
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, w.overflowRect(over).center());
    // The list does not block: the click has returned and the menu is still there to be examined
    // and triggered.
    QMenu* list = w.overflowList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->actions().size(), 3);
    // The list holds F2, F3 and F4 in that order, so the second action is F3, shown with its times
    // in front of the key.
    EXPECT_EQ(list->actions()[1]->text(), "10:00-11:00 F3");
    list->actions()[1]->trigger();
    EXPECT_EQ(chosen, "F3");
    EXPECT_EQ(w.selectedKey(), "F3");
    // The click that opened the list must not count as a drag.
    EXPECT_TRUE(moves.empty());
}
