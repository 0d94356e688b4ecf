/*
 * Turns planner models into HTML with plannerHtml and checks the table position by position.
 * readPage() parses the output as XML, so bad nesting or unescaped text appears as an error, and
 * it copies each cell to all positions its spans cover. The tests then index this grid, where row
 * 0 holds the day headings and column 0 the times.
 */
#include "core/scheduling/plannerhtml.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace qv;

namespace {

QTime t(const char* text) {
    return QTime::fromString(QString::fromLatin1(text), "hh:mm");
}

struct Cell {
    QString text;
    QString style;
    // Marks a position already taken by a cell; those added by a resize start out free.
    bool filled = false;
};

// Reads the page back as the browser would lay out the table: spans expanded into a grid.
struct Page {
    QString heading;
    std::vector<std::vector<Cell>> grid;
    QString error;
};

Page readPage(const QString& html) {
    Page page;
    QXmlStreamReader xml(html);
    int row = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"p") page.heading = xml.readElementText();
        if (xml.name() == u"tr") {
            ++row;
            // A rowspan from an earlier row may have created this row already, so it is added only
            // when missing.
            if (int(page.grid.size()) <= row) page.grid.resize(size_t(row) + 1);
        }
        if (xml.name() != u"td" && xml.name() != u"th") continue;
        // A missing attribute converts to 0, which is raised to a span of 1.
        const int rows = std::max(1, xml.attributes().value("rowspan").toInt());
        const int cols = std::max(1, xml.attributes().value("colspan").toInt());
        Cell cell;
        cell.style = xml.attributes().value("style").toString();
        // Reads up to the cell's end tag, gathering text in pieces and turning each br into a line
        // break.
        while (!(xml.isEndElement() && (xml.name() == u"td" || xml.name() == u"th")) && !xml.atEnd()) {
            xml.readNext();
            if (xml.isCharacters()) cell.text += xml.text();
            if (xml.isStartElement() && xml.name() == u"br") cell.text += '\n';
        }
        auto& line = page.grid[size_t(row)];
        size_t col = 0;
        // Spans from rows above may hold the first positions, so the cell goes to the first free
        // one, as in a browser.
        while (col < line.size() && line[col].filled)
            ++col;
        for (int r = row; r < row + rows; ++r) {
            if (page.grid.size() <= size_t(r)) page.grid.resize(size_t(r) + 1);
            // Taken after the resize above, which can move the rows and leave earlier references
            // invalid.
            auto& target = page.grid[size_t(r)];
            if (target.size() < col + size_t(cols)) target.resize(col + size_t(cols));
            for (int c = 0; c < cols; ++c) {
                target[col + size_t(c)] = cell;
                target[col + size_t(c)].filled = true;
            }
        }
    }
    if (xml.hasError()) page.error = xml.errorString();
    return page;
}

QStringList texts(const std::vector<Cell>& line) {
    QStringList out;
    for (const Cell& c : line)
        out << c.text;
    return out;
}

} // namespace

TEST(PlannerHtml, BlocksSpanTheirRowsSideBySideOverBreaks) {
    PlannerModel m;
    m.setDays({{"Mo", false}, {"Tu", true}});
    // Five times make four rows, since 10:00 only closes the last one. The flag on Tu gives its
    // heading the red colour checked below.
    m.setRowTimes({t("08:00"), t("08:30"), t("09:00"), t("09:30"), t("10:00")});
    PlannerItem alg;
    alg.day = 0;
    alg.begin = t("08:00");
    alg.end = t("09:00");
    // The inner line break must become a br, the trailing one must disappear, and the markup
    // characters must come back as plain text.
    alg.text = "Algebra\r\nRm: <B&12>\r\n";
    alg.color = QColor(0, 0, 128);
    alg.bold = true;
    m.addItem(alg);
    // Overlaps the first block from 8:30 to 9:00, which splits Monday into two columns.
    PlannerItem bio = alg;
    bio.begin = t("08:30");
    bio.end = t("09:30");
    bio.text = "Bio";
    bio.color = QColor();
    m.addItem(bio);
    for (int d = 0; d < 2; ++d) {
        PlannerItem lunch;
        lunch.day = d;
        lunch.begin = t("09:30");
        lunch.end = t("10:00");
        lunch.background = true;
        lunch.color = QColor(192, 192, 192);
        lunch.text = d == 0 ? "Lunch" : "";
        m.addItem(lunch);
    }
    PlannerItem chem = bio;
    chem.day = 1;
    chem.begin = t("09:30");
    // An end at midnight must not count as lying before the start; the block still fills the 9:30
    // row.
    chem.end = QTime(0, 0);
    chem.text = "Chem";
    m.addItem(chem);

    const Page page = readPage(plannerHtml(m, " for Room = '<101>'", "hh:mm"));
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    EXPECT_EQ(page.heading, " for Room = '<101>'");
    ASSERT_EQ(page.grid.size(), 5u);
    // Monday's heading spans its two columns, so it is read twice.
    EXPECT_EQ(texts(page.grid[0]), QStringList({"", "Mo", "Mo", "Tu"}));
    EXPECT_EQ(texts(page.grid[1]), QStringList({"08:00", "Algebra\nRm: <B&12>", "", ""}));
    EXPECT_EQ(texts(page.grid[2]), QStringList({"08:30", "Algebra\nRm: <B&12>", "Bio", ""}));
    EXPECT_EQ(texts(page.grid[3]), QStringList({"09:00", "", "Bio", ""}));
    // The background item gives way to Chem on Tuesday, while on Monday its text stands in the
    // first column only.
    EXPECT_EQ(texts(page.grid[4]), QStringList({"09:30", "Lunch", "", "Chem"}));
    EXPECT_TRUE(page.grid[0][3].style.contains("color:#ff0000"));
    EXPECT_TRUE(page.grid[0][1].style.isEmpty());
    // The dark background calls for white text; the grey break below has no text colour of its
    // own.
    EXPECT_EQ(page.grid[1][1].style, "background:#000080;color:#ffffff");
    // The break also colours Monday's second column, where it has no text.
    EXPECT_EQ(page.grid[4][2].style, "background:#c0c0c0");
}

TEST(PlannerHtml, AnEmptyTimetableIsAnEmptyTable) {
    PlannerModel m;
    const QString html = plannerHtml(m, "", "hh:mm");
    const Page page = readPage(html);
    EXPECT_TRUE(page.error.isEmpty());
    // An empty heading leaves out the paragraph altogether.
    EXPECT_FALSE(html.contains("<p>"));
    // Without days or times, one table row still remains.
    ASSERT_EQ(page.grid.size(), 1u);
}
