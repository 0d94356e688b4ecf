/*
 * Follows a report from its SQL statement to the rows that are printed. The table names in the
 * statement decide which filter lists apply, the chosen values become a condition, and that
 * condition is inserted into the statement before it runs. Texts in square brackets are parsed
 * when a ReportText is built and evaluated later against a ReportContext, so syntax errors and
 * data errors show up at different moments. Template files must parse, or be refused with a
 * reason, before any of this. The last group runs whole reports against a small school database,
 * including schedule reports that turn each key of the query into a timetable.
 */
#include "core/datastore/sqlconditions.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportexpr.h"
#include "core/reports/reporttemplate.h"
#include "core/reports/starterreports.h"
#include "schoolfixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// --- which filter lists a statement enables

struct ListsCase {
    const char* sql;
    bool groupMode;
    ReportFilterLists expected; // student, instructor, class, room
};

// One run per ListsCase. Each assertion prints the statement, which is what tells the cases apart
// when one fails.
class FilterLists : public ::testing::TestWithParam<ListsCase> {};

TEST_P(FilterLists, FollowTheTableNamesOfTheStatement) {
    const ListsCase& c = GetParam();
    const ReportFilterLists got = EnabledReportFilters(QString::fromLatin1(c.sql), c.groupMode);
    EXPECT_EQ(got.student, c.expected.student) << c.sql;
    EXPECT_EQ(got.instructor, c.expected.instructor) << c.sql;
    EXPECT_EQ(got.klass, c.expected.klass) << c.sql;
    EXPECT_EQ(got.room, c.expected.room) << c.sql;
}

// The lists of all named tables add up: studentclasses gives student and class, and joining rooms
// adds room. Groups enable the student list in group mode only, because there the student selector
// holds a group.
INSTANTIATE_TEST_SUITE_P(
    Statements, FilterLists,
    ::testing::Values(
        ListsCase{"select * from classes", false, {false, true, true, true}},
        // StudentClasses names "classes" but is no class list: no instructor, no room
        ListsCase{"select * from studentclasses", false, {true, false, true, false}},
        ListsCase{"select * from students", false, {true, false, false, false}},
        ListsCase{"select * from attendance", false, {true, false, false, false}},
        ListsCase{"select * from gradebook", false, {true, false, false, false}},
        ListsCase{"select * from studentprereqs", false, {true, false, false, false}},
        ListsCase{"select * from groups", false, {false, false, false, false}},
        ListsCase{"select * from groups", true, {true, false, false, false}},
        ListsCase{"select * from requirements", false, {false, true, false, false}},
        ListsCase{"select * from instructors", false, {false, true, false, false}},
        ListsCase{"select * from rooms", false, {false, false, false, true}},
        ListsCase{"select * from studentclasses sc join rooms r on 1=1", false, {true, false, true, true}},
        ListsCase{"select * from accountsreceivable", false, {false, false, false, false}},
        ListsCase{"", false, {false, false, false, false}}));

// --- the filter condition

TEST(ReportFilterCondition, ClassAndTermGoBeforeOrderByJoinedWithAnd) {
    const QString s = "select * from classes order by class";
    ReportFilter f;
    // The quote inside the value must come out doubled, or it would end the SQL string early.
    f.klass = "ALG'1";
    f.term = "fall";
    const QString cond = ReportFilterCondition(s, EnabledReportFilters(s, false), f, false);
    EXPECT_EQ(cond, "Class = 'ALG''1' AND UPPER(Term) = UPPER('fall')");
    // This statement has no WHERE, so the condition brings its own. The next test starts from one
    // that has it, and there the condition is joined with AND. In both it must stand before ORDER
    // BY, or the SQL would not parse.
    EXPECT_EQ(AddWhereCondition(s, cond),
              "select * from classes  WHERE Class = 'ALG''1' AND UPPER(Term) = UPPER('fall') order by class");
}

// All four lists are off for this table, yet the term still applies: it depends on no list.
TEST(ReportFilterCondition, AccountsReceivableGetsTheTermCondition) {
    const QString s = "select * from accountsreceivable where paydate is null order by invoice";
    ReportFilter f;
    f.term = "F25";
    const QString cond = ReportFilterCondition(s, EnabledReportFilters(s, false), f, false);
    EXPECT_EQ(cond, "UPPER(Term) = UPPER('F25')");
    EXPECT_EQ(AddWhereCondition(s, cond),
              "select * from accountsreceivable where paydate is null  AND UPPER(Term) = UPPER('F25') order by invoice");
}

// The statement names classes, rooms and instructors, so one chosen instructor yields two
// conditions, Instructor for the class and InstructorID for the instructor table; the room does
// the same with Room and RoomID. The student is set too but leaves no trace, because its list is
// off.
TEST(ReportFilterCondition, EachListByItsOwnRule) {
    ReportFilter f;
    f.student = "S1";
    f.instructor = "I1";
    f.room = "R1";
    f.klass = "C1";
    // With the date filter on, a class qualifies when the day lies within its start and end dates,
    // both included, and the term is left out.
    f.dateFilter = ReportDateFilter::Date;
    f.date = QDate(2026, 3, 2);
    f.term = "ignored with the date filter";
    // The free condition ends in a line comment. The closing parenthesis therefore goes on a new
    // line; on the same line it would be part of the comment and the statement would stay open.
    f.sql = "Capacity > 3 -- a comment";
    const QString s = "select * from classes, rooms, instructors";
    EXPECT_EQ(ReportFilterCondition(s, EnabledReportFilters(s, false), f, false),
              "Instructor = 'I1' AND InstructorID = 'I1' AND Class = 'C1' AND Room = 'R1' AND RoomID = 'R1' AND "
              "StartDate <= '2026-03-02' AND EndDate >= '2026-03-02' AND (Capacity > 3 -- a comment\n)");
    // Disabled lists add nothing; a student in group mode is a group.
    const QString g = "select * from students";
    ReportFilter who;
    who.student = "G1";
    who.instructor = "I1";
    // The same selection gives a different column in each mode: the group in group mode, StudentID
    // otherwise. The instructor adds nothing because a statement on students does not enable that
    // list.
    EXPECT_EQ(ReportFilterCondition(g, EnabledReportFilters(g, true), who, true), "\"Group\" = 'G1'");
    EXPECT_EQ(ReportFilterCondition(g, EnabledReportFilters(g, false), who, false), "StudentID = 'G1'");
}

TEST(ReportKeyField, IsTheWordAfterSelectWithoutQuotes) {
    EXPECT_EQ(ReportKeyField("select \"group\" from groups"), "group");
    // The word ends at white space only, so a comma written directly after the name stays with it.
    EXPECT_EQ(ReportKeyField("  select   studentid, name from students"), "studentid,");
    EXPECT_EQ(ReportKeyField("select studentid from students"), "studentid");
    // A statement that does not start with select has no key field.
    EXPECT_EQ(ReportKeyField("update x"), "");
}

// --- user functions and expressions

TEST(ReportFunctions, EdgeValues) {
    // A schedule cell is one string: a color number, a tab and the text. Only the first tab
    // separates, so later ones stay in the text, and a string without a tab is text as a whole.
    EXPECT_EQ(ReportCellColor("255\tMath"), 255);
    EXPECT_EQ(ReportCellValue("255\tMath\tmore"), "Math\tmore");
    EXPECT_EQ(ReportCellValue("no tab"), "no tab");
    EXPECT_EQ(ReportCellValue(QVariant()), "");
    EXPECT_EQ(ReportDiv(7, 2), 3);
    // The quotient is cut toward zero; rounding down would give -4.
    EXPECT_EQ(ReportDiv(-7, 2), -3);
    EXPECT_EQ(ReportDiv("x", "4"), 0) << "text that is no number counts as 0";
    // 9.9 becomes 9 and 2.5 becomes 2, and 9 / 2 gives 4. Dividing first would give 3.96 and so 3.
    EXPECT_EQ(ReportDiv(9.9, 2.5), 4) << "both truncated first";
    EXPECT_THROW(ReportDiv(1, 0), ReportTemplateError);
    // "abc" counts as 0, which makes this a division by zero like the one above.
    EXPECT_THROW(ReportDiv(1, "abc"), ReportTemplateError);
    // The expected texts are built with the system locale. With the default set to C, a function
    // that formatted with the default locale fails here wherever the two differ.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ReportFormatDec(1234.5), QLocale::system().toString(1234.5, 'f', 2));
    EXPECT_EQ(ReportFormatDec("not a number"), QLocale::system().toString(0.0, 'f', 2));
    EXPECT_EQ(ReportFormatDec(QVariant()), QLocale::system().toString(0.0, 'f', 2));
    EXPECT_EQ(ReportFormatCurr(-2), QLocale::system().currencySymbol() + QLocale::system().toString(-2.0, 'f', 2));
    EXPECT_EQ(ReportFormatDate("2026-03-02"), QLocale::system().toString(QDate(2026, 3, 2), QLocale::ShortFormat));
    // A number is taken as days since 1899-12-30, so 2.0 is 1900-01-01. The part after the point
    // is the time of day, so 0.5 below is noon.
    EXPECT_EQ(ReportFormatDate(2.0), QLocale::system().toString(QDate(1900, 1, 1), QLocale::ShortFormat));
    EXPECT_EQ(ReportFormatDate(QVariant()), "");
    EXPECT_EQ(ReportFormatTime("13:05:00"), QLocale::system().toString(QTime(13, 5), QLocale::ShortFormat));
    EXPECT_EQ(ReportFormatTime(0.5), QLocale::system().toString(QTime(12, 0), QLocale::ShortFormat));
    // Text that cannot be read as a time is passed through unchanged, so the reader still sees
    // what was stored.
    EXPECT_EQ(ReportFormatTime("garbage"), "garbage");
}

// The context points to the dataset and does not own it, so d must live as long as c. Field values
// come from row 0, while aggregates run over rows 0 to 2, both ends included.
TEST(ReportExpressions, FieldsFunctionsAndAggregates) {
    ReportDataset d;
    d.name = "frxDBDataset1";
    d.columns = {"StudentID", "Last Name", "Amount"};
    d.rows = {{"S1", "O'Hara", 10.5}, {"S2", "Lee", 4}, {"S3", QVariant(), QVariant()}};
    ReportContext c;
    c.master = &d;
    // Registered in lower case, whereas the expression below writes frxDBDataset1: the name is
    // matched without regard to case.
    c.datasets.insert("frxdbdataset1", &d);
    c.row = 0;
    c.rangeFirst = 0;
    c.rangeLast = 2;
    c.page = 3;
    c.pagesText = "9";
    auto text = [&](const QString& t) { return ReportText(t).expand(c); };
    // "Students" is no registered dataset, yet the field is found in the master. A name with a
    // space needs the double quotes.
    EXPECT_EQ(text("[Students.\"Last Name\"], [studentid]"), "O'Hara, S1");
    // A doubled opening bracket prints one bracket and starts no expression.
    EXPECT_EQ(text("[frxDBDataset1.StudentID] [[x]"), "S1 [x]");
    EXPECT_EQ(text("Page [#Page] of [#Pages]"), "Page 3 of 9");
    // The empty Amount of S3 is skipped: the sum is 10.5 + 4, and COUNT(Amount) is 2. COUNT()
    // without an argument counts all 3 rows.
    EXPECT_EQ(text("[SUM(Amount)] [COUNT()] [COUNT(Amount)] [MAX(Amount)] [MIN(StudentID)]"), "14.5 3 2 10.5 S1");
    // The joined texts hold a space and no tab, so CellValue returns "1 x" whole and cellcolor
    // falls back to 16777215.
    EXPECT_EQ(text("[iif(Amount > 5, 'big', 'small')] [div(7, 2)] [CellValue('1' & ' x')] [cellcolor('255' & ' x')]"),
              "big 3 1 x 16777215");
    // Plus adds numbers but joins when one side is text that is no number, so "S1" + 1 is S11. The
    // & operator joins in any case.
    EXPECT_EQ(text("[Amount + 1] [StudentID + 1] [StudentID & Amount] [-Amount] [not (1 = 2)]"), "11.5 S11 S110.5 -10.5 True");
}

TEST(ReportExpressions, ErrorsAreClearAndNeverCrash) {
    // All of these must fail in the constructor, before there is any data. That lets a faulty text
    // be found without running the report.
    for (const char* bad : {"[Amount", "[(1 + 2]", "[NoSuchFn(1)]", "[DIV(1)]", "['open]", "[#Nope]", "[1 +]",
                            "[Students.]", "[)]"}) {
        try {
            ReportText t{QString::fromLatin1(bad)};
            ADD_FAILURE() << bad << " was accepted";
        } catch (const ReportTemplateError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << bad;
        }
    }
    ReportDataset d;
    d.columns = {"A"};
    d.rows = {{1}};
    ReportContext c;
    c.master = &d;
    try {
        // The text itself is well formed; whether a field exists is known only once a dataset is
        // there, so the error comes from expand(). The division by zero below is found at the same
        // stage.
        ReportText("[Missing]").expand(c);
        ADD_FAILURE() << "an unknown field was read";
    } catch (const ReportTemplateError& e) {
        EXPECT_TRUE(e.message().contains("\"Missing\"")) << e.message().toStdString();
    }
    EXPECT_THROW(ReportText("[1 / 0]").expand(c), ReportTemplateError);
}

// Expressions nested or chained without end, or aggregates inside aggregates, are refused when
// the text is read: parsing or evaluating them would overflow the stack or run for years.
TEST(ReportExpressions, EndlessNestingAndNestedAggregatesAreRefused) {
    // The reason is compared as well, so that a refusal on other grounds does not count. Messages
    // are shortened because the texts run to hundreds of thousands of characters.
    const auto refused = [](const QString& text, const char* reason) {
        try {
            ReportText t{text};
            ADD_FAILURE() << text.left(40).toStdString() << " was accepted";
        } catch (const ReportTemplateError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(reason))) << e.message().left(200).toStdString();
        }
    };
    const int n = 100000;
    refused("[" + QString(n, u'(') + "1" + QString(n, u')') + "]", "nested too deeply");
    refused("[" + QString(n, u'-') + "1]", "nested too deeply");
    refused("[" + QStringLiteral("not ").repeated(n) + "1]", "nested too deeply");
    // A flat chain without any parentheses is limited too, just like real nesting.
    refused("[1" + QStringLiteral("+1").repeated(n) + "]", "nested too deeply");
    refused("[" + QStringLiteral("UPPER(").repeated(n) + "'a'" + QString(n, u')') + "]", "nested too deeply");
    refused("[SUM(SUM(Amount))]", "SUM cannot contain another");
    // The inner aggregate is found below an operator as well as directly inside the call, and the
    // message names the outer one.
    refused("[COUNT(1 + MAX(Amount))]", "COUNT cannot contain another");

    // What people write stays well inside the limits.
    ReportDataset d;
    d.columns = {"Amount"};
    d.rows = {{2}, {3}};
    ReportContext c;
    c.master = &d;
    // The last row of the range is included, so both rows count: 5 * 100 / 3 is 166.67, and
    // COUNT() adds 2.
    c.rangeLast = 1;
    EXPECT_EQ(ReportText("[" + QString(50, u'(') + "1" + QString(50, u')') + "]").expand(c), "1");
    EXPECT_EQ(ReportText("[1" + QStringLiteral("+1").repeated(200) + "]").expand(c), "201");
    EXPECT_EQ(ReportText("[SUM(Amount) * 100 / MAX(Amount) + COUNT()]").expand(c), "168.666666666667");
}

// --- the template file

TEST(ReportTemplateFile, MalformedFilesAreRefusedWithTheirReason) {
    // Each pair is a file's text and a piece of the message it must produce. The pieces name the
    // place, such as the line, the band number or the object, so that whoever edits a template by
    // hand can find the fault.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"format\": \"Quorvin report\", \"bands\": [", "line 1"},
        {"garbage", "line 1, column"},
        {"[]", "not a report template"},
        {"{\"format\": \"something else\"}", "not a report template"},
        {"{\"format\": \"Quorvin report\", \"version\": 99}", "newer program"},
        {"{\"format\": \"Quorvin report\", \"bands\": [{\"type\": \"Nope\"}]}", "unknown band type \"Nope\""},
        {"{\"format\": \"Quorvin report\", \"bands\": [{\"type\": \"GroupHeader\"}]}", "needs a \"condition\""},
        {"{\"format\": \"Quorvin report\", \"bands\": [{\"type\": \"MasterData\", \"height\": -5}]}", "band 1"},
        {"{\"format\": \"Quorvin report\", \"bands\": [{\"type\": \"MasterData\", \"objects\": [{\"name\": \"M\", "
         "\"color\": \"red\"}]}]}",
         "object \"M\""},
        {"{\"format\": \"Quorvin report\", \"page\": {\"size\": \"B7\"}}", "\"size\""},
        {"{\"format\": \"Quorvin report\", \"page\": {\"margins\": [1, 2]}}", "margins"},
        {"{\"format\": \"Quorvin report\", \"variables\": {\"SQL\": [1]}}", "\"SQL\""},
    };
    for (const auto& [text, reason] : cases) {
        try {
            // The name is used for the message only; the content comes from the bytes.
            ParseReportTemplate(QByteArray(text), "x.fr3");
            ADD_FAILURE() << text << " was read";
        } catch (const ReportTemplateError& e) {
            EXPECT_TRUE(e.message().startsWith("The report template x.fr3 cannot be read: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(reason))) << e.message().toStdString() << " / " << reason;
        }
    }
    // A file that cannot be opened raises the same exception type as a malformed one, so callers
    // need one handler.
    EXPECT_THROW(LoadReportTemplate("/no/such/file.fr3"), ReportTemplateError);
}

// Comparing two saved forms, not the saved form with the starter text, leaves the starters free in
// their layout while still showing that saving loses nothing it wrote before.
TEST(ReportTemplateFile, EveryStarterTemplateReadsAndSavesBackTheSame) {
    const QStringList names = StarterReportNames();
    for (const char* expected : {"Student schedule.fr3", "Room schedule.fr3", "Instructor schedule.fr3",
                                 "Class roster.fr3", "Enrollment by class.fr3", "Instructor load.fr3",
                                 "Attendance summary.fr3", "Invoices due.fr3", "frReportCard.fr3"})
        EXPECT_TRUE(names.contains(expected)) << expected;
    for (const QString& name : names) {
        const ReportTemplate t = ParseReportTemplate(StarterReport(name), name);
        EXPECT_FALSE(t.bands.isEmpty()) << name.toStdString();
        const QByteArray again = SerializeReportTemplate(t);
        EXPECT_EQ(SerializeReportTemplate(ParseReportTemplate(again, name)), again) << name.toStdString();
        // Building the ReportText parses it, so a mistake in a starter's expression shows here
        // without any data.
        for (const ReportBand& b : t.bands)
            for (const ReportObject& o : b.objects) EXPECT_NO_THROW(ReportText{o.text}) << o.text.toStdString();
    }
    EXPECT_TRUE(ParseReportTemplate(StarterReport("Student schedule.fr3"), "s").isSchedule());
    EXPECT_FALSE(ParseReportTemplate(StarterReport("Class roster.fr3"), "s").isSchedule());
}

// --- preparing data against a real database

class ReportData : public qvtest::SchoolTest {
protected:
    // Students are added out of order, and their names sort differently from the order of entry,
    // so a test can tell query order from insertion order. S1 and S3 attend the Monday class, S2
    // the Tuesday one, and the two classes differ in term.
    void SetUp() override {
        SchoolTest::SetUp();
        addTime("08:00", "09:00");
        addTime("09:00", "10:00");
        addClass("C1", "Mo", "08:00", "09:00", "R1", -1, {}, "Chemistry", {}, 20, "F25");
        addClass("C2", "Tu", "09:00", "10:00", "R2", -1, {}, "Geography", {}, 20, "S26");
        addStudent("S2", "Bea");
        addStudent("S1", "Al");
        addStudent("S3", "Cy");
        enroll("S1", "C1");
        enroll("S2", "C2");
        enroll("S3", "C1");
    }
    // The lists are taken from the template's own statement, so a filter value set later takes
    // effect only if the statement supports it. Two days keep the timetable to two day columns.
    ReportRunInput input(const ReportTemplate& t) {
        ReportRunInput in;
        in.lists = EnabledReportFilters(t.statement(), false);
        in.timetable.daysOfWeek = "Mo,Tu";
        return in;
    }
    // A null string leaves the SQL variable unset, which is how the first test gets a template
    // without a statement.
    static ReportTemplate withSql(const QString& sql, bool schedule = false) {
        ReportTemplate t;
        if (!sql.isNull()) t.setVariable("SQL", sql);
        if (schedule) t.setVariable("Schedule", true);
        return t;
    }
};

TEST_F(ReportData, ATemplateWithoutSqlCannotRun) {
    ReportTemplate t = withSql(QString());
    try {
        PrepareReportData(t, *db, input(t));
        FAIL() << "ran without a statement";
    } catch (const ReportRunError& e) {
        // The message is the statement followed by fixed words, so with no statement it begins
        // with the space.
        EXPECT_EQ(e.message(), " is not valid SQL.");
    }
}

TEST_F(ReportData, AStatementOrFreeConditionTheDatabaseRejectsIsNotValidSql) {
    ReportTemplate t = withSql("SELECT * FROM NoSuchTable");
    // statement() returns the SQL in lower case, and the message quotes it that way.
    EXPECT_EQ(CheckReportStatement(*db, t.statement(), {}), "select * from nosuchtable is not valid SQL.");
    ReportTemplate ok = withSql("select * from Classes order by Class");
    EXPECT_EQ(CheckReportStatement(*db, ok.statement(), "Capacity >"), ok.statement() + " is not valid SQL.");
    // The condition tries to close its parenthesis and start a second statement. It must be
    // refused as a whole; the count below shows that both classes are still there.
    EXPECT_EQ(CheckReportStatement(*db, ok.statement(), "1=1); DELETE FROM Classes; --"),
              ok.statement() + " is not valid SQL.");
    EXPECT_EQ(CheckReportStatement(*db, ok.statement(), "Capacity > 3 -- note"), "");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Classes").toInt(), 2);
}

TEST_F(ReportData, FilterNarrowsTheRowsAndTheFreeConditionStaysOneUnit) {
    ReportTemplate t = withSql("select class, term from classes order by class");
    ReportRunInput in = input(t);
    in.filter.term = "f25";
    // The parentheses around the free condition matter here. Without them AND would bind first,
    // the OR would hold for every row, and C2 of the other term would come back too. The term
    // matches although it is typed in lower case.
    in.filter.sql = "1=1 OR 1=1";
    const ReportRunData data = PrepareReportData(t, *db, in);
    ASSERT_EQ(data.report.rows.size(), 1u);
    EXPECT_EQ(data.report.rows[0][0].toString(), "C1");
    EXPECT_EQ(data.report.name, "frxDBDataset1");
}

// The template is passed by reference and its frames are changed by the run, which is why t is
// examined again afterwards.
TEST_F(ReportData, AScheduleReportMakesOneTimetablePerKeyInQueryOrder) {
    ReportTemplate t = withSql("select StudentID from Students order by Name desc", true);
    t.bands.append(ReportBand{});
    t.bands.last().objects.append(ReportObject{});
    t.bands.last().objects.last().name = "Memo3";
    ReportObject memo9;
    memo9.name = "Memo9";
    t.bands.last().objects.append(memo9);
    const ReportRunData data = PrepareReportData(t, *db, input(t));
    EXPECT_EQ(data.report.columns.mid(0, 3), QStringList({"Key", "StartTime", "EndTime"}));
    // Three keys (Cy, Bea, Al by name descending), each a header row and two time rows.
    ASSERT_EQ(data.report.rows.size(), 9u);
    QStringList keys;
    // Notes a key whenever it changes from one row to the next, so a key whose rows were split up
    // would appear twice and fail the comparison.
    for (const QVariantList& r : data.report.rows)
        if (keys.isEmpty() || keys.last() != r[0].toString()) keys << r[0].toString();
    EXPECT_EQ(keys, QStringList({"S3", "S2", "S1"}));
    const int mo = int(data.report.columns.indexOf("Mo"));
    // Row 0 is the header of S3, so row 1 is that student's 08:00 row. Row 4 is the same hour for
    // S2, whose block starts at row 3. Cells carry a color before the text, hence ReportCellValue.
    EXPECT_TRUE(ReportCellValue(data.report.rows[1][mo]).contains("Chemistry")) << data.report.rows[1][mo].toString().toStdString();
    EXPECT_EQ(ReportCellValue(data.report.rows[4][mo]), "") << "S2 has no Monday class";
    // Memo1..Memo4 (two days + 2) are framed; Memo9 is not one of them.
    EXPECT_EQ(t.object("Memo3")->frame, int(FrameSide::All));
    EXPECT_EQ(t.object("Memo9")->frame, 0);
}

TEST_F(ReportData, WithNoLinesNoFrameIsChanged) {
    ReportTemplate t = withSql("select StudentID from Students", true);
    t.bands.append(ReportBand{});
    t.bands.last().objects.append(ReportObject{});
    t.bands.last().objects.last().name = "Memo1";
    ReportRunInput in = input(t);
    // With two days Memo1 is among the objects that get a frame, so the frame staying 0 is due to
    // this flag alone.
    in.noLines = true;
    PrepareReportData(t, *db, in);
    EXPECT_EQ(t.object("Memo1")->frame, 0);
}

TEST_F(ReportData, TheReportCardStatementRuns) {
    db->exec("INSERT INTO GradeBook (StudentID, ClassID, GradeDate, PercentGrade, LetterGrade) VALUES "
             "('S1','C1','2028-01-01',91,'A'), ('S2','C2','2026-01-01',70,'C')");
    // The grade of S1 is dated 2028, and the card applies no date limit. The grade of S2 must not
    // appear.
    const ReportDataset card = ReadReportDataset(*db, ReportCardStatement("S1"), "frxDBDataset2");
    EXPECT_EQ(card.columns, QStringList({"StudentID", "Name", "ClassID", "GradeDate", "PercentGrade", "LetterGrade", "Note"}));
    ASSERT_EQ(card.rows.size(), 1u);
    EXPECT_EQ(card.rows[0][1].toString(), "Al");
    // The quotes are data here as well, so no student matches and no row is returned.
    EXPECT_EQ(ReadReportDataset(*db, ReportCardStatement("x' OR '1'='1"), "g").rows.size(), 0u);
}

} // namespace
