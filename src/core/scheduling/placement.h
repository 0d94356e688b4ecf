#pragma once

// The changes the timetable's block commands make to classes and enrollments. The commands'
// questions and warnings live with the commands; these are the data steps behind them.
//
//   qv::RemoveClassForFilter(dm, qv::schedule(), cls);   // what "&Delete class" removes
//   qv::PlacementTimes t = qv::MovedClassTimes(oldBegin, oldEnd, newBegin, newEnd);
//   if (qv::CheckClassTimes(dm, cls, t.start, t.end) == qv::TimeConflict::None) qv::SetClassTimes(...);

#include <QString>
#include <QTime>

namespace qv {

class TDM;
class TSchedule;

// What "&Delete class" does to a class: it takes the class out of what the timetable shows. The
// instructor's class is given back, the room's class leaves the room, the student's enrollment
// is dropped, and with no key filter the class itself is deleted together with its enrollments.
enum class ClassRemoval { Nothing, InstructorUnassigned, RoomUnassigned, EnrollmentDropped, ClassDeleted };
struct RemovalStep {
    ClassRemoval action = ClassRemoval::Nothing;
    QString key; // the instructor, room or student concerned
};
// The step for a block of the timetable. With all classes shown, only a block of the filter
// (`highlighted`) is removed, by the filter's keys (instructor, room, student, in that order);
// a grey block gets Nothing. Otherwise the timetable shows the classes of `Filter`: its student,
// room or instructor form names what to remove, so a student reached by Find Student loses the
// enrollment; a typed condition or no filter falls back on the keys and then deletes the class.
RemovalStep PlanClassRemoval(const TSchedule& filter, bool showAllClasses, bool highlighted);

// The rows of other tables that name a class.
struct ClassRecords {
    int enrolled = 0;   // StudentClasses
    int attendance = 0; // Attendance
    int grades = 0;     // GradeBook
};
ClassRecords CountClassRecords(TDM& dm, const QString& cls);

// Takes the step. A class is deleted together with its StudentClasses rows in one transaction,
// and only while no Attendance or GradeBook row names it (Nothing is returned then and nothing
// changes): those are records of what happened and are not thrown away with the class.
ClassRemoval RemoveClass(TDM& dm, const RemovalStep& step, const QString& cls);
// RemoveClass(PlanClassRemoval(filter, false, false)).
ClassRemoval RemoveClassForFilter(TDM& dm, const TSchedule& filter, const QString& cls);

// Enrolls a student (or group) in a class: a new StudentClasses row, not paid. Throws EngineError
// (9729 when the enrollment exists already).
void AddStudentClass(TDM& dm, const QString& student, const QString& cls, bool tentative);

// Sets the class's Room (Instructor) and saves it through the Classes component, so the save
// rules run. False when there is no such class.
bool SetClassRoom(TDM& dm, const QString& cls, const QString& room);
bool SetClassInstructor(TDM& dm, const QString& cls, const QString& instructor);
// Whether some class of the instructor clashes with the class (ClassesClash); a class the
// instructor teaches already clashes with itself.
bool InstructorHasClash(TDM& dm, const QString& cls, const QString& instructor);

// The new times of a stretched block: its new begin and end, where a begin of 00:00 takes the
// new end less the old length and an end of 00:00 the new begin plus the old length.
struct PlacementTimes {
    QTime start, end;
};
PlacementTimes MovedClassTimes(const QTime& oldBegin, const QTime& oldEnd, const QTime& newBegin,
                               const QTime& newEnd);
// The new times of a dragged block: a move keeps the class's length, whatever the lengths of
// the rows it crosses; the new begin (or, when that is 00:00, the new end) places it.
PlacementTimes DraggedClassTimes(const QTime& oldBegin, const QTime& oldEnd, const QTime& newBegin,
                                 const QTime& newEnd);

// The drag and stretch test: another class of the class's room, then of its instructor, meeting
// start..end at any day, term or date.
enum class TimeConflict { None, Room, Instructor };
TimeConflict CheckClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end);
// Writes StartTime and EndTime through the Classes component (the save rules run). False when
// there is no such class.
bool SetClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end);

} // namespace qv
