/*
 * Runs the starter class roster on a small school and checks the line telling when a class meets.
 * The template is parsed, its enabled filters go into the run's input, PrepareReportData fetches
 * the rows and PrepareReport lays them out. Four classes cover the combinations of a start and an
 * end date being present or absent.
 */
#include "core/reports/reportdata.h"
#include "core/reports/reportexpr.h"
#include "core/reports/starterreports.h"
#include "schoolfixture.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

class StarterRoster : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        addTime("08:00", "09:00");
        addClass("C1", "Mo", "08:00", "09:00", "R1", -1, {}, "Chemistry", {}, 20, "F25");
        addClass("C2", "Tu", "09:00", "10:00", "R2", -1, {}, "Geography", {}, 20, "S26");
        addStudent("S1", "Al");
        addStudent("S2", "Bea");
        enroll("S1", "C1");
        enroll("S2", "C2");
    }
};

TEST_F(StarterRoster, TheMeetsLineReadsWellWithAnyDatesMissing) {
    // C1 has no dates; C2 only a start date; C3 both; C4 only an end date.
    setClassDates("C2", "2026-01-12", QString());
    addClass("C3", "We", "08:00", "09:00", "R1", -1, {}, "History", {}, 20, "F25");
    setClassDates("C3", "2025-09-01", "2025-12-19");
    addClass("C4", "Th", "08:00", "09:00", "R1", -1, {}, "Music", {}, 20, "F25");
    setClassDates("C4", QString(), "2025-12-19");
    enroll("S1", "C3");
    enroll("S1", "C4");
    ReportTemplate t = ParseReportTemplate(StarterReport("Class roster.fr3"), "roster");
    ReportRunInput in;
    // The lists are derived from the template's own statement, with no filter values set, so all
    // four classes come through.
    in.lists = EnabledReportFilters(t.statement(), false);
    const ReportRunData data = PrepareReportData(t, *db, in);
    const PreparedReport pages = PrepareReport(t, data.datasets());
    QStringList meets;
    // Meeting lines are recognised by their leading day name; the other items on the pages are
    // passed over.
    for (const PreparedPage& p : pages.pages)
        for (const PreparedItem& i : p.items)
            if (i.text.startsWith("Mo") || i.text.startsWith("Tu") || i.text.startsWith("We") || i.text.startsWith("Th"))
                meets << i.text;
    // The expected text uses the report's own formatters, so the test checks the wording and the
    // separators, not the time or date format.
    const QString time = ReportFormatTime(QVariant("08:00:00")) + " - " + ReportFormatTime(QVariant("09:00:00"));
    const QString time2 = ReportFormatTime(QVariant("09:00:00")) + " - " + ReportFormatTime(QVariant("10:00:00"));
    const auto date = [](const char* d) { return ReportFormatDate(QVariant(QString::fromLatin1(d))); };
    EXPECT_EQ(meets, (QStringList{"Mo " + time, "Tu " + time2 + "   from " + date("2026-01-12"),
                                  "We " + time + "   " + date("2025-09-01") + " - " + date("2025-12-19"),
                                  "Th " + time + "   until " + date("2025-12-19")}));
    // A trailing dash would be a range printed without its end.
    for (const QString& m : meets) EXPECT_FALSE(m.trimmed().endsWith('-')) << m.toStdString();
}

} // namespace
