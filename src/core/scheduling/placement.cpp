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
    t.cancelRange();
    t.setFilter({});
    t.setIndexName({});
    return t.findKey({cls});
}

// Sets fields of the class and posts; a refused post leaves the row as it was.
template <typename Fn> bool editClass(TDM& dm, const QString& cls, Fn&& set) {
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

int msecs(const QTime& t) {
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

} // namespace

ClassRemoval RemoveClassForFilter(TDM& dm, const TSchedule& filter, const QString& cls) {
    if (!filter.InstructorFilter.isEmpty())
        return editClass(dm, cls, [](TTable& t) { t.clear(QStringLiteral("Instructor")); })
                   ? ClassRemoval::InstructorUnassigned
                   : ClassRemoval::Nothing;
    if (!filter.RoomFilter.isEmpty())
        return editClass(dm, cls, [](TTable& t) { t.clear(QStringLiteral("Room")); })
                   ? ClassRemoval::RoomUnassigned
                   : ClassRemoval::Nothing;
    if (!filter.StudentFilter.isEmpty()) {
        TTable& sc = dm.tblStudentClasses;
        if (!sc.active() && !dm.OpenTable(sc)) return ClassRemoval::Nothing;
        sc.cancelRange();
        sc.setFilter({});
        sc.setIndexName({});
        if (!sc.findKey({filter.StudentFilter, cls})) return ClassRemoval::Nothing;
        sc.deleteRecord();
        sc.flushBuffers();
        return ClassRemoval::EnrollmentDropped;
    }
    if (!locateClass(dm, cls)) return ClassRemoval::Nothing;
    dm.tblClasses.deleteRecord();
    dm.tblClasses.flushBuffers();
    return ClassRemoval::ClassDeleted;
}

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
    for (const ClassSlot& other : LoadClassSlots(dm, keys))
        if (ClassesClash(*c, other)) return true;
    return false;
}

PlacementTimes MovedClassTimes(const QTime& oldBegin, const QTime& oldEnd, const QTime& newBegin,
                               const QTime& newEnd) {
    const int length = msecs(oldEnd) - msecs(oldBegin);
    int start = msecs(newBegin);
    int end = msecs(newEnd);
    if (start == 0) start = end - length;
    if (end == 0) end = start + length;
    const auto clamp = [](int ms) { return QTime::fromMSecsSinceStartOfDay(std::clamp(ms, 0, 86399999)); };
    return {clamp(start), clamp(end)};
}

TimeConflict CheckClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end) {
    if (!locateClass(dm, cls)) return TimeConflict::None;
    const QString room = dm.tblClasses.text(QStringLiteral("Room"));
    const QString instructor = dm.tblClasses.text(QStringLiteral("Instructor"));
    if (RoomHasClassAtTime(dm, cls, room, start, end)) return TimeConflict::Room;
    if (InstructorHasClassAtTime(dm, cls, instructor, start, end)) return TimeConflict::Instructor;
    return TimeConflict::None;
}

bool SetClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end) {
    return editClass(dm, cls, [&](TTable& t) {
        t.setValue(QStringLiteral("StartTime"), start);
        t.setValue(QStringLiteral("EndTime"), end);
    });
}

} // namespace qv
