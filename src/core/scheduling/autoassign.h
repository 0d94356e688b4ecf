#pragma once

// Giving every class a room or an instructor, and every student a group, in one run.
//
//   qv::AssignRun r = qv::AssignRooms(dm, progress);          // "Assign &Rooms to Classes"
//   qv::AssignRun r = qv::AssignInstructors(dm, progress);    // "Assign &Instructors to Classes"
//   qv::AssignRun r = qv::AssignStudentsToGroups(dm);         // "Assign Students to &Groups"
//
// The room and instructor commands gather, for each class, its candidates in order of preference,
// then ChooseCandidates picks one per class so that no resource has two conflicting classes. All
// rows are read once; the search compares in memory through an index of lines by resource.

#include "core/scheduling/classslot.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv {

class Progress;
class TDM;

// One class with its candidates (room or instructor keys), most preferred first.
struct CandidateLine {
    int cls = 0; // index into the caller's class list
    QStringList candidates;
};

struct ChooseResult {
    bool found = false;
    std::vector<int> choice; // per line: index into its candidates (0 for a line without any)
    qint64 steps = 0;
    bool limitReached = false;
    // On failure: the line the search spent longest backing out of (its deepest failing line).
    int deepestFailure = -1;
};

// Depth-first over the lines in order: each line takes the first of its candidates (from its
// current choice on) that no earlier line holding the same candidate conflicts with; a line with
// none left sends the search back to advance the line before it. Line 0 starts fixed on its first
// candidate. Complete, and among solutions it prefers earlier candidates for earlier lines.
// `conflicts(v, n)` is the command's test between the classes of lines v and n (n < v), asked only
// when both hold the same candidate. maxSteps 0 means no limit. `blockers`, when given, receives
// for each candidate of the deepest failing line the earlier lines that held it against it.
ChooseResult ChooseCandidates(const std::vector<CandidateLine>& lines,
                              const std::function<bool(int v, int n)>& conflicts, Progress& progress,
                              qint64 maxSteps = 0, std::vector<std::vector<int>>* blockers = nullptr);

// What a command did, for callers that report it themselves (the command line).
struct AssignRun {
    enum Status { Declined, Failed, LimitReached, Stopped, Done };
    Status status = Declined;
    int assigned = 0;     // classes (students) given a resource
    QStringList messages; // every message shown, in order
    QString explanation;  // why the search failed, when it did
};

AssignRun AssignRooms(TDM& dm, Progress& progress, qint64 maxSteps = 0);
AssignRun AssignInstructors(TDM& dm, Progress& progress, qint64 maxSteps = 0);
AssignRun AssignStudentsToGroups(TDM& dm);

// Whether a qualifications list (comma list; an item in quotes may hold commas) names the class
// type as a whole item, compared without case.
bool QualifiesFor(const QString& qualifications, const QString& classType);

} // namespace qv
