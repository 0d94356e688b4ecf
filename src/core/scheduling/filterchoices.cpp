/*
 * Reads the lists and checks behind the schedule filter from the database, and copies the chosen
 * values into a TSchedule. The lists are plain key columns, and the student list alone depends on
 * who is logged in. A typed condition is tested by running it through ClassesForCondition and
 * FilterWhere; ApplyFilterValues does not run that test itself, so a caller that wants it calls
 * IsValidFilterSql first.
 */
#include "core/scheduling/filterchoices.h"

#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/schedule.h"

namespace qv {

namespace {

QStringList texts(const QVariantList& values) {
    QStringList out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out << v.toString();
    return out;
}

QStringList column(TDM& dm, const QString& sql, const QVariantList& binds = {}) {
    return texts(dm.DB.column(sql, binds));
}

} // namespace

QStringList StudentChoices(TDM& dm, bool groups, bool ordinaryUser, const QString& loginId) {
    // Group is an SQL keyword, so the column name needs its double quotes. This branch comes
    // before the user test, so the login plays no part for groups.
    if (groups) return column(dm, QStringLiteral("SELECT \"Group\" FROM Groups ORDER BY \"Group\""));
    if (ordinaryUser) {
        if (loginId.isEmpty()) return {};
        return column(dm, QStringLiteral("SELECT StudentID FROM Students WHERE StudentID = ?"), {loginId});
    }
    return column(dm, QStringLiteral("SELECT StudentID FROM Students ORDER BY StudentID"));
}

FilterChoices LoadFilterChoices(TDM& dm, bool groups, bool ordinaryUser, const QString& loginId) {
    FilterChoices c;
    c.rooms = column(dm, QStringLiteral("SELECT RoomID FROM Rooms ORDER BY RoomID"));
    c.classes = column(dm, QStringLiteral("SELECT Class FROM Classes ORDER BY Class"));
    c.students = StudentChoices(dm, groups, ordinaryUser, loginId);
    c.instructors = column(dm, QStringLiteral("SELECT InstructorID FROM Instructors ORDER BY InstructorID"));
    c.terms = column(dm, QStringLiteral("SELECT TermID FROM Terms ORDER BY TermID"));
    return c;
}

QStringList ClassTypeChoices(TDM& dm) {
    return column(dm, QStringLiteral("SELECT ClassType FROM ClassTypes ORDER BY ClassType"));
}

QString TermOfClassKey(TDM& dm, const QString& cls) {
    if (cls.isEmpty()) return {};
    return dm.DB.scalar(QStringLiteral("SELECT Term FROM Classes WHERE Class = ?"), {cls}).toString();
}

bool IsValidFilterSql(TDM& dm, const QString& condition) {
    TQuery q(dm.DB);
    try {
        // Checked the way every view applies it (for an ordinary user: on his own classes, with
        // only their columns).
        const ClassSource source = ClassesForCondition(condition);
        q.setSql(QStringLiteral("SELECT Security FROM ") + source.from + QStringLiteral(" WHERE ") +
                 FilterWhere(condition, {}));
        for (const QVariant& v : source.binds)
            q.addBindValue(v);
        // Opening runs the statement, so a condition the database rejects throws here and counts
        // as invalid; one that merely matches no row is valid.
        q.open();
    } catch (const EngineError&) {
        return false;
    }
    q.close();
    return true;
}

void ApplyFilterValues(TSchedule& s, const FilterValues& v) {
    // Term and date are not passed into this expression; they are kept in their own filter fields
    // below.
    s.Filter = TSchedule::BuildExpression(v.cls, v.room, v.student, v.instructor, v.sql);
    s.RoomFilter = v.room;
    s.ClassFilter = v.cls;
    s.InstructorFilter = v.instructor;
    s.StudentFilter = v.student;
    s.TermFilter = v.term;
    // An unset date gives an empty text, since toString returns one for an invalid QDate.
    s.DateFilter = v.date.toString(QStringLiteral("yyyy-MM-dd"));
    s.SQLFilter = v.sql;
    s.DateFilterType = v.dateFilterType;
}

} // namespace qv
