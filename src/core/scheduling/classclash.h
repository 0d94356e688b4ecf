#pragma once

// The clash tests over the stored Classes table, by class key. Each call reads the rows it
// needs at that moment (nothing is cached between calls) and decides with the in-memory
// predicates of clashrules.h, so both forms give the same answers. Database errors throw
// qv::EngineError to the caller.
//
// Searches that test many pairs load the rows once and test in memory:
//   std::vector<qv::ClassSlot> mine = qv::LoadStudentClassSlots(dm, student);
//   for (const qv::ClassSlot& c : qv::LoadClassSlots(dm, candidates))
//       if (!qv::StudentHasClash(mine, c)) ...

#include "core/scheduling/clashrules.h"

#include <QHash>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace qv {

class TDM;
class TQuery;
class TTable;

// --- loading rows into ClassSlots

// The Classes columns a ClassSlot holds, as a select list.
QString ClassSlotColumns();
// The current row of a query that selected ClassSlotColumns().
ClassSlot ClassSlotFromQuery(const TQuery& q);
// The current row (or edit buffer) of a Classes table component.
ClassSlot ClassSlotFromTable(const TTable& classes);

std::optional<ClassSlot> LoadClassSlot(TDM& dm, const QString& cls);
// The classes with these keys in key order; keys of no class are left out. A few queries
// however many keys.
std::vector<ClassSlot> LoadClassSlots(TDM& dm, const QStringList& keys);
QHash<QString, ClassSlot> LoadClassSlotMap(TDM& dm, const QStringList& keys);
// Every class, in key order.
std::vector<ClassSlot> LoadAllClassSlots(TDM& dm);
// The classes of a student's (or group's) StudentClasses rows, in StudentClasses key order;
// rows naming no class are left out.
std::vector<ClassSlot> LoadStudentClassSlots(TDM& dm, const QString& student);

// --- in memory

// ClassesClash(cls, c) for some class c of the list; a class already in the list clashes.
bool StudentHasClash(const std::vector<ClassSlot>& studentClasses, const ClassSlot& cls);

// --- by key (false when a key names no class)

bool ClassesClash(TDM& dm, const QString& a, const QString& b);
bool StudentHasClash(TDM& dm, const QString& student, const QString& cls);
// Some other class in the room (the class's own room when room is empty) with the same term
// exactly and overlapping days and times.
bool RoomTaken(TDM& dm, const QString& cls, const QString& room = {});
bool SameTypeSameDay(TDM& dm, const QString& a, const QString& b);
// Whether the class (any class when the key is blank) meets the condition, a term or date
// condition made by TSchedule::TermDateCondition (empty: no condition).
bool ClassInTermOrDate(TDM& dm, const QString& cls, const QString& condition);

// The drag and stretch checks: another class in the room (of the instructor) whose stored times
// meet start..end, whatever its day, term and dates. An empty room (instructor) blocks nothing.
bool RoomHasClassAtTime(TDM& dm, const QString& cls, const QString& room, const QTime& start,
                        const QTime& end);
bool InstructorHasClassAtTime(TDM& dm, const QString& cls, const QString& instructor, const QTime& start,
                              const QTime& end);

// --- the room warning on saving a class

// Keys of the stored classes that the class being saved meets in its room (see RoomClashes),
// in key order, each followed by one blank. storedRowId is the saved row's own stored row
// (skipped), or -1 for a new row.
QString RoomClashList(TDM& dm, const ClassSlot& saved, qint64 storedRowId);
// The same for the row being posted through a Classes component.
QString RoomClashList(TDM& dm, const TTable& classes);
// The warning for a non-empty list; "" for an empty one.
QString RoomClashWarning(const QString& cls, const QString& list);

// Attaches the room warning to the data module's Classes component: every post of an inserted or
// edited row shows the warning when the list is not empty, and the post goes on in every case.
void AttachClassRules(TDM& dm);
// Registers AttachClassRules for every data module created from now on (once per process).
void InstallClassRules();

} // namespace qv
