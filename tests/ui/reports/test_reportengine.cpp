/*
 * Builds report templates and datasets in memory, lays them out with PrepareReport and checks the
 * text, order and position of the prepared items. Small helpers make the objects, bands and rows,
 * and texts() reads a page back as a plain list of strings. Prepared pages are also painted to an
 * image and written as a PDF. The last test feeds templates that must throw instead of giving
 * pages.
 */
#include "core/reports/reportengine.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// The top is fixed at 0, so objects in a band start at its upper edge and differ just in left,
// size and stretch.
ReportObject text(const QString& t, double left, double width, double height, bool stretch = false) {
    ReportObject o;
    o.text = t;
    o.rect = QRectF(left, 0, width, height);
    o.stretch = stretch;
    return o;
}

ReportBand band(BandType type, double height, QList<ReportObject> objects, const QString& condition = {}) {
    ReportBand b;
    b.type = type;
    b.height = height;
    b.objects = objects;
    b.condition = condition;
    return b;
}

// Integer division puts ten rows in a group: rows(25) gives G0 and G1 with ten rows and G2 with
// five. Amount equals the row index, so sums can be worked out by hand. With n = 0 the columns are
// still declared.
ReportDataset rows(int n) {
    ReportDataset d;
    d.name = "frxDBDataset1";
    d.columns = {"Grp", "Name", "Amount"};
    for (int i = 0; i < n; ++i) d.rows.push_back({QString("G%1").arg(i / 10), QString("Name %1").arg(i), i});
    return d;
}

QStringList texts(const PreparedPage& p) {
    QStringList l;
    for (const PreparedItem& i : p.items) l << i.text;
    return l;
}

TEST(ReportEngine, BandsGroupsPagesAndTotals) {
    ReportTemplate t;
    t.page.size = "A4";
    t.bands = {band(BandType::ReportTitle, 10, {text("Title", 0, 100, 10)}),
               band(BandType::PageHeader, 8, {text("Header", 0, 100, 8)}),
               band(BandType::GroupHeader, 8, {text("Group [Grp]", 0, 100, 8)}, "Grp"),
               band(BandType::MasterData, 5, {text("[#Line]. [Name]", 0, 100, 5)}),
               band(BandType::GroupFooter, 6, {text("Sum [SUM(Amount)] of [COUNT()]", 0, 100, 6)}),
               band(BandType::Summary, 6, {text("Total [SUM(Amount)]", 0, 100, 6)}),
               band(BandType::PageFooter, 6, {text("Page [#Page] of [#Pages]", 0, 100, 6)})};
    // Index 2 is the group header. Three groups on their own pages give three pages; the first
    // group stays on the title's page instead of starting a new one.
    t.bands[2].newPage = true;
    const ReportDataset d = rows(25);
    const PreparedReport r = PrepareReport(t, {&d});
    ASSERT_EQ(r.pageCount(), 3);
    const QStringList first = texts(r.pages[0]);
    EXPECT_EQ(first.mid(0, 4), QStringList({"Title", "Header", "Group G0", "1. Name 0"}));
    // Amounts 0 to 9 add up to 45 over ten rows.
    EXPECT_TRUE(first.contains("Sum 45 of 10"));
    EXPECT_EQ(first.last(), "Page 1 of 3");
    const QStringList last = texts(r.pages[2]);
    EXPECT_EQ(last.mid(0, 3), QStringList({"Header", "Group G2", "1. Name 20"}));
    // Rows 20 to 24 give 20+21+22+23+24 = 110; the sum, the count and the line number all start
    // afresh in each group.
    EXPECT_TRUE(last.contains("Sum 110 of 5"));
    // The summary runs over all groups: 0 to 24 add up to 300.
    EXPECT_TRUE(last.contains("Total 300"));
    EXPECT_EQ(last.last(), "Page 3 of 3");
    // The page footer sits at the bottom margin.
    EXPECT_NEAR(r.pages[0].items.back().rect.bottom(), 297 - 10, 0.01);
}

TEST(ReportEngine, LongDataBreaksPagesAndStretchedTextIsNeverCut) {
    ReportTemplate t;
    t.page.size = "Letter";
    const QString longText = QString("word ").repeated(60);
    t.bands = {band(BandType::PageHeader, 8, {text("Header", 0, 100, 8)}),
               band(BandType::MasterData, 5, {text("[Name]", 0, 30, 5), text(longText, 30, 40, 5, true)})};
    const ReportDataset d = rows(40);
    const PreparedReport r = PrepareReport(t, {&d});
    ASSERT_GT(r.pageCount(), 3);
    for (const PreparedPage& p : r.pages) {
        EXPECT_EQ(p.items.front().text, "Header");
        // Letter is 279.4 mm high. The tiny allowance absorbs floating-point rounding at the
        // margin.
        for (const PreparedItem& i : p.items) EXPECT_LE(i.rect.bottom(), 279.4 - 10 + 1e-6);
    }
    // Item 0 is the page header, item 1 the first row's name and item 2 its long text.
    const PreparedItem& stretched = r.pages[0].items[2];
    EXPECT_GT(stretched.rect.height(), 20) << "sixty words in 4 cm take many lines";
    EXPECT_TRUE(stretched.wrap);
    // Painted pages are not blank.
    const QImage page = RenderReportPage(r, 0, 50);
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
}

TEST(ReportEngine, EmptyDataStillPrintsTitleAndAPdf) {
    ReportTemplate t;
    t.bands = {band(BandType::ReportTitle, 10, {text("Nothing here", 0, 100, 10)}),
               band(BandType::MasterData, 5, {text("[Name]", 0, 100, 5)})};
    // No rows, but the Name column exists, so the template is still valid and the data band simply
    // prints nothing.
    const ReportDataset d = rows(0);
    const PreparedReport r = PrepareReport(t, {&d});
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(texts(r.pages[0]), QStringList({"Nothing here"}));
    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(WriteReportPdf(r, dir.filePath("e.pdf"), &error)) << error.toStdString();
    // The parent folder does not exist, so writing must fail and leave a reason in error.
    EXPECT_FALSE(WriteReportPdf(r, dir.filePath("no/such/folder/e.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportEngine, BadTemplatesAreRefusedBeforeAnyPage) {
    ReportTemplate t;
    t.bands = {band(BandType::MasterData, 5, {text("[Name", 0, 100, 5)})};
    const ReportDataset d = rows(3);
    EXPECT_THROW(PrepareReport(t, {&d}), ReportTemplateError);
    t.bands = {band(BandType::MasterData, 5, {text("[Missing]", 0, 100, 5)})};
    EXPECT_THROW(PrepareReport(t, {&d}), ReportTemplateError);
    t.bands[0].dataset = "NoSuchSet";
    // Plain text removes the unknown column, leaving the dataset name as the sole cause of the
    // exception.
    t.bands[0].objects[0].text = "x";
    EXPECT_THROW(PrepareReport(t, {&d}), ReportTemplateError);
    t.bands[0].dataset = "frxDBDataset1";
    // The dataset is valid again, so the margins alone must be refused: 150 + 150 = 300 mm is
    // wider than an A4 or Letter sheet.
    t.page.left = 150;
    t.page.right = 150;
    EXPECT_THROW(PrepareReport(t, {&d}), ReportTemplateError);
}

} // namespace
