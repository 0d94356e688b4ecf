/*
 * Plans and carries out the changes that timetable commands make to classes and enrollments.
 * PlanClassRemoval only decides, from the filter, what a removal means; RemoveClass then does it
 * and returns what was really done. Edits of a class go through editClass, which finds the row in
 * the shared Classes component and posts it there. The time functions are pure arithmetic: their
 * result is meant to pass CheckClassTimes before SetClassTimes writes it, as the writing step
 * tests for no conflict. These calls move the cursor of the shared components and drop their
 * range, filter and index without restoring them.
 */
#include "core/scheduling/placement.h"

#include "core/datastore/datamodule.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/schedule.h"

namespace qv {

namespace {

// The class's row in the shared Classes component, by its primary key.
bool locateClass(TDM& dm, const QString& cls) {
    TTable& t = dm.tblClasses;
    if (!t.active() && !dm.OpenTable(t)) return false;
    // A leftover range or filter could hide the row, and another index would make findKey compare
    // the key with the wrong field.
    t.cancelRange();
    t.setFilter({});
    t.setIndexName({});
    return t.findKey({cls});
}

// Sets fields of the class and posts; a refused post leaves the row as it was.
template <typename Fn> bool editClass(TDM& dm, const QString& cls, Fn&& set) {
    // False means only that the class was not found; a failed edit throws. The setter runs inside
    // the try block, so an exception from it also cancels the edit and does not leave the shared
    // component in edit mode.
    if (!locateClass(dm, cls)) return false;
    TTable& t = dm.tblClasses;
    t.edit();
    try {
        set(t);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    t.flushBuffers();
    return true;
}

// An invalid time counts as 0, the same as midnight, so the functions below treat a missing time
// and 00:00 alike.
int msecs(const QTime& t) {
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

} // namespace

// Touches no data, so a caller can look at the step before taking it. The form of the shown filter
// decides first; the separate key filters count only when that form is a plain condition, or when
// all classes are shown and the block is highlighted.
RemovalStep PlanClassRemoval(const TSchedule& filter, bool showAllClasses, bool highlighted) {
    if (showAllClasses && !highlighted) return {};
    if (!showAllClasses) {
        const FilterForm shown = ShownSelection(filter);
        switch (shown.kind) {
        case FilterForm::Kind::Instructor:
            return {ClassRemoval::InstructorUnassigned, shown.value};
        case FilterForm::Kind::Room:
            return {ClassRemoval::RoomUnassigned, shown.value};
        case FilterForm::Kind::Student:
            return {ClassRemoval::EnrollmentDropped, shown.value};
        case FilterForm::Kind::StudentName:
            return {}; // a name, not a key: nothing safe to drop
        case FilterForm::Kind::Class:
            return {ClassRemoval::ClassDeleted, {}};
        case FilterForm::Kind::Condition:
            break;
        }
    }
    // The first key that is set wins: with both an instructor and a room filter the class loses
    // its instructor and keeps its room. Only without any of the three keys is the class itself
    // deleted.
    if (!filter.InstructorFilter.isEmpty())
        return {ClassRemoval::InstructorUnassigned, filter.InstructorFilter};
    if (!filter.RoomFilter.isEmpty()) return {ClassRemoval::RoomUnassigned, filter.RoomFilter};
    if (!filter.StudentFilter.isEmpty()) return {ClassRemoval::EnrollmentDropped, filter.StudentFilter};
    return {ClassRemoval::ClassDeleted, {}};
}

ClassRecords CountClassRecords(TDM& dm, const QString& cls) {
    // The same key is bound for each table, but its column is called Class in StudentClasses and
    // ClassID in the other two.
    const auto count = [&](const char* sql) { return dm.DB.scalar(QLatin1String(sql), {cls}).toInt(); };
    ClassRecords r;
    r.enrolled = count("SELECT COUNT(*) FROM StudentClasses WHERE Class = ?");
    r.attendance = count("SELECT COUNT(*) FROM Attendance WHERE ClassID = ?");
    r.grades = count("SELECT COUNT(*) FROM GradeBook WHERE ClassID = ?");
    return r;
}

namespace {

ClassRemoval deleteClassAndEnrollments(TDM& dm, const QString& cls) {
    // Positions the component on the class, which is the row deleteRecord removes further down.
    // Code added in between must not move that cursor.
    if (!locateClass(dm, cls)) return ClassRemoval::Nothing;
    // Listeners hear of the class and its enrollments once the transaction is over.
    const NoticeBatch batch(dm.Changes);
    // Declared after the batch and so destroyed before it, which is what puts the end of the
    // transaction ahead of the notices.
    TransactionGuard tx(dm.DB);
    // Counted inside the transaction, so nobody adds a record between the count and the delete.
    const ClassRecords records = CountClassRecords(dm, cls);
    // Nothing has been written at this point, so returning here leaves the class and its
    // enrollments as they were.
    if (records.attendance > 0 || records.grades > 0) return ClassRemoval::Nothing;
    try {
        dm.DB.exec(QStringLiteral("DELETE FROM StudentClasses WHERE Class = ?"), {cls});
        // The enrollments are deleted by plain SQL and not through their component, so the change
        // is announced by hand here and the component is refreshed after the commit.
        dm.Changes.announce(DataChange::Enrollments);
        dm.tblClasses.deleteRecord();
        tx.commit();
    } catch (...) {
        tx.rollback();
        // Comes after the rollback, so the component reads the restored rows and not the state of
        // the failed delete.
        dm.tblClasses.refresh();
        throw;
    }
    if (dm.tblStudentClasses.active()) dm.tblStudentClasses.refresh();
    return ClassRemoval::ClassDeleted;
}

} // namespace

// Returns the step's action only when a row was found and changed; a class or enrollment that no
// longer exists gives Nothing, not an error.
ClassRemoval RemoveClass(TDM& dm, const RemovalStep& step, const QString& cls) {
    switch (step.action) {
    case ClassRemoval::Nothing:
        return ClassRemoval::Nothing;
    case ClassRemoval::InstructorUnassigned:
        return editClass(dm, cls, [](TTable& t) { t.clear(QStringLiteral("Instructor")); })
                   ? ClassRemoval::InstructorUnassigned
                   : ClassRemoval::Nothing;
    case ClassRemoval::RoomUnassigned:
        return editClass(dm, cls, [](TTable& t) { t.clear(QStringLiteral("Room")); })
                   ? ClassRemoval::RoomUnassigned
                   : ClassRemoval::Nothing;
    case ClassRemoval::EnrollmentDropped: {
        TTable& sc = dm.tblStudentClasses;
        if (!sc.active() && !dm.OpenTable(sc)) return ClassRemoval::Nothing;
        sc.cancelRange();
        sc.setFilter({});
        sc.setIndexName({});
        // The values follow the order of the primary key, student first and then class.
        if (!sc.findKey({step.key, cls})) return ClassRemoval::Nothing;
        sc.deleteRecord();
        sc.flushBuffers();
        return ClassRemoval::EnrollmentDropped;
    }
    case ClassRemoval::ClassDeleted:
        return deleteClassAndEnrollments(dm, cls);
    }
    return ClassRemoval::Nothing;
}

ClassRemoval RemoveClassForFilter(TDM& dm, const TSchedule& filter, const QString& cls) {
    return RemoveClass(dm, PlanClassRemoval(filter, false, false), cls);
}

// A refused post cancels the new row before the exception goes on, so the shared component is not
// left with a half-entered enrollment.
void AddStudentClass(TDM& dm, const QString& student, const QString& cls, bool tentative) {
    TTable& sc = dm.tblStudentClasses;
    if (!sc.active()) dm.OpenTable(sc);
    sc.append();
    try {
        sc.setValue(QStringLiteral("StudentID"), student);
        sc.setValue(QStringLiteral("Class"), cls);
        sc.setValue(QStringLiteral("Paid"), false);
        sc.setValue(QStringLiteral("Tentative"), tentative);
        sc.post();
    } catch (...) {
        sc.cancel();
        throw;
    }
    sc.flushBuffers();
}

bool SetClassRoom(TDM& dm, const QString& cls, const QString& room) {
    return editClass(dm, cls, [&](TTable& t) { t.setValue(QStringLiteral("Room"), room); });
}

bool SetClassInstructor(TDM& dm, const QString& cls, const QString& instructor) {
    return editClass(dm, cls, [&](TTable& t) { t.setValue(QStringLiteral("Instructor"), instructor); });
}

bool InstructorHasClash(TDM& dm, const QString& cls, const QString& instructor) {
    const std::optional<ClassSlot> c = LoadClassSlot(dm, cls);
    if (!c) return false;
    TQuery q(dm.DB, QStringLiteral("SELECT Class FROM Classes WHERE Instructor = ?"));
    q.addBindValue(instructor);
    q.open();
    QStringList keys;
    for (bool ok = q.first(); ok; ok = q.next())
        keys << q.text(QStringLiteral("Class"));
    // The keys are gathered first so that all the slots are loaded with one call. The first clash
    // ends the search.
    for (const ClassSlot& other : LoadClassSlots(dm, keys))
        if (ClassesClash(*c, other)) return true;
    return false;
}

// With an old block of 09:00 to 10:30, a new 00:00 to 12:00 gives 10:30 to 12:00, and a new 13:00
// to 00:00 gives 13:00 to 14:30. When both new times are set they are used as they are, so the
// length may change.
PlacementTimes MovedClassTimes(const QTime& oldBegin, const QTime& oldEnd, const QTime& newBegin,
                               const QTime& newEnd) {
    const int length = msecs(oldEnd) - msecs(oldBegin);
    int start = msecs(newBegin);
    int end = msecs(newEnd);
    if (start == 0) start = end - length;
    if (end == 0) end = start + length;
    // Keeps the result within one day, up to its last millisecond, since a negative or larger
    // value would give an invalid QTime.
    const auto clamp = [](int ms) { return QTime::fromMSecsSinceStartOfDay(std::clamp(ms, 0, 86399999)); };
    return {clamp(start), clamp(end)};
}

// With an old block of 09:00 to 10:30 dropped on a row of 13:00 to 13:45, the result is 13:00 to
// 14:30; the row's end is ignored because its begin is set.
PlacementTimes DraggedClassTimes(const QTime& oldBegin, const QTime& oldEnd, const QTime& newBegin,
                                 const QTime& newEnd) {
    const int length = msecs(oldEnd) - msecs(oldBegin);
    const int start = msecs(newBegin) != 0 ? msecs(newBegin) : msecs(newEnd) - length;
    const auto clamp = [](int ms) { return QTime::fromMSecsSinceStartOfDay(std::clamp(ms, 0, 86399999)); };
    // Each end is limited separately, so a 90-minute class dropped at 23:00 is cut off at the end
    // of the day.
    return {clamp(start), clamp(start + length)};
}

TimeConflict CheckClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end) {
    if (!locateClass(dm, cls)) return TimeConflict::None;
    // Both values are copied while the component stands on the class, so the checks do not depend
    // on where its cursor goes afterwards. When room and instructor are both taken, Room is
    // reported.
    const QString room = dm.tblClasses.text(QStringLiteral("Room"));
    const QString instructor = dm.tblClasses.text(QStringLiteral("Instructor"));
    if (RoomHasClassAtTime(dm, cls, room, start, end)) return TimeConflict::Room;
    if (InstructorHasClassAtTime(dm, cls, instructor, start, end)) return TimeConflict::Instructor;
    return TimeConflict::None;
}

bool SetClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end) {
    // Both times are set in one edit and posted together, so the save rules see the new pair and
    // not a new start with the old end.
    return editClass(dm, cls, [&](TTable& t) {
        t.setValue(QStringLiteral("StartTime"), start);
        t.setValue(QStringLiteral("EndTime"), end);
    });
}

} // namespace qv
