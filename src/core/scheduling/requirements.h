#pragma once

// Building the whole timetable from the Requirements table: a work list of classes to create,
// a depth-first search that puts each into a room and at a time (backtracking over rooms), and
// the write that replaces the Classes table in one transaction.
//
//   qv::RequirementsRun run = qv::AutoScheduleByRequirements(dm, progress);   // the command
//
// The pieces are public so that tests and the benchmark can drive them on their own:
//   qv::WorkList list = qv::BuildWorkList(dm, &warnings);
//   qv::PlacementResult r = qv::PlaceWorkList(list, progress);

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

class Progress;
class TDM;

// One class to create. Times are milliseconds since midnight; a placed class may end after
// midnight's 24:00 only in theory (the window test keeps it inside the day).
struct WorkEntry {
    QString name; // class type + one letter
    QString instructor;
    QString roomType;
    QString days; // as the requirement gives them; empty meets on every day
    int windowStart = 0;
    int windowEnd = 0;
    int duration = 0;         // milliseconds
    bool emptyWindow = false; // equal, non-zero start and end: no time fits
    QString room;             // empty until placed
    int start = -1;           // -1 until placed
    int end = -1;
};

struct RoomRow {
    QString id;
    QString type;
    int capacity = 0;
};

struct ClassTimeRow {
    int startMs = 0;
    int endMs = 0;
    QString day;
};

// The work list with the rows the search reads, all in memory.
struct WorkList {
    std::vector<WorkEntry> entries;
    std::vector<RoomRow> rooms;           // RoomID order
    std::vector<ClassTimeRow> classTimes; // key order (StartTime, Day)
};

// "Su,Mo,Tu,We,Th,Fr,Sa": the days of an entry without days, in tests and in the class made.
QString AllDaysText();

// Reads Requirements (ClassType order), ClassTypes, Rooms and ClassTimes. Each requirement with
// equal, non-zero times adds the start-equals-end warning once per class to `warnings`. Throws
// ConversionError for a ClassDuration below 0 or of 24 hours or more, EngineError on a read error.
WorkList BuildWorkList(TDM& dm, QStringList* warnings);

// Limits of one search; 0 means none.
struct SearchLimits {
    qint64 maxPasses = 0;
    qint64 maxMilliseconds = 0;
};

enum class SearchOutcome { Placed, NoRoom, Cancelled, LimitReached };

struct PlacementResult {
    SearchOutcome outcome = SearchOutcome::Placed;
    int furthest = 0;  // index of the furthest entry reached
    qint64 passes = 0; // rooms tried, one per pass of the search
    qint64 timeTests = 0;
    // For NoRoom: what kept the furthest entry out, in words a timetabler can act on.
    QString explanation;
};

// The search. Fills room, start and end of every entry on success; progress gets the range
// 0..entries, is stepped as entries are placed, pumped between steps and polled for Esc.
PlacementResult PlaceWorkList(WorkList& list, Progress& progress, const SearchLimits& limits = {});

// The outcome of the whole command, for callers that report it themselves (the command line).
struct RequirementsRun {
    enum Status { Refused, Declined, Failed, Cancelled, LimitReached, RolledBack, Duplicates, Done };
    Status status = Refused;
    int classes = 0;     // classes written
    QString message;     // the last message shown
    QString explanation; // why the search failed, when it did
};

// "Auto Schedule by Re&quirements": permission, confirmation, work list, search, write, messages
// (through the installed prompter). The timetable is not rebuilt here.
RequirementsRun AutoScheduleByRequirements(TDM& dm, Progress& progress, const SearchLimits& limits = {});

// Replaces every class with the placed entries in one transaction; the duplicates list of keys
// met twice comes back in `duplicates`. Throws EngineError after rolling back.
int WriteWorkList(TDM& dm, const WorkList& list, QStringList* duplicates);

} // namespace qv
