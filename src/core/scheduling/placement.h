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

// What "&Delete class" did to the class, by the filter's first key: the instructor's class is
// given back, the room's class leaves the room, the student's enrollment is dropped, and without
// a key filter the class itself is deleted (with the table's deletion rules).
enum class ClassRemoval { Nothing, InstructorUnassigned, RoomUnassigned, EnrollmentDropped, ClassDeleted };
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

// The new times of a dragged or stretched block: its new begin and end, where a begin of 00:00
// takes the new end less the old length and an end of 00:00 the new begin plus the old length.
struct PlacementTimes {
    QTime start, end;
};
PlacementTimes MovedClassTimes(const QTime& oldBegin, const QTime& oldEnd, const QTime& newBegin,
                               const QTime& newEnd);

// The drag and stretch test: another class of the class's room, then of its instructor, meeting
// start..end at any day, term or date.
enum class TimeConflict { None, Room, Instructor };
TimeConflict CheckClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end);
// Writes StartTime and EndTime through the Classes component (the save rules run). False when
// there is no such class.
bool SetClassTimes(TDM& dm, const QString& cls, const QTime& start, const QTime& end);

} // namespace qv
