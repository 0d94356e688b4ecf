#pragma once

// Timetables from wished class types: every combination of one class per wished type that a
// student could attend together, found in odometer order.
//
//   QStringList lines = qv::PossibleSchedules(dm, {"MATH", "HIST"}, "S1", progress, false);
//   // "M1\tH2", "M2\tH1", ...: one class per type that has candidates, in wish order
//
// The search itself works on candidate lists held in memory (SearchSchedules), so that the bulk
// run, which keeps the whole school in memory, and the Class Selector share one order.

#include "core/scheduling/classslot.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

class Progress;
class TDM;

// The classes one wished type offers the student, in the order the search tries them.
using CandidateList = std::vector<const ClassSlot*>;

// True when ClassesClash(cls, c) holds for some class c of the schedule so far whose key
// differs from cls's key.
bool ScheduleClashes(const ClassSlot& cls, const std::vector<const ClassSlot*>& soFar);
// The same by keys, the schedule so far as a tab-separated line; unknown keys clash with nothing.
bool ScheduleClashes(TDM& dm, const QString& cls, const QString& scheduleSoFar);

// The configured "MaxScheduleTries" (10 without a configuration); 0 or less: no limit.
int MaxScheduleTries();

// The clash-free combinations of one entry per list, each as one index per list, in odometer
// order (the first list turns slowest). A combination is dropped at its first clash with an
// earlier position, and the positions after it start over. Stops after maxTries combinations when
// maxTries is 1 or more. Progress, when given, gets the range maxTries (or the number of lists)
// and a step per combination found (with no limit: per turn of the first list).
std::vector<std::vector<int>> SearchSchedules(const std::vector<CandidateList>& lists, int maxTries,
                                              Progress* progress = nullptr);

// The line "Class type: <type> has no corresponding classes." written to the error log for a
// wished type without candidates.
QString NoCandidatesLogLine(const QString& classType);
// Appends lines to the data folder's error log (qvErrors.log); nothing for an in-memory database.
void AppendErrorLog(TDM& dm, const QStringList& lines);

// The schedules for a wish: candidates of each non-empty wished type from CandidateClasses (the
// override flag passed on), types without candidates logged and left out, then the search with
// MaxScheduleTries. Each line holds one class per remaining type, tab-separated, in wish order.
QStringList PossibleSchedules(TDM& dm, const QStringList& wish, const QString& student, Progress& progress,
                              bool overridePreReqs);

} // namespace qv
