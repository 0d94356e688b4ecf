/*
 * Turns a report template and the chosen filters into the rows the report prints.
 * PrepareReportData leads the way: it tests the template's statement, derives conditions from the
 * table names found in its text and adds them. A plain report is then read directly. For a
 * schedule report the statement only yields keys, and BuildScheduleDataset fills a timetable grid
 * for each key, collects the grids in a schedule table and reads that back. Engine errors on the
 * way leave as ReportRunError.
 */
#include "core/reports/reportdata.h"

#include "core/common/busycursor.h"
#include "core/common/strings.h"
#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/schema.h"
#include "core/datastore/serverdialect.h"
#include "core/datastore/sqlconditions.h"
#include "core/datastore/table.h"
#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv {

namespace {

// A case-sensitive substring search: "Students" in a statement does not match "students", while
// "classes" is also found inside "studentclasses".
bool holdsAny(const QString& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.contains(QLatin1String(w))) return true;
    return false;
}

// Only the value is quoted, so the field name must come from code.
QString equals(const char* field, const QString& value) {
    return QLatin1String(field) + QStringLiteral(" = ") + QuotedSql(value);
}

QString termCondition(const ReportFilter& f) {
    return QStringLiteral("UPPER(Term) = UPPER(") + QuotedSql(f.term) + QLatin1Char(')');
}

// Both ends count: a class that starts or ends on the chosen day is included.
QString dateCondition(const ReportFilter& f) {
    const QString day = QuotedSql(f.date.toString(QStringLiteral("yyyy-MM-dd")));
    return QStringLiteral("StartDate <= ") + day + QStringLiteral(" AND EndDate >= ") + day;
}

// The free condition as one unit, so that nothing joined to it changes what it means.
QString freeUnit(const QString& typed) {
    return IsBlank(typed) ? QString() : ConditionUnit(typed);
}

} // namespace

ReportFilterLists EnabledReportFilters(const QString& s, bool groupMode) {
    ReportFilterLists l;
    l.student = holdsAny(s, {"attendance", "studentclasses", "studentprereqs", "students", "gradebook"}) ||
                (groupMode && s.contains(QLatin1String("groups")));
    // Instructor and room filters need the classes table itself, so the "classes" inside
    // "studentclasses" must not switch them on.
    const bool classesAlone = s.contains(QLatin1String("classes")) && !s.contains(QLatin1String("studentclasses"));
    l.instructor = classesAlone || holdsAny(s, {"requirements", "instructors"});
    l.klass = s.contains(QLatin1String("classes"));
    l.room = classesAlone || s.contains(QLatin1String("rooms"));
    return l;
}

QString ReportFilterCondition(const QString& s, const ReportFilterLists& enabled, const ReportFilter& f,
                              bool groupMode) {
    QString c;
    if (enabled.student && !f.student.isEmpty()) {
        // Only one of the two branches applies. In group mode the chosen value is a group and is
        // compared with the Group column, even for a students statement; other student tables
        // still compare StudentID.
        if (groupMode && holdsAny(s, {"groups", "students"}))
            c = JoinConditions(c, equals("\"Group\"", f.student));
        else if (holdsAny(s, {"attendance", "studentclasses", "studentprereqs", "students", "gradebook"}))
            c = JoinConditions(c, equals("StudentID", f.student));
    }
    if (enabled.instructor && !f.instructor.isEmpty()) {
        // The leading blank keeps "studentclasses" from matching. These tests are independent, so
        // a statement naming several of the tables gets a condition for each.
        if (s.contains(QLatin1String(" classes"))) c = JoinConditions(c, equals("Instructor", f.instructor));
        if (s.contains(QLatin1String("requirements"))) c = JoinConditions(c, equals("InstructorID", f.instructor));
        if (s.contains(QLatin1String("instructors"))) c = JoinConditions(c, equals("InstructorID", f.instructor));
    }
    if (enabled.klass && !f.klass.isEmpty() && holdsAny(s, {" classes", "studentclasses"}))
        c = JoinConditions(c, equals("Class", f.klass));
    if (enabled.room && !f.room.isEmpty()) {
        if (s.contains(QLatin1String(" classes"))) c = JoinConditions(c, equals("Room", f.room));
        if (s.contains(QLatin1String("rooms"))) c = JoinConditions(c, equals("RoomID", f.room));
    }
    // The term also limits accounts receivable rows, whereas the date below applies to classes
    // only.
    if (f.dateFilter == ReportDateFilter::Term && !f.term.isEmpty() &&
        (s.contains(QLatin1String(" classes")) || s.contains(QLatin1String("accountsreceivable"))))
        c = JoinConditions(c, termCondition(f));
    if (f.dateFilter == ReportDateFilter::Date && f.date.isValid() && s.contains(QLatin1String(" classes")))
        c = JoinConditions(c, dateCondition(f));
    return JoinConditions(c, freeUnit(f.sql));
}

// Unlike ReportFilterCondition, this does not look at the statement: the condition is meant for
// the classes that fill the timetable, not for the query that lists the keys.
QString ReportScheduleDateCondition(const ReportFilter& f) {
    if (f.dateFilter == ReportDateFilter::Term) return f.term.isEmpty() ? QString() : termCondition(f);
    return f.date.isValid() ? dateCondition(f) : QString();
}

QString ReportKeyField(const QString& statement) {
    const int at = int(statement.indexOf(QLatin1String("select ")));
    if (at < 0) return {};
    // The +1 makes the position one-based and 7 is the length of "select ", so "select studentid
    // from students" starts at 8 and yields studentid. Quotes are dropped, and a statement without
    // "select " has no key.
    return NextWord(statement, at + 1 + 7).remove(QLatin1Char('"'));
}

QString CheckReportStatement(TDatabase& db, const QString& statement, const QString& freeCondition) {
    const QString invalid = statement + QStringLiteral(" is not valid SQL.");
    if (statement.trimmed().isEmpty()) return invalid;
    // The typed condition is examined on its own before it is joined to the statement.
    if (!IsBlank(freeCondition) && !ConditionUnitProblem(freeCondition).isEmpty()) return invalid;
    try {
        db.requireConnected();
        QSqlQuery q(db.sqlDatabase());
        q.setForwardOnly(true);
        // The statement is really run, with the free condition but without the list filters.
        if (!q.exec(FormsOf(db.dialect()).statementText(AddWhereCondition(statement, freeUnit(freeCondition)))))
            return invalid;
        // Some errors only show when the first row is fetched, so executing alone is not test
        // enough.
        q.next();
        if (q.lastError().type() != QSqlError::NoError) return invalid;
    } catch (const EngineError&) {
        return invalid;
    }
    return {};
}

void FrameScheduleCells(ReportTemplate& t, int dayCount) {
    // Two cells are framed beyond the day columns: five days cover Memo1 to Memo7. Names the
    // template lacks are skipped.
    for (int i = 1; i <= dayCount + 2; ++i)
        if (ReportObject* o = t.object(QStringLiteral("Memo%1").arg(i))) o->frame = int(FrameSide::All);
}

// The inner join leaves out grades whose student has no row in Students.
QString ReportCardStatement(const QString& student) {
    return QStringLiteral("SELECT G.StudentID,Name,ClassID,GradeDate,PercentGrade,LetterGrade,Note From GradeBook G "
                          "JOIN Students S ON(G.StudentID=S.StudentID) WHERE G.StudentID=") +
           QuotedSql(student) + QStringLiteral(" ORDER BY GradeDate, ClassID");
}

ReportDataset BuildScheduleDataset(TDatabase& db, const TimetableSettings& settings, const QStringList& keys,
                                   const QString& classList, const QString& dateCondition,
                                   const std::function<QString(const QString&)>& filterOf, TTable* schedule) {
    try {
        // Declared before privateTable so that it is destroyed after it; the table refers to this
        // database. It is connected only when the caller passes no schedule table.
        TDatabase privateMemory(QStringLiteral("ReportSchedule"));
        std::unique_ptr<TTable> privateTable;
        if (!schedule) {
            privateMemory.connectInMemory();
            CreateTable(privateMemory, ScheduleTableDef());
            privateTable = std::make_unique<TTable>(privateMemory, ScheduleTableDef().name);
            privateTable->open();
            schedule = privateTable.get();
        } else {
            if (!schedule->active()) schedule->open();
            // The caller's table loses its earlier rows. They are deleted by a statement that
            // bypasses the table component, so the component is refreshed afterwards.
            schedule->database().exec(QStringLiteral("DELETE FROM ") + ScheduleTableDef().name);
            schedule->refresh();
        }
        ScheduleGrid grid;
        LoadTimeRows(grid, ReadTimeRows(db), settings.timeFormat);
        SetDayColumns(grid, DayCodes(settings.daysOfWeek));
        for (const QString& v : keys) {
            // One grid serves all keys, with time rows and day columns set up once before the
            // loop. Without clearing, entries of the previous key could show up in the next
            // timetable.
            ClearScheduleGrid(grid);
            const GridFillResult filled =
                FillAllDayColumns(grid, classList, dateCondition, filterOf(v), db, settings.cellTemplate);
            // One rejected filter ends the whole run instead of leaving that key out.
            if (filled.filterRejected) throw ReportRunError(filled.rejection);
            CopyGridToSchedule(grid, v, *schedule);
        }
        // Ordering by row identity keeps the timetables in the order of the keys, as they were
        // copied in.
        return ReadReportDataset(schedule->database(),
                                 QStringLiteral("SELECT * FROM ") + ScheduleTableDef().name + QStringLiteral(" ORDER BY ") +
                                     schedule->database().dialect().rowId(),
                                 QLatin1String(ReportDataset1));
    } catch (const EngineError& e) {
        throw ReportRunError(e.message());
    }
}

ReportDataset ScheduleLineDataset(TDatabase& db, const TimetableSettings& settings, const QString& line,
                                  const QString& key, TTable* schedule) {
    const bool groups = settings.schedulingType != 0;
    // A single key is drawn from a given set of classes: the tabs of the line become the commas of
    // the class list, and no date condition applies.
    return BuildScheduleDataset(
        db, settings, {key}, QString(line).replace(QLatin1Char('\t'), QLatin1Char(',')), QString(),
        [groups](const QString& v) {
            return (groups ? QStringLiteral("WHERE Group=") : QStringLiteral("WHERE StudentID=")) + QuotedSql(v);
        },
        schedule);
}

ReportRunData PrepareReportData(ReportTemplate& t, TDatabase& db, const ReportRunInput& in, TTable* schedule,
                                int maxRows, int maxKeys) {
    ReportRunData out;
    out.general = in.general;
    // The general dataset gets this fixed name whatever name the input carried.
    out.general.name = QLatin1String(ReportDataset2);
    const QString s = t.statement();
    // Checking comes first, so a bad statement or typed condition is reported before anything is
    // read or the template's frames are changed.
    if (const QString bad = CheckReportStatement(db, s, in.filter.sql); !bad.isEmpty()) throw ReportRunError(bad);

    const bool groupMode = in.timetable.schedulingType != 0;
    const QString f = ReportFilterCondition(s, in.lists, in.filter, groupMode);
    const QString key = ReportKeyField(s);
    out.statement = AddWhereCondition(s, f);
    try {
        if (!t.isSchedule()) {
            out.report = ReadReportDataset(db, out.statement, QLatin1String(ReportDataset1), maxRows);
            return out;
        }
        const BusyCursor busy;
        if (!in.noLines) FrameScheduleCells(t, int(DayCodes(in.timetable.daysOfWeek).size()));
        const QString dateCondition = ReportScheduleDateCondition(in.filter);
        QStringList keys;
        // The first column of each row is the key, which matches ReportKeyField taking the first
        // selected word. Here the row limit is maxKeys, so it bounds the number of timetables and
        // not the printed rows.
        for (const QVariantList& row : ReadReportDataset(db, out.statement, QStringLiteral("keys"), maxKeys).rows)
            keys << row.value(0).toString();
        // The class list stays empty and each key selects its own classes: studentid and S1 give
        // studentid='S1'. Capturing key by reference works because the function is used only
        // during this call.
        out.report = BuildScheduleDataset(db, in.timetable, keys, QString(), dateCondition,
                                          [&key](const QString& v) { return key + QLatin1Char('=') + QuotedSql(v); },
                                          schedule);
        return out;
    } catch (const EngineError& e) {
        throw ReportRunError(e.message());
    }
}

} // namespace qv
