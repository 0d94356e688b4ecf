/*
 * Turns class times, classes and settings into the blocks of a weekly timetable. BuildTimetable
 * sets up day columns and row times, then adds breaks and classes; TimetableSelectionSql writes
 * the query that AddClassBlocks runs, and studentFacts supplies the filtered student's colour and
 * enrollments. Settings come from the running configuration or straight from a data folder, and
 * the building code sees only the resulting struct. Separate functions word the status panels,
 * pick a starting term and decide whether deleting a class is offered.
 */
#include "core/scheduling/timetablebuilder.h"

#include "core/common/datetimes.h"
#include "core/common/display.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/config/translate.h"
#include "core/datastore/database.h"
#include "core/datastore/query.h"
#include "core/datastore/sqlconditions.h"
#include "core/datastore/storage.h"
#include "core/scheduling/celltemplate.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/security/secure.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <optional>

namespace qv {

TimetableSettings TimetableSettings::fromConfig(const TConfig& config) {
    TimetableSettings s;
    s.daysOfWeek = config.DaysOfWeek;
    s.cellTemplate = config.ScheduleScript;
    s.timeFormat = config.TimeFormat;
    s.schedulingType = config.SchedulingType;
    s.tentativeUserScheduling = config.TentativeUserScheduling;
    s.isAdministrator = config.IsAdministrator;
    s.noLines = config.NoLines;
    return s;
}

// isAdministrator is not read from the file and keeps its default of true, so class blocks built
// from these settings are not fixed in place.
TimetableSettings TimetableSettings::fromDataFolder(const QString& folder) {
    TimetableSettings s;
    const QString ini = QDir(folder).filePath(QStringLiteral("Quorvin.Ini"));
    IniFile file(ini);
    const QString options = QStringLiteral("Options"), scheduler = QStringLiteral("Scheduler");
    // The stored template spells a line break as the text #13#10. The replacement runs on the
    // result of the read, so it covers the default text as well.
    s.cellTemplate = file.readString(options, QStringLiteral("ScheduleScript"),
                                     QStringLiteral("%Class%#13#10{Rm: %Room%#13#10}{Notes: %Notes%}"))
                         .replace(QLatin1String("#13#10"), QLatin1String("\r\n"));
    s.daysOfWeek = file.readString(scheduler, QStringLiteral("DaysOfWeek"), s.daysOfWeek);
    // The old weekend switch, applied as the program applies it when it next starts.
    if (file.readBool(options, QStringLiteral("HideWeekend"), false)) {
        // Only "Su," with the comma after it and ",Sa" with the comma before it are cut, three
        // characters each: "Su,Mo,Tu,We,Th,Fr,Sa" becomes "Mo,Tu,We,Th,Fr".
        if (const qsizetype su = s.daysOfWeek.indexOf(QStringLiteral("Su,")); su >= 0)
            s.daysOfWeek.remove(su, 3);
        if (const qsizetype sa = s.daysOfWeek.indexOf(QStringLiteral(",Sa")); sa >= 0)
            s.daysOfWeek.remove(sa, 3);
    }
    const int type = file.readInteger(scheduler, QStringLiteral("SchedulingType"), 0);
    s.schedulingType = (type < 0 || type > 0xFFFF) ? 0 : type;
    s.tentativeUserScheduling = file.readBool(options, QStringLiteral("TentativeUserScheduling"), false);
    s.noLines = file.readBool(options, QStringLiteral("NoLines"), false);
    s.timeFormat = Is24HourClock() ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn AMPM");
    return s;
}

QList<PlannerDay> TimetableDays(const QString& daysOfWeek, const QDate& today) {
    const QString todayCode = DayCodeOf(today);
    QList<PlannerDay> days;
    for (const QString& code : DayCodes(daysOfWeek))
        days << PlannerDay{code, code == todayCode};
    return days;
}

TimetableSelection TimetableSelectionSql(const TSchedule& schedule, bool showAllClasses) {
    static const QString columns =
        QStringLiteral("SELECT Classes.Class,Classes.ClassType,Classes.Days,Classes.Room,Classes.Instructor,"
                       "Classes.Color,Classes.StartTime,Classes.EndTime,Classes.Capacity,Classes.Description,"
                       "Classes.Notes FROM ");
    TimetableSelection s;
    // Showing all classes drops the filter but not the term or date condition.
    const FilterForm form = showAllClasses ? FilterForm() : ShownSelection(schedule);
    const QString term = schedule.TermDateCondition().trimmed();
    if (form.kind == FilterForm::Kind::Student || form.kind == FilterForm::Kind::StudentName) {
        s.sql =
            columns + QStringLiteral("StudentClasses SC JOIN Classes ON (SC.Class = Classes.Class) WHERE ");
        s.sql += form.kind == FilterForm::Kind::Student
                     ? QStringLiteral("SC.StudentID = ?")
                     : QStringLiteral("SC.StudentID = (SELECT StudentID FROM Students WHERE Name = ? "
                                      "ORDER BY Name, rowid LIMIT 1)");
        s.binds << form.value;
        // The student's value is bound first because its question mark comes first in the text.
        // The guard receives the same list, so anything it binds follows in the right order.
        s.sql += PersonalKeyGuard(QStringLiteral("SC.StudentID"), s.binds);
        if (!term.isEmpty()) s.sql += QStringLiteral(" AND ") + term;
        return s;
    }
    const QString filter = showAllClasses ? QString() : schedule.Filter;
    const ClassSource source = ClassesForCondition(filter);
    s.sql = columns + source.from;
    s.binds = source.binds;
    const QString where = FilterWhere(filter, term);
    if (!where.isEmpty()) s.sql += QStringLiteral(" WHERE ") + where;
    return s;
}

void AddBreakBlocks(PlannerModel& model, const QList<TimeRow>& breaks) {
    for (const TimeRow& b : breaks)
        for (int day = 0; day < model.dayCount(); ++day) {
            PlannerItem it;
            it.day = day;
            it.begin = b.startTime;
            it.end = b.endTime;
            it.text = day == 0 ? b.description : QString();
            it.color = ColorFromBgr(ColorSilver);
            it.textColor = ContrastTextColor(it.color);
            it.fixedPosition = true;
            it.background = true;
            model.addItem(it);
        }
}

namespace {

QTime timeOf(const QVariant& stored) {
    const QTime t = parseStorageTime(stored.toString());
    return t.isValid() ? t : QTime(0, 0);
}

// A two-column query as a lookup from the first column to the second.
QHash<QString, quint32> numbersByKey(TDatabase& db, const QString& sql) {
    TQuery q(db, sql);
    q.open();
    QHash<QString, quint32> colors;
    // A repeated key keeps the last row's number. Keys compare case-sensitively.
    for (const QVariantList& row : q.rows())
        colors.insert(row[0].toString(), quint32(row[1].toLongLong()));
    return colors;
}

// What the timetable needs to know of the filtered student. The members stay empty when no student
// is filtered or the user may not see him, and nothing is then coloured or marked on his account.
struct StudentFacts {
    std::optional<quint32> color;
    QSet<QString> classes;
    QSet<QString> tentative;
};

StudentFacts studentFacts(TDatabase& db, const TSchedule& schedule, const TimetableSettings& settings) {
    StudentFacts f;
    if (schedule.StudentFilter.isEmpty()) return f;
    // Another student's enrollments are his own business: an ordinary user sees only his own
    // marked (or a group's).
    if (!CurrentRights().mayActFor(schedule.StudentFilter) &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Groups\" WHERE \"Group\" = ?"), {schedule.StudentFilter})
                .toInt() == 0)
        return f;
    // Outside scheduling type 0 the student filter is looked up as a group, so the colour is the
    // group's. A NULL colour leaves the member unset.
    const QVariant color = settings.schedulingType == 0
                               ? db.scalar(QStringLiteral("SELECT Color FROM Students WHERE StudentID = ?"),
                                           {schedule.StudentFilter})
                               : db.scalar(QStringLiteral("SELECT Color FROM \"Groups\" WHERE \"Group\" = ?"),
                                           {schedule.StudentFilter});
    if (!color.isNull()) f.color = quint32(color.toLongLong());
    TQuery q(db, QStringLiteral("SELECT Class, Tentative FROM StudentClasses WHERE StudentID = ?"));
    q.addBindValue(schedule.StudentFilter);
    q.open();
    for (const QVariantList& row : q.rows()) {
        const QString cls = row[0].toString();
        f.classes.insert(cls);
        if (row[1].toLongLong() != 0) f.tentative.insert(cls);
    }
    return f;
}

} // namespace

// Runs every query before the first block is added, so one that throws leaves the model without
// class blocks. Each row then gets one colour and one prepared item, which is added again for each
// day column the class meets on.
int AddClassBlocks(PlannerModel& model, TDatabase& db, const TSchedule& schedule,
                   const TimetableSettings& settings, bool showAllClasses) {
    const TimetableSelection selection = TimetableSelectionSql(schedule, showAllClasses);
    TQuery q(db, selection.sql);
    for (const QVariant& v : selection.binds)
        q.addBindValue(v);
    q.open();
    if (q.isEmpty()) return 0;

    const QHash<QString, quint32> typeColors =
        numbersByKey(db, QStringLiteral("SELECT ClassType, Color FROM ClassTypes WHERE Color IS NOT NULL"));
    // Filled only for scheduling type 0, the one case in which the bold test below looks at it.
    QHash<QString, quint32> enrolled;
    if (settings.schedulingType == 0)
        enrolled = numbersByKey(db, QStringLiteral("SELECT Class, COUNT(*) FROM StudentClasses "
                                                   "WHERE Class IS NOT NULL GROUP BY Class"));
    const StudentFacts student = studentFacts(db, schedule, settings);
    const bool markTentative = settings.tentativeUserScheduling && !schedule.StudentFilter.isEmpty();

    // Positions in a result row. The order must match the column list in TimetableSelectionSql; a
    // column added or moved there shifts the values read here.
    enum {
        Class,
        ClassType,
        Days,
        Room,
        Instructor,
        Color,
        StartTime,
        EndTime,
        Capacity,
        Description,
        Notes
    };
    // Nothing below throws: the blocks go straight into the model.
    const QList<PlannerDay>& days = model.days();
    for (const QVariantList& row : q.rows()) {
        CellTemplateClass v;
        v.cls = row[Class].toString();
        v.description = row[Description].toString();
        v.room = row[Room].toString();
        v.instructor = row[Instructor].toString();
        v.notes = row[Notes].toString();
        const QString classDays = row[Days].toString();

        std::optional<quint32> color;
        if (showAllClasses) {
            // Show-all mode uses two colours, white for classes that fit one of the filter fields
            // and silver for the rest. Empty fields are passed over, otherwise a class without a
            // room would match an empty room filter.
            const bool matches =
                (!schedule.RoomFilter.isEmpty() && schedule.RoomFilter == v.room) ||
                (!schedule.ClassFilter.isEmpty() && schedule.ClassFilter == v.cls) ||
                (!schedule.InstructorFilter.isEmpty() && schedule.InstructorFilter == v.instructor) ||
                (!schedule.StudentFilter.isEmpty() && student.classes.contains(v.cls));
            color = matches ? ColorWhite : ColorSilver;
        } else {
            const bool ownColor = !row[Color].isNull();
            // The class type's colour wins, then the class's own, then the student's; with none
            // the item keeps its default colours. A red class whose type is blue shows blue;
            // without a type colour it shows red, even when the student has a colour.
            const auto type = typeColors.constFind(row[ClassType].toString());
            if (type != typeColors.constEnd())
                color = *type;
            else if (!ownColor && student.color)
                color = student.color;
            else if (ownColor)
                color = quint32(row[Color].toLongLong());
        }

        PlannerItem it;
        it.key = v.cls;
        it.begin = timeOf(row[StartTime]);
        it.end = timeOf(row[EndTime]);
        it.text = ExpandCellTemplate(settings.cellTemplate, v);
        if (color) {
            it.color = ColorFromBgr(*color);
            it.textColor = ContrastTextColor(it.color);
        }
        // Under scheduling type 0 bold means full: with a capacity of 20, 19 enrollments stay
        // plain and 20 turn bold. A class without enrollments has no entry and counts as 0, and a
        // NULL capacity also reads as 0. Under other types every class is bold.
        it.bold = settings.schedulingType != 0 || enrolled.value(v.cls) >= row[Capacity].toLongLong();
        it.image = markTentative && student.tentative.contains(v.cls);
        it.fixedPosition = !settings.isAdministrator;
        // A class with the days "Mo,We" adds two items that share the key and differ only in the
        // day. One that meets on none of the shown days adds nothing.
        for (int d = 0; d < days.size(); ++d)
            if (MeetsOnDay(classDays, days[d].caption)) {
                it.day = d;
                model.addItem(it);
            }
    }
    // Counts rows, not blocks: a class on three days counts once, and a class on no shown day
    // still counts.
    return q.recordCount();
}

PlannerModel BuildTimetable(TDatabase& db, const TSchedule& schedule, const TimetableSettings& settings,
                            bool showAllClasses, const QDate& today) {
    PlannerModel model;
    // Days go in first because both Add functions loop over the model's day columns and would add
    // nothing without them.
    model.setDays(TimetableDays(settings.daysOfWeek, today));
    model.setRowTimes(TimetableRowTimes(ReadTimeRows(db)));
    AddBreakBlocks(model, ReadBreakTimes(db));
    AddClassBlocks(model, db, schedule, settings, showAllClasses);
    return model;
}

TimetableStatus TimetableStatusTexts(const TSchedule& schedule) {
    TimetableStatus s;
    s.filter = schedule.Description();
    s.termOrDate = schedule.DateFilterType == 1
                       ? TranslateText(QStringLiteral("Date")) + QStringLiteral(": ") + schedule.DateFilter
                       : TranslateText(QStringLiteral("Term")) + QStringLiteral(": ") + schedule.TermFilter;
    return s;
}

QString CurrentTerm(TDatabase& db, const QDate& today) {
    const QString day = FormatIsoDate(today);
    const QString withTerm = QStringLiteral(" Term IS NOT NULL AND Term <> ''");
    // Tried in order: classes running on the day, the next to start, the last to have ended. Each
    // query gets the day twice; the first needs both, and in the other two the CAST test only uses
    // up the second value. If three running classes have FALL and two have SPRING, FALL is chosen;
    // an equal count goes to the term that sorts first.
    const QString queries[] = {
        QStringLiteral("SELECT Term FROM Classes WHERE") + withTerm +
            QStringLiteral(" AND StartDate <= ? AND EndDate >= ? GROUP BY Term ORDER BY COUNT(*) DESC, Term "
                           "LIMIT 1"),
        QStringLiteral("SELECT Term FROM Classes WHERE") + withTerm +
            QStringLiteral(" AND StartDate > ? AND CAST(? AS TEXT) IS NOT NULL ORDER BY StartDate, Term LIMIT 1"),
        QStringLiteral("SELECT Term FROM Classes WHERE") + withTerm +
            QStringLiteral(" AND EndDate < ? AND CAST(? AS TEXT) IS NOT NULL ORDER BY EndDate DESC, Term LIMIT 1"),
    };
    for (const QString& sql : queries) {
        const QVariant term = db.scalar(sql, {day, day});
        if (!term.isNull()) return term.toString();
    }
    // Reached when none of the queries found a term. With an empty Terms table the null result
    // becomes an empty string.
    return db.scalar(QStringLiteral("SELECT TermID FROM Terms ORDER BY TermID LIMIT 1")).toString();
}

// Users who are not administrators get the command only while the student filter is set.
bool DeleteClassAllowed(const TSchedule& schedule, bool isAdministrator) {
    return isAdministrator || !schedule.StudentFilter.isEmpty();
}

} // namespace qv
