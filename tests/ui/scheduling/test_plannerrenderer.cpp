/*
 * Checks how a planner week is painted and how its texts are fitted to a block. The image test
 * renders a demo week to a picture, then asks the renderer for the layout at the same size and
 * uses its rectangles to choose the pixels to read. The text test calls the line fitter directly
 * and measures its lines with the same font. The last test shows the same week in a real window
 * and enlarges the cells until both scroll bars have a range.
 */
#include "core/scheduling/plannerrenderer.h"
#include "ui/scheduling/plannerwidget.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

QTime t(const char* text) {
    return QTime::fromString(QString::fromLatin1(text), "hh:mm");
}

const QColor Silver(192, 192, 192);

// A school week as the timetable shows it: breaks in every column, overlapping classes, long
// texts, full classes in bold and tentative ones with the mark.
PlannerModel demoWeek() {
    PlannerModel m;
    const QStringList codes = {"Mo", "Tu", "We", "Th", "Fr"};
    // Wednesday is marked as today whatever the day of the run, so the pictures do not depend on
    // the clock.
    QList<PlannerDay> days;
    for (const QString& c : codes)
        days.append({c, c == "We"});
    m.setDays(days);
    QList<QTime> times;
    // The end time is included: half-hour steps from 08:00 to 16:00 give 17 times, which bound 16
    // rows.
    for (QTime x = t("08:00"); x <= t("16:00"); x = x.addSecs(1800))
        times << x;
    m.setRowTimes(times);
    // The breaks go in before the classes, one per day, so that item index and day number agree.
    // The image test relies on this when it reads item 1 as Tuesday's break and item 2 as
    // Wednesday's.
    for (int d = 0; d < 5; ++d) {
        PlannerItem lunch;
        lunch.day = d;
        lunch.begin = t("12:00");
        lunch.end = t("12:30");
        lunch.color = Silver;
        // As a background item, a break may share its time with classes, such as CHEM, which runs
        // until 12:30 on Monday.
        lunch.background = lunch.fixedPosition = true;
        lunch.text = d == 0 ? "Lunch" : "";
        m.addItem(lunch);
    }
    // The rows mix cases that are hard to draw: both kinds of line break, a text with < and &,
    // dark and light colours, and overlaps up to three deep, such as FR, DE and ES between 10:45
    // and 11:00 on Wednesday.
    struct C {
        const char* key;
        const char* text;
        int day;
        const char *b, *e;
        QColor color;
        bool bold, image;
    } classes[] = {
        {"ALG1", "Algebra I\r\nRm: B12\r\n", 0, "08:00", "09:30", QColor(255, 255, 160), false, false},
        {"BIO", "Biology\nRm: Lab 2\nNotes: bring goggles and the lab book", 0, "09:30", "11:00",
         QColor(0, 0, 160), false, true},
        {"CHEM", "Chemistry\nRm: Lab 1", 0, "11:00", "12:30", QColor(160, 255, 160), true, false},
        {"ENG", "English literature and composition for the upper school\nRm: 101", 0, "13:00", "14:00",
         QColor(255, 200, 200), false, false},
        {"PE", "Physical education\nRm: Gym", 0, "14:00", "16:00", QColor(0, 128, 0), false, false},
        {"HIS", "History\nRm: 204", 1, "08:00", "09:00", QColor(200, 200, 255), false, false},
        {"GEO", "Geography\nRm: 205", 1, "08:30", "10:00", QColor(255, 230, 180), false, true},
        {"ART", "Art\nRm: Studio", 1, "09:00", "10:30", QColor(128, 0, 128), true, false},
        {"MUS", "Music\nRm: Hall", 1, "11:30", "13:00", QColor(255, 255, 255), false, false},
        {"CS", "Computer science\nRm: <Lab & 3>", 1, "13:30", "15:00", QColor(0, 64, 128), false, false},
        {"ALG2", "Algebra II\nRm: B12", 2, "08:00", "09:00", QColor(255, 255, 160), false, false},
        {"PHY", "Physics\nRm: Lab 3", 2, "09:00", "10:30", QColor(255, 160, 64), true, true},
        {"FR", "French\nRm: 110", 2, "10:30", "11:30", QColor(64, 160, 255), false, false},
        {"DE", "German\nRm: 111", 2, "10:30", "11:00", QColor(255, 128, 128), false, false},
        {"ES", "Spanish\nRm: 112", 2, "10:45", "11:45", QColor(200, 255, 255), false, false},
        {"DRA", "Drama\nRm: Stage", 2, "13:00", "15:30", QColor(96, 0, 0), false, false},
        {"LAT", "Latin\nRm: 120", 3, "08:00", "08:30", QColor(230, 230, 230), false, false},
        {"ECO", "Economics\nRm: 130", 3, "08:30", "10:00", QColor(255, 215, 0), false, false},
        {"STAT", "Statistics\nRm: 131", 3, "10:00", "11:00", QColor(0, 0, 0), false, false},
        {"PHIL", "Philosophy\nRm: 132", 3, "11:15", "12:15", QColor(180, 255, 180), false, true},
        {"CHO", "Choir\nRm: Hall", 3, "12:00", "13:00", QColor(255, 180, 255), false, false},
        {"WOOD", "Woodwork\nRm: Shop", 3, "13:00", "16:00", QColor(139, 90, 43), true, false},
        {"CAL", "Calculus\nRm: B14", 4, "08:00", "10:00", QColor(255, 255, 160), false, false},
        {"ROB", "Robotics club\nRm: Lab 3", 4, "08:00", "09:00", QColor(64, 64, 64), false, false},
        {"WRI", "Creative writing\nRm: Library", 4, "08:30", "09:30", QColor(255, 240, 200), false, false},
        {"SOC", "Sociology\nRm: 140", 4, "10:00", "11:30", QColor(200, 220, 255), false, false},
        {"NUT", "Nutrition\nRm: Kitchen", 4, "11:30", "12:30", QColor(255, 99, 71), false, false},
        {"SWIM", "Swimming\nRm: Pool", 4, "13:00", "14:30", QColor(0, 160, 160), false, false},
        {"MED", "Media studies\nRm: 150", 4, "14:30", "15:15", QColor(255, 255, 255), false, false},
        {"LATE", "Study hall\nRm: Library", 4, "15:15", "16:00", QColor(210, 210, 210), false, false},
    };
    for (const C& c : classes) {
        PlannerItem it;
        it.key = c.key;
        it.text = c.text;
        it.day = c.day;
        it.begin = t(c.b);
        it.end = t(c.e);
        it.color = c.color;
        it.bold = c.bold;
        it.image = c.image;
        m.addItem(it);
    }
    return m;
}

// Thresholds are used because smoothed letter edges blend with the background. (220, 60, 60)
// counts as red, while (255, 99, 71) does not, as its green is over the limit.
bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
}

// Both loops include the last row and column, since QRect's right() and bottom() are still inside
// the rectangle. The rectangle must lie within the image, because pixel() has no valid result
// outside it.
int countPixels(const QImage& img, const QRect& r, bool (*pred)(QRgb)) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// Set QUORVIN_PLANNER_PNG to a folder to look at the pictures.
void keep(const QImage& img, const QString& name) {
    // When the variable is not set the folder is empty and nothing is written, so ordinary runs
    // leave no files behind.
    const QString dir = qEnvironmentVariable("QUORVIN_PLANNER_PNG");
    if (!dir.isEmpty()) img.save(QDir(dir).filePath(name));
}

} // namespace

TEST(PlannerRenderer, TodaysCaptionIsRedAndBreaksLieBehindClasses) {
    PlannerRenderer r;
    PlannerStyle style;
    style.font = QGuiApplication::font();
    r.setStyle(style);
    const PlannerModel m = demoWeek();
    const QImage img = r.renderImage(m, QSize(1100, 760));
    keep(img, "planner-image.png");

    // The layout takes a paint device, and one pixel is enough because nothing is drawn on it. The
    // size must equal that of the rendered image, or the rectangles would point at the wrong
    // pixels.
    QImage probe(1, 1, QImage::Format_ARGB32);
    const PlannerLayout l = r.layout(m, QRectF(0, 0, 1100, 760), &probe);
    // Day 2 is the one marked as today. How many red pixels its caption has depends on the system
    // font, so more than 5 is enough there, but the other captions must have none.
    for (int d = 0; d < 5; ++d) {
        const int red = countPixels(img, l.dayHeaderRect(d).toRect(), isRed);
        if (d == 2)
            EXPECT_GT(red, 5) << "today's caption";
        else
            EXPECT_EQ(red, 0) << "day " << d;
    }
    // Music (Tu 11:30-13:00) runs over the lunch break: its own colour shows there, and the
    // break shows beside the classes where no class is.
    const int mus = m.indexOfKey("MUS");
    const QRectF lunchTu = l.itemRect(1);
    // Four pixels inside the right edge of Music, at mid-height of the break: the point lies in
    // both blocks and off the border.
    const QPointF overlap(l.itemRect(mus).right() - 4, lunchTu.center().y());
    // White is the colour Music has in the demo table; silver here would mean that the break was
    // painted over the class.
    EXPECT_EQ(QColor(img.pixel(overlap.toPoint())), QColor(255, 255, 255));
    // On Wednesday ES ends at 11:45 and DRA starts at 13:00, so no class covers the break. Three
    // pixels in from the corner avoids its border.
    EXPECT_EQ(QColor(img.pixel(l.itemRect(2).bottomRight().toPoint() - QPoint(3, 3))), Silver);
}

TEST(PlannerRenderer, TextIsWrappedAndElidedToTheBlock) {
    const QFont font = QGuiApplication::font();
    QImage probe(1, 1, QImage::Format_ARGB32);
    QFontMetricsF fm(font, &probe);
    // Measured, not fixed, so that the cases hold for whatever font the system has: "Algebra I"
    // just fits, while two "Algebra" on one line do not.
    const qreal width = fm.horizontalAdvance("Algebra I") + 2;
    struct Case {
        const char* name;
        QString text;
        int maxLines;
        QStringList expect; // empty: only the limits are checked
    } cases[] = {
        {"line breaks kept, final break dropped", "Algebra I\r\nRm: B12\r\n", 5, {"Algebra I", "Rm: B12"}},
        {"last line elided", "Algebra I\nRm: B12\nNotes: none", 2, {}},
        {"words wrap", "Algebra Algebra Algebra", 5, {"Algebra", "Algebra", "Algebra"}},
        {"long words break", "Pneumonoultramicroscopicsilicovolcanoconiosis", 9, {}},
        {"nothing fits", "Algebra I", 0, {}},
    };
    for (const Case& c : cases) {
        const QStringList lines = PlannerRenderer::fitText(c.text, font, &probe, width, c.maxLines, width);
        if (!c.expect.isEmpty()) {
            EXPECT_EQ(lines, c.expect) << c.name;
        }
        // With a limit of 0 this demands an empty list.
        EXPECT_LE(lines.size(), c.maxLines) << c.name;
        // Half a pixel of slack allows for rounding in fractional text widths.
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), width + 0.5) << c.name;
    }
    // The second case again, now in detail: three lines of text with room for two. The first stays
    // whole, and the second must end in the ellipsis character to show that text was left out.
    const QStringList elided =
        PlannerRenderer::fitText("Algebra I\nRm: B12\nNotes: none", font, &probe, width, 2, width);
    ASSERT_EQ(elided.size(), 2);
    EXPECT_EQ(elided[0], "Algebra I");
    EXPECT_TRUE(elided[1].endsWith(QChar(0x2026))) << elided[1].toStdString();
    const QStringList longWord = PlannerRenderer::fitText("Pneumonoultramicroscopicsilicovolcanoconiosis",
                                                          font, &probe, width, 9, width);
    // Joining the pieces gives the word back, so a break inside a word adds no hyphen and loses no
    // letter. The limit of 9 lines leaves enough room that nothing is elided.
    EXPECT_EQ(longWord.join(""), "Pneumonoultramicroscopicsilicovolcanoconiosis");
}

TEST(PlannerRenderer, WidgetShowsTheWeek) {
    TPlannerWidget w;
    w.resize(1000, 700);
    w.setModel(demoWeek());
    w.show();
    // Until the window is exposed its sizes are not final, and neither the grabbed picture nor the
    // scroll ranges would mean much.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setSelectedItem(w.model().indexOfKey("PHY"));
    keep(w.grab().toImage(), "planner-widget.png");
    // Five columns of at least 300 need 1500 pixels in a window 1000 wide, and 16 rows of at least
    // 50 need 800 in a height of 700, so both directions have to scroll.
    w.setMinColWidth(300);
    w.setMinRowHeight(50);
    // Lets pending layout and paint events run before the second picture is taken.
    QCoreApplication::processEvents();
    keep(w.grab().toImage(), "planner-widget-scroll.png");
    EXPECT_GT(w.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(w.verticalScrollBar()->maximum(), 0);
}
