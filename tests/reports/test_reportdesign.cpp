/*
 * Covers the editing side of reports: changing a template with undo and redo, saving it under a
 * permitted name, and showing its fields and a sample while it is edited. A ReportDesign holds the
 * template, and its edits go through an undo stack, one step for each real change. Objects are
 * addressed by band and position, so a place is valid only as long as no band or object before it
 * is added or removed. The later tests run the template's statement against a database, where only
 * a single reading query is accepted.
 */
#include "core/reports/reportdesign.h"
#include "core/reports/starterreports.h"
#include "schoolfixture.h"
#include "tempfolder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// The order matters to the tests, which use the numbers directly: band 0 is the page header and
// band 1 the data rows.
ReportTemplate twoBands() {
    ReportTemplate t;
    t.setVariable("SQL", "select Class from Classes order by Class");
    ReportBand header;
    header.type = BandType::PageHeader;
    ReportBand rows;
    rows.type = BandType::MasterData;
    t.bands << header << rows;
    return t;
}

TEST(ReportDesign, EveryStarterTemplateLoadsSavesAndLoadsEqual) {
    qvtest::TempFolder folder;
    for (const QString& name : StarterReportNames()) {
        const ReportTemplate first = ParseReportTemplate(StarterReport(name), name);
        const QString file = folder.file(name);
        SaveReportTemplate(first, file);
        const ReportTemplate again = LoadReportTemplate(file);
        EXPECT_TRUE(SameReport(first, again)) << name.toStdString();
        // Through the designer's own edit and back: still the same file.
        ReportDesign d(again);
        // A real change followed by undo has to restore the template exactly, down to the bytes
        // that would be saved.
        d.setBandHeight(0, d.report().bands[0].height + 1);
        d.undoStack()->undo();
        EXPECT_TRUE(SameReport(d.report(), first)) << name.toStdString();
        EXPECT_EQ(SerializeReportTemplate(d.report()), SerializeReportTemplate(first)) << name.toStdString();
    }
    // Each save must leave one file only, so a helper file written on the way would show up in the
    // count.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).size() == StarterReportNames().size())
        << "nothing but the saved files is left behind";
}

TEST(ReportDesign, EditsUndoAndRedoOneStepEach) {
    ReportDesign d(twoBands());
    int changes = 0;
    d.changed = [&] { ++changes; };
    ReportObject o;
    o.rect = QRectF(1, 1, 20, 5);
    const ReportPlace p = d.addObject(1, o);
    EXPECT_EQ(p, (ReportPlace{1, 0}));
    EXPECT_EQ(d.object(p)->name, "Memo1") << "a new object gets the next free name";
    // Five steps follow one another up to the count below: add, move, height, footer and title.
    // The undo calls then take them back in reverse.
    d.setObjectRects({{p, QRectF(10, 2, 30, 6)}}, "Move");
    d.setBandHeight(1, 12);
    const int band = d.addBand(BandType::PageFooter);
    EXPECT_EQ(band, 2);
    // The title goes to the front and shifts all other bands by one. The place p is wrong until
    // this step is undone, and so it is not used before then.
    EXPECT_EQ(d.addBand(BandType::ReportTitle), 0) << "bands go where they print";
    EXPECT_EQ(d.report().bands[1].type, BandType::PageHeader);
    EXPECT_EQ(d.undoStack()->count(), 5);
    EXPECT_TRUE(d.modified());

    d.undoStack()->undo(); // the title band
    d.undoStack()->undo(); // the footer
    d.undoStack()->undo(); // the height
    EXPECT_EQ(d.report().bands.size(), 2);
    EXPECT_EQ(d.report().bands[1].height, ReportBand{}.height);
    EXPECT_EQ(d.object(p)->rect, QRectF(10, 2, 30, 6));
    d.undoStack()->undo(); // the move
    EXPECT_EQ(d.object(p)->rect, QRectF(1, 1, 20, 5));
    d.undoStack()->redo();
    EXPECT_EQ(d.object(p)->rect, QRectF(10, 2, 30, 6));
    // The callback also runs on undo and redo: the five edits alone could not reach 7.
    EXPECT_GE(changes, 7);

    // An edit that changes nothing is no step.
    EXPECT_FALSE(d.edit("Nothing", [](ReportTemplate&) {}));
    d.setObjectRects({{p, QRectF(10, 2, 30, 6)}}, "Move");
    // The index is checked and not the count, because the undone steps are still on the stack for
    // redo. Pushing an empty step would have thrown them away.
    EXPECT_EQ(d.undoStack()->index(), 2);

    // Out-of-range places do nothing.
    d.removeObjects({{7, 0}, {1, 9}});
    d.setBandHeight(-1, 4);
    EXPECT_EQ(d.object({1, 9}), nullptr);
    EXPECT_EQ(d.undoStack()->index(), 2);

    d.removeObjects({p});
    EXPECT_TRUE(d.report().bands[1].objects.isEmpty());
    d.undoStack()->undo();
    EXPECT_EQ(d.report().bands[1].objects.size(), 1);
}

TEST(ReportDesign, TypingMergesIntoOneStep) {
    ReportDesign d(twoBands());
    const ReportPlace p = d.addObject(1, ReportObject{});
    // The four edits share the same last argument, which lets them merge. With the added object
    // that makes two steps, and one undo goes back to the empty text, not to "Nam".
    for (const char* text : {"N", "Na", "Nam", "Name"})
        d.edit("Edit text", [&](ReportTemplate& t) { t.bands[1].objects[0].text = QString::fromLatin1(text); }, 7);
    EXPECT_EQ(d.undoStack()->count(), 2);
    d.undoStack()->undo();
    EXPECT_EQ(d.object(p)->text, "");
}

TEST(ReportDesign, ResetClearsTheHistoryAndIsClean) {
    ReportDesign d(twoBands());
    d.setBandHeight(0, 20);
    // Loading a template starts afresh: the earlier edit can no longer be undone, and the new
    // content counts as unmodified.
    d.reset(twoBands());
    EXPECT_EQ(d.undoStack()->count(), 0);
    EXPECT_FALSE(d.modified());
}

TEST(ReportDesign, SaveNamesBeginningWithFrAreTheProgramsOwn) {
    struct Case {
        const char* file;
        const char* opened;
        bool administrator;
        bool allowed;
    };
    // A name beginning with fr is allowed only to an administrator who saves the very file that
    // was opened. Only the last part of the path counts, so "friends" in a subfolder is caught
    // too. The last two cases have no name before the extension or none at all.
    const Case cases[] = {
        {"/r/My roster.fr3", "", false, true},
        {"/r/frMine.fr3", "", true, false},            // a new fr name: never
        {"/r/FRmine.fr3", "", true, false},            // without regard to case
        {"/r/frReportCard.fr3", "/r/frReportCard.fr3", true, true},
        {"/r/frReportCard.fr3", "/r/frReportCard.fr3", false, false},
        {"/r/frReportCard.fr3", "/r/Other.fr3", true, false},
        {"/r/Sub/friends.fr3", "", false, false},
        {"/r/.fr3", "", true, false},
        {"/r/", "", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportSaveNameProblem(c.file, c.opened, c.administrator).isEmpty(), c.allowed) << c.file;
    // The extension is added only where it is missing, subfolders are kept, and an absolute path
    // is used as it is, not placed under the folder.
    EXPECT_EQ(ReportFileFor("/r/", "Roster"), "/r/Roster.fr3");
    EXPECT_EQ(ReportFileFor("/r/", "Sub/Roster.fr3"), "/r/Sub/Roster.fr3");
    EXPECT_EQ(ReportFileFor("/r/", "/elsewhere/x.fr3"), "/elsewhere/x.fr3");
}

class ReportDesignData : public qvtest::SchoolTest {
protected:
    // Both classes have capacity 20, the value the next test looks for to show that the update was
    // not carried out.
    void SetUp() override {
        SchoolTest::SetUp();
        addTime("08:00", "09:00");
        addClass("C1", "Mo", "08:00", "09:00", "R1", -1, {}, "Chemistry", {}, 20, "F25");
        addClass("C2", "Tu", "08:00", "09:00", "R2", -1, {}, "Geography", {}, 20, "F25");
        addStudent("S1", "Al");
        addStudent("S2", "Bea");
    }
};

TEST_F(ReportDesignData, FieldsOfTheStatementOrOfTheScheduleTable) {
    ReportTemplate t;
    t.setVariable("SQL", "select Class, Description as \"What it is\" from Classes order by Class");
    EXPECT_EQ(ReportFieldNames(*db, t), QStringList({"Class", "What it is"}));
    // As a schedule the report prints the timetable and not the query, so the fields offered are
    // the key, the times and the days.
    t.setVariable("Schedule", true);
    const QStringList schedule = ReportFieldNames(*db, t);
    EXPECT_EQ(schedule.mid(0, 3), QStringList({"Key", "StartTime", "EndTime"}));
    EXPECT_TRUE(schedule.contains("Mo"));
    // Switched off again so that the statements below are tried as plain queries.
    t.setVariable("Schedule", false);
    // Finding the field names must not change data. A second statement behind a valid one is
    // refused as well, and the two checks after the loop confirm that no row was deleted or
    // updated.
    for (const char* bad : {"", "select * from NoSuchTable", "delete from Classes",
                            "select * from Classes; delete from Classes", "update Classes set Capacity = 0"}) {
        t.setVariable("SQL", bad);
        EXPECT_THROW(ReportFieldNames(*db, t), ReportRunError) << bad;
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Classes").toInt(), 2);
    EXPECT_EQ(db->scalar("SELECT MIN(Capacity) FROM Classes").toInt(), 20);
}

TEST_F(ReportDesignData, ThePreviewSampleIsCappedAndFiltered) {
    ReportTemplate t;
    t.setVariable("SQL", "select Class, Term from Classes order by Class");
    ReportRunInput in;
    // The limit of 1 cuts the two classes to one; without it the default is large enough for both.
    EXPECT_EQ(ReportPreviewSample(t, *db, in, 1).report.rows.size(), 1u);
    EXPECT_EQ(ReportPreviewSample(t, *db, in).report.rows.size(), 2u);
    // The lists have to be enabled before the class is set to any effect, because a value whose
    // list is off adds no condition.
    in.lists = EnabledReportFilters(t.statement(), false);
    in.filter.klass = "C2";
    const ReportRunData one = ReportPreviewSample(t, *db, in);
    ASSERT_EQ(one.report.rows.size(), 1u);
    EXPECT_EQ(one.report.rows[0][0].toString(), "C2");

    ReportTemplate s;
    s.setVariable("SQL", "select StudentID from Students order by StudentID");
    s.setVariable("Schedule", true);
    ReportRunInput plain;
    plain.timetable.daysOfWeek = "Mo,Tu";
    // The last argument limits the number of keys, not rows: S1 comes first in the query and gets
    // its whole timetable. The check for rows comes before the loop, which would pass on an empty
    // result.
    const ReportRunData timetables = ReportPreviewSample(s, *db, plain, 200, 1);
    ASSERT_FALSE(timetables.report.rows.empty());
    for (const QVariantList& row : timetables.report.rows) EXPECT_EQ(row[0].toString(), "S1") << "the first key only";
}

} // namespace
