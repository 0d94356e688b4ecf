#pragma once

// The whole-school commands (print every student's timetable, one HTML or PDF per student) set
// the timetable filter to one student after another and put the filter back at the end.
//
//   const QStringList ids = qv::LoopStudents(db, qv::StudentScope::current());
//   qv::ForEachStudentSchedule(qv::schedule(), ids, progress,
//                              [&](const QString& id) { ...the timetable shows id...; },
//                              [&] { ...rebuild the timetable for the restored filter...; });

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class Progress;
class TDatabase;
class TSchedule;

// Whose timetables a user may print or save: everybody's, or only his own.
struct StudentScope {
    bool onlyOwn = false;
    QString ownStudentId; // with onlyOwn: the user's StudentID (an ordinary user's LoginID)

    // The run's security: an ordinary user (security on, not an administrator) only his own.
    static StudentScope current();
};

// The StudentIDs of the Students table in key order, or only the user's own when the scope says
// so (none when he has no row there). Throws EngineError.
QStringList LoopStudents(TDatabase& db, const StudentScope& scope);

// Sets `filter` to each student in turn (Filter the StudentID condition, StudentFilter the key)
// and calls `step`. The two values in force before come back, and `rebuild` runs, at the end,
// when `progress` is cancelled, and when a step throws (the exception then goes on to the
// caller). Returns how many students were done.
int ForEachStudentSchedule(TSchedule& filter, const QStringList& students, Progress* progress,
                           const std::function<void(const QString& student)>& step,
                           const std::function<void()>& rebuild = {});

// The file names of the students' own files, in the same order: each ID with every character a
// file name cannot hold (separators, control characters, those Windows refuses) as "_", then
// `suffix` ("_Schedule.html"). Names that would meet (also in another case) get "~2", "~3", ...
// before the suffix, so no student's file replaces another's.
QStringList StudentFileNames(const QStringList& students, const QString& suffix);

} // namespace qv
