/*
 * Builds a class timetable from the Requirements table and replaces the contents of Classes with
 * it. BuildWorkList expands the requirement rows into one entry per class, PlaceWorkList gives the
 * entries rooms and times by backtracking, and WriteWorkList stores them in one transaction. The
 * WorkList carries the data between these steps and is changed in place by the search, with times
 * held as milliseconds since midnight. AutoScheduleByRequirements runs the steps in that order
 * behind an administrator check and a confirmation, so a search that is cancelled, stopped at its
 * limit or out of rooms leaves Classes as it was.
 */
#include "core/scheduling/requirements.h"

#include "core/common/conversionerror.h"
#include "core/common/progress.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/database.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/query.h"
#include "core/scheduling/clashrules.h"
#include "core/security/secure.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <map>

namespace qv {

namespace {

constexpr int kMinute = 60 * 1000;
// An end time can reach 24:00, which a QTime cannot hold, so times are capped at this value before
// conversion.
constexpr int kLastMoment = 24 * 60 * 60 * 1000 - 1; // 23:59:59.999
constexpr int kClassKeyWidth = 15;

// A missing or invalid time becomes 0, the same as midnight. BuildWorkList relies on this: a
// requirement with neither time has start == end == 0 and gets the window of the whole day.
int msOf(const QTime& t) {
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

// Clamped because a value outside the day gives an invalid QTime and so an empty text; a class
// that ends at 24:00 (86400000) is shown as 23:59.
QString timeText(int ms) {
    return QTime::fromMSecsSinceStartOfDay(qBound(0, ms, kLastMoment)).toString(QStringLiteral("hh:mm"));
}

// The rows the search reads, indexed for it: rooms admitted per room type, class-time starts
// per days text, days overlap per pair of days texts, and the entries held in each room and by
// each instructor (a stack: the search only ever takes back the entry placed last).
class Search {
public:
    // Resolves texts to indexes up front, so that a clash test compares integers only.
    // m_byInstructor and the days matrix are sized by the ids handed out in the loop and therefore
    // have to follow it.
    Search(WorkList& list, Progress& progress, const SearchLimits& limits)
        : m_list(list), m_entries(list.entries), m_progress(progress), m_limits(limits) {
        const int n = int(m_entries.size());
        m_roomOf.reserve(int(list.rooms.size()));
        for (int r = 0; r < int(list.rooms.size()); ++r)
            m_roomOf.insert(list.rooms[size_t(r)].id, r);
        m_byRoom.resize(list.rooms.size());
        m_info.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const WorkEntry& e = m_entries[size_t(i)];
            Info& info = m_info[size_t(i)];
            info.admitted = admittedFor(e.roomType);
            info.days = daysId(e.days);
            info.starts = startsFor(e.days);
            info.instructor = e.instructor.isEmpty() ? -1 : instructorId(e.instructor);
        }
        m_byInstructor.resize(size_t(m_instructorIds.size()));
        buildDaysMatrix();
    }

    // Depth-first search with one level per entry: j is the entry being placed, and those before
    // it hold their places. A success moves j forward, running out of rooms moves it back, and
    // reaching n ends the loop without touching the outcome. Each pass tries one room.
    PlacementResult run() {
        PlacementResult result;
        const int n = int(m_entries.size());
        m_progress.setRange(0, n);
        m_progress.setValue(0);
        m_clock.start();
        m_lastPump.start();

        int j = 0;
        int furthest = 0;
        int trying = -1;
        bool continueWithNext = false;
        while (j < n) {
            WorkEntry& e = m_entries[size_t(j)];
            const Info& info = m_info[size_t(j)];
            // A fresh visit goes on after the room the entry already holds, which is how a step
            // back moves an entry to another room. No room gives -1 and an unknown one -2; both
            // make nextRoom begin with the first admitted room.
            if (!continueWithNext) trying = e.room.isEmpty() ? -1 : m_roomOf.value(e.room, -2);
            continueWithNext = false;
            ++result.passes;
            if (limitReached(result)) {
                result.outcome = SearchOutcome::LimitReached;
                break;
            }

            const int next = nextRoom(info.admitted, trying);
            if (next < 0) {
                // Copied before the step back, because backtracking then overwrites the placements
                // that explain() has to report.
                if (j == furthest) snapshot(j);
                if (j == 0) {
                    result.outcome = SearchOutcome::NoRoom;
                    break;
                }
                --j;
                // Must run before the entry gets another room, since unindex finds the list to pop
                // through the entry's room. The room itself is kept for the next pass to continue
                // from.
                unindex(j);
                if (pumpCancelled()) {
                    result.outcome = SearchOutcome::Cancelled;
                    break;
                }
                continue;
            }
            trying = next;
            bool placed = false;
            // An entry with an empty window is tested at no time, so it fails in each room and the
            // search cannot get past it.
            if (!e.emptyWindow) {
                int start = e.windowStart;
                int end = start + e.duration;
                // The end may pass the window's end by up to one minute, so a window entered as
                // 09:00 to 09:59 still takes a 60-minute class: 10:00 less 09:59 is exactly
                // kMinute.
                while (end - e.windowEnd <= kMinute) {
                    ++result.timeTests;
                    if (clashes(j, next, start, end)) {
                        // The jump starts from the end of the slot just tested, not from the end
                        // of the class in the way. If 09:00-10:00 clashes and class times start at
                        // 09:00, 09:30 and 10:30, the next test is at 10:30. The first test, at
                        // the window's start, need not be a class-time start.
                        const int jumped = nextClassTimeStart(*info.starts, end);
                        // A jump that does not move on (no later class time) would test the
                        // same time forever.
                        if (jumped <= start) break;
                        start = jumped;
                        end = start + e.duration;
                        continue;
                    }
                    // A class of zero length takes up no room or time: the search moves on without
                    // storing a place or indexing the entry.
                    if (end > start) {
                        e.room = m_list.rooms[size_t(next)].id;
                        e.start = start;
                        e.end = end;
                        index(j, next);
                    }
                    ++j;
                    // Not raised to n when the last entry is placed, so furthest remains a valid
                    // entry index.
                    if (j < n && j > furthest) furthest = j;
                    m_progress.setValue(j);
                    placed = true;
                    break;
                }
            }
            if (placed) {
                if (pumpCancelled()) {
                    result.outcome = SearchOutcome::Cancelled;
                    break;
                }
                continue;
            }
            // No time fitted in this room; the next pass keeps the same entry and moves on from
            // `trying`.
            continueWithNext = true;
        }
        result.furthest = furthest;
        // The search gives up at entry 0, but the entry that blocked it is the furthest one
        // reached, so that one is explained.
        if (result.outcome == SearchOutcome::NoRoom) result.explanation = explain(furthest);
        return result;
    }

private:
    struct Admitted {
        std::vector<int> rooms; // room indexes in RoomID order
        // The inverse of rooms, so that nextRoom finds its position without a search. With room
        // types Lab, Hall, Lab and Lab wanted, rooms is {0, 2} and posOf is {0, -1, 1}.
        std::vector<int> posOf; // room index -> position in rooms, -1 when not admitted
    };
    struct Info {
        const Admitted* admitted = nullptr;
        const std::vector<int>* starts = nullptr;
        int days = 0;
        // -1 when the entry names no instructor; such an entry can clash over its room only.
        int instructor = -1;
        // True while the entry stands in m_byRoom and, if it has an instructor, in m_byInstructor.
        bool indexed = false;
    };

    // Entries with the same room type share one list. An empty room type admits every room.
    const Admitted* admittedFor(const QString& roomType) {
        auto it = m_admitted.find(roomType);
        if (it != m_admitted.end()) return &it->second;
        Admitted a;
        a.posOf.assign(m_list.rooms.size(), -1);
        for (int r = 0; r < int(m_list.rooms.size()); ++r) {
            if (!roomType.isEmpty() && m_list.rooms[size_t(r)].type != roomType) continue;
            a.posOf[size_t(r)] = int(a.rooms.size());
            a.rooms.push_back(r);
        }
        return &m_admitted.emplace(roomType, std::move(a)).first->second;
    }

    // The class-time starts whose Day is empty or holds the whole days text, in key order
    // (ascending start).
    const std::vector<int>* startsFor(const QString& days) {
        auto it = m_starts.find(days);
        if (it != m_starts.end()) return &it->second;
        std::vector<int> s;
        // The match is on the text, not on single days: a class time for "Mo,We,Fr" counts for
        // "Mo,We" but not for "Mo,Fr".
        for (const ClassTimeRow& t : m_list.classTimes)
            if (t.day.isEmpty() || t.day.contains(days)) s.push_back(t.startMs);
        return &m_starts.emplace(days, std::move(s)).first->second;
    }

    // Needs ascending starts, which the ORDER BY in BuildWorkList provides. A start equal to
    // `time` counts, so classes can follow each other without a gap.
    static int nextClassTimeStart(const std::vector<int>& starts, int time) {
        const auto it = std::lower_bound(starts.begin(), starts.end(), time);
        return it == starts.end() ? kLastMoment : *it;
    }

    // Empty days mean the whole week, so they share an id with the written-out list of all days.
    int daysId(const QString& days) {
        const QString text = days.isEmpty() ? AllDaysText() : days;
        const int id = m_daysTexts.indexOf(text);
        if (id >= 0) return id;
        m_daysTexts << text;
        return int(m_daysTexts.size()) - 1;
    }

    int instructorId(const QString& instructor) {
        auto it = m_instructorIds.constFind(instructor);
        if (it != m_instructorIds.constEnd()) return *it;
        const int id = int(m_instructorIds.size());
        m_instructorIds.insert(instructor, id);
        return id;
    }

    // Works out DaysOverlap once per ordered pair. The table is flat, row by row: with 3 days
    // texts, the pair (1, 2) is at 1 * 3 + 2 = 5.
    void buildDaysMatrix() {
        const int d = int(m_daysTexts.size());
        m_daysOverlap.assign(size_t(d * d), 0);
        for (int a = 0; a < d; ++a)
            for (int b = 0; b < d; ++b)
                m_daysOverlap[size_t(a * d + b)] = DaysOverlap(m_daysTexts[a], m_daysTexts[b]) ? 1 : 0;
    }

    bool daysMeet(int a, int b) const { return m_daysOverlap[size_t(a * int(m_daysTexts.size()) + b)] != 0; }

    // The admitted room after `room`, or -1 after the last. A negative or not admitted room starts
    // over at the front.
    static int nextRoom(const Admitted* a, int room) {
        if (a->rooms.empty()) return -1;
        if (room < 0 || a->posOf[size_t(room)] < 0) return a->rooms.front();
        const size_t pos = size_t(a->posOf[size_t(room)]) + 1;
        return pos < a->rooms.size() ? a->rooms[pos] : -1;
    }

    bool meets(int j, int k, int start, int end) const {
        const WorkEntry& other = m_entries[size_t(k)];
        // Strict comparisons let classes touch: 09:00-10:00 and 10:00-11:00 do not meet, even on
        // the same day.
        return end > other.start && start < other.end &&
               daysMeet(m_info[size_t(j)].days, m_info[size_t(k)].days);
    }

    // Looks only at entries sharing the room or the instructor. An entry sharing both may be
    // tested twice, which does not change the answer.
    bool clashes(int j, int room, int start, int end) const {
        for (int k : m_byRoom[size_t(room)])
            if (meets(j, k, start, end)) return true;
        const int instructor = m_info[size_t(j)].instructor;
        if (instructor >= 0)
            for (int k : m_byInstructor[size_t(instructor)])
                if (meets(j, k, start, end)) return true;
        return false;
    }

    // Expects the entry's room, start and end to be set already, because later clash tests read
    // them from the entry.
    void index(int j, int room) {
        Info& info = m_info[size_t(j)];
        m_byRoom[size_t(room)].push_back(j);
        if (info.instructor >= 0) m_byInstructor[size_t(info.instructor)].push_back(j);
        info.indexed = true;
    }

    // Undoes index(). Entries are taken back in the reverse order of placing, so j is on top of
    // both stacks; entries that were never indexed are left alone.
    void unindex(int j) {
        Info& info = m_info[size_t(j)];
        if (!info.indexed) return;
        const int room = m_roomOf.value(m_entries[size_t(j)].room, -1);
        if (room >= 0 && !m_byRoom[size_t(room)].empty() && m_byRoom[size_t(room)].back() == j)
            m_byRoom[size_t(room)].pop_back();
        if (info.instructor >= 0) {
            std::vector<int>& mine = m_byInstructor[size_t(info.instructor)];
            if (!mine.empty() && mine.back() == j) mine.pop_back();
        }
        info.indexed = false;
    }

    bool limitReached(const PlacementResult& r) const {
        if (m_limits.maxPasses > 0 && r.passes > m_limits.maxPasses) return true;
        // The clock is read on every 1024th pass only, to keep its cost out of the search. A limit
        // of 0 or less switches that limit off.
        return m_limits.maxMilliseconds > 0 && (r.passes & 1023) == 0 &&
               m_clock.elapsed() > m_limits.maxMilliseconds;
    }

    // Lets input through now and then (a pump per step would cost more than the search).
    bool pumpCancelled() {
        // Input is pumped at most about every 30 ms, while the cancel flag is read on each call.
        if (m_lastPump.elapsed() >= 30) {
            m_progress.pump();
            m_lastPump.restart();
        }
        return m_progress.cancelled();
    }

    // The placements of the entries before the furthest one when it first found no room.
    void snapshot(int furthest) {
        // Later failures at the same entry keep the first picture; a new furthest entry replaces
        // it.
        if (furthest == m_snapshotFor) return;
        m_snapshotFor = furthest;
        m_snapshot.assign(m_entries.begin(), m_entries.begin() + furthest);
    }

    // Goes from the plain causes to the detailed one: empty window, class too long, no admitted
    // room, and then what occupies each admitted room and the instructor.
    QString explain(int f) const {
        const WorkEntry& e = m_entries[size_t(f)];
        QString why = QStringLiteral("%1 could not be placed: %2 minutes between %3 and %4 on %5")
                          .arg(e.name)
                          .arg(e.duration / kMinute)
                          .arg(timeText(e.windowStart), timeText(e.windowEnd),
                               e.days.isEmpty() ? AllDaysText() : e.days);
        if (!e.roomType.isEmpty()) why += QStringLiteral(", room type ") + e.roomType;
        if (!e.instructor.isEmpty()) why += QStringLiteral(", instructor ") + e.instructor;
        why += QStringLiteral(".");
        if (e.emptyWindow) return why + QStringLiteral(" Its start time equals its end time.");
        // The same one-minute allowance as in run(): a 59-minute window takes 60 minutes, but not
        // 61.
        if (e.duration > e.windowEnd - e.windowStart + kMinute)
            return why + QStringLiteral(" The class is longer than its window.");
        const Admitted* a = m_info[size_t(f)].admitted;
        if (a->rooms.empty())
            return why + (e.roomType.isEmpty()
                              ? QStringLiteral(" There are no rooms.")
                              : QStringLiteral(" No room has room type %1.").arg(e.roomType));
        const int days = m_info[size_t(f)].days;
        // Snapshot positions equal entry indexes, because the snapshot is a prefix of the entries;
        // that is why kIndex can look up m_info. A negative start marks an entry without a place.
        const auto busy = [&](const WorkEntry& k, int kIndex) {
            return k.start >= 0 && k.end > e.windowStart && k.start < e.windowEnd &&
                   daysMeet(days, m_info[size_t(kIndex)].days);
        };
        QStringList lines;
        for (int r : a->rooms) {
            QStringList taken;
            for (int k = 0; k < int(m_snapshot.size()); ++k) {
                const WorkEntry& other = m_snapshot[size_t(k)];
                if (other.room == m_list.rooms[size_t(r)].id && busy(other, k))
                    taken << QStringLiteral("%1 %2-%3")
                                 .arg(other.name, timeText(other.start), timeText(other.end));
            }
            lines << QStringLiteral("Room %1: %2")
                         .arg(m_list.rooms[size_t(r)].id,
                              taken.isEmpty()
                                  ? QStringLiteral("free in the window, but no class time fits")
                                  : QStringLiteral("taken by ") + taken.join(QStringLiteral(", ")));
        }
        if (!e.instructor.isEmpty()) {
            QStringList teaching;
            for (int k = 0; k < int(m_snapshot.size()); ++k) {
                const WorkEntry& other = m_snapshot[size_t(k)];
                if (other.instructor == e.instructor && busy(other, k))
                    teaching << QStringLiteral("%1 %2-%3")
                                    .arg(other.name, timeText(other.start), timeText(other.end));
            }
            if (!teaching.isEmpty())
                lines << QStringLiteral("Instructor %1 teaches %2")
                             .arg(e.instructor, teaching.join(QStringLiteral(", ")));
        }
        return why + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    }

    WorkList& m_list;
    std::vector<WorkEntry>& m_entries;
    Progress& m_progress;
    SearchLimits m_limits;
    QElapsedTimer m_clock, m_lastPump;
    QHash<QString, int> m_roomOf;
    QHash<QString, int> m_instructorIds;
    // Info holds pointers to the values of this map and of m_starts. A std::map keeps them valid
    // as it grows; a container that moves its values would leave them dangling.
    std::map<QString, Admitted> m_admitted;
    std::map<QString, std::vector<int>> m_starts;
    QStringList m_daysTexts;
    std::vector<char> m_daysOverlap;
    std::vector<Info> m_info;
    std::vector<std::vector<int>> m_byRoom, m_byInstructor;
    int m_snapshotFor = -1;
    std::vector<WorkEntry> m_snapshot;
};

// With security on but no configuration loaded, the answer is no.
bool isAdministratorUnderSecurity() {
    if (!SecurityOn()) return true;
    return hasConfig() && config().IsAdministrator;
}

} // namespace

QString AllDaysText() {
    return QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa");
}

// The order of the entries is the order in which the search places them: by class type, then by
// row.
WorkList BuildWorkList(TDM& dm, QStringList* warnings) {
    WorkList list;
    TQuery q(dm.DB);
    q.setSql(QStringLiteral("SELECT RoomID, RoomType, Capacity FROM Rooms ORDER BY RoomID"));
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        list.rooms.push_back({q.text(QStringLiteral("RoomID")), q.text(QStringLiteral("RoomType")),
                              int(q.intValue(QStringLiteral("Capacity")))});

    q.setSql(QStringLiteral("SELECT StartTime, EndTime, Day FROM ClassTimes ORDER BY StartTime, Day"));
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        list.classTimes.push_back({msOf(q.timeValue(QStringLiteral("StartTime"))),
                                   msOf(q.timeValue(QStringLiteral("EndTime"))),
                                   q.text(QStringLiteral("Day"))});
    // DayWindow: the first class time's start and the last one's end; no class times: the day.
    int dayStart = list.classTimes.empty() ? 0 : list.classTimes.front().startMs;
    int dayEnd = list.classTimes.empty() ? 0 : list.classTimes.back().endMs;
    // Without usable class times the day runs from 00:00 to 23:59.
    if (dayStart == dayEnd && dayStart == 0) dayEnd = 23 * 60 * kMinute + 59 * kMinute;

    QSet<QString> classTypes;
    for (const QVariant& v : dm.DB.column(QStringLiteral("SELECT ClassType FROM ClassTypes")))
        classTypes.insert(v.toString());

    q.setSql(QStringLiteral("SELECT ClassType, NumberOfClasses, InstructorID, RoomType, Days, StartTime, "
                            "EndTime, ClassDuration FROM Requirements ORDER BY ClassType, rowid"));
    q.open();
    QString previousType;
    bool anyAccepted = false;
    int letter = 0;
    for (bool ok = q.first(); ok; ok = q.next()) {
        const QString type = q.text(QStringLiteral("ClassType"));
        // Requirements whose type is not in ClassTypes are skipped.
        if (!classTypes.contains(type)) continue;
        // Letters run on across rows of one type: two Math rows asking for 2 and 1 classes give
        // MathA, MathB and MathC.
        if (!anyAccepted || type != previousType) letter = 0;
        anyAccepted = true;
        previousType = type;

        const int count = int(q.intValue(QStringLiteral("NumberOfClasses")));
        const qlonglong minutes = q.intValue(QStringLiteral("ClassDuration"));
        // The duration is checked only when the row yields classes, so a bad value beside a count
        // of 0 does not stop the run.
        if (count > 0 && (minutes < 0 || minutes >= 24 * 60))
            throw ConversionError(
                QStringLiteral("The class duration %1 of class type %2 is not a time of day: it "
                               "must be from 0 up to 1439 minutes.")
                    .arg(minutes)
                    .arg(type));
        const int start = msOf(q.timeValue(QStringLiteral("StartTime")));
        const int end = msOf(q.timeValue(QStringLiteral("EndTime")));
        for (int i = 0; i < count; ++i) {
            WorkEntry e;
            ++letter;
            e.name = type + QChar(char16_t(64 + letter));
            e.instructor = q.text(QStringLiteral("InstructorID"));
            e.roomType = q.text(QStringLiteral("RoomType"));
            e.days = q.text(QStringLiteral("Days"));
            e.duration = int(minutes) * kMinute;
            // Three cases: different times form the window, equal times other than 0 are an input
            // error, and two zeros mean that no times were given.
            if (start != end) {
                e.windowStart = start;
                e.windowEnd = end;
            } else if (start != 0) {
                // The entry stays in the list although it cannot be placed, and the warning is
                // added once for each class of the row.
                e.emptyWindow = true;
                if (warnings)
                    *warnings << TranslateText(QStringLiteral(
                        "Error: start time cannot equal end time. Please ensure your requirements each "
                        "specify a valid class start and end time."));
            } else {
                e.windowStart = dayStart;
                e.windowEnd = dayEnd;
            }
            list.entries.push_back(std::move(e));
        }
    }
    return list;
}

PlacementResult PlaceWorkList(WorkList& list, Progress& progress, const SearchLimits& limits) {
    Search search(list, progress, limits);
    return search.run();
}

// Replaces all rows of Classes and returns how many were written. Keys that occur again within the
// run are added to `duplicates`, when given.
int WriteWorkList(TDM& dm, const WorkList& list, QStringList* duplicates) {
    QHash<QString, int> capacity;
    for (const RoomRow& r : list.rooms)
        capacity.insert(r.id, r.capacity);
    TTable& classes = dm.tblClasses;
    if (!classes.active()) dm.OpenTable(classes);
    int written = 0;
    // One notice for the whole run, once it is committed.
    const NoticeBatch batch(dm.Changes);
    TransactionGuard tx(dm.DB);
    dm.DB.exec(QStringLiteral("DELETE FROM Classes"));
    dm.Changes.announce(DataChange::Classes);
    QSet<QString> made;
    for (const WorkEntry& e : list.entries) {
        // Class keys are 15 characters wide; a longer name is cut, as the key column stores it.
        const QString key = e.name.left(kClassKeyWidth);
        // Noted before the post, so the caller learns the key even if the post throws. The letter
        // comes last in a name: a 14-character type keeps it, but a 15-character type loses it and
        // its classes all get the same key.
        if (made.contains(key) && duplicates) *duplicates << key;
        // Entries the search passed over without a time get no row.
        if (e.start < 0) continue;
        classes.append();
        classes.setValue(QStringLiteral("Class"), key);
        // Takes off the one letter that BuildWorkList appended.
        classes.setValue(QStringLiteral("ClassType"), e.name.left(e.name.size() - 1));
        classes.setValue(QStringLiteral("Room"), e.room);
        classes.setValue(QStringLiteral("Capacity"), capacity.value(e.room, 0));
        classes.setValue(QStringLiteral("StartTime"), QTime::fromMSecsSinceStartOfDay(e.start));
        classes.setValue(QStringLiteral("EndTime"),
                         QTime::fromMSecsSinceStartOfDay(qMin(e.end, kLastMoment)));
        classes.setValue(QStringLiteral("Days"), e.days.isEmpty() ? AllDaysText() : e.days);
        classes.setValue(QStringLiteral("Instructor"), e.instructor);
        try {
            classes.post();
        } catch (...) {
            // Drops the half-finished append before the error goes on to end the transaction.
            classes.cancel();
            throw;
        }
        made.insert(key);
        ++written;
    }
    tx.commit();
    return written;
}

// Errors of reading and of writing are caught separately: a ConversionError comes before any
// change, an EngineError after the old rows were deleted inside the transaction.
RequirementsRun AutoScheduleByRequirements(TDM& dm, Progress& progress, const SearchLimits& limits) {
    RequirementsRun run;
    // Each text is shown, but run.message keeps only the last one.
    const auto tell = [&run](const QString& text) {
        run.message = text;
        MsgBox(text, MsgIcon::Warning);
    };
    if (!isAdministratorUnderSecurity()) {
        tell(TranslateText(QStringLiteral("Only Administrators may use requirements-based scheduling.")));
        return run;
    }
    if (ConfirmBox(
            TranslateText(QStringLiteral("Running this function will cause all classes to be reassigned. "
                                         "Continue?")),
            BtnYesNo) != BtnYes) {
        run.status = RequirementsRun::Declined;
        return run;
    }

    progress.resetCancel();
    progress.setText(TranslateText(QStringLiteral("Creating class list")));
    progress.pump();
    QStringList warnings;
    WorkList list;
    try {
        list = BuildWorkList(dm, &warnings);
    } catch (const ConversionError& e) {
        run.status = RequirementsRun::Failed;
        run.message = e.message();
        MsgBox(e.message(), MsgIcon::Error);
        return run;
    }
    // Warnings do not stop the run; the search still follows.
    for (const QString& w : warnings)
        tell(w);

    const PlacementResult placed = PlaceWorkList(list, progress, limits);
    switch (placed.outcome) {
    case SearchOutcome::Cancelled:
        run.status = RequirementsRun::Cancelled;
        return run;
    case SearchOutcome::LimitReached:
        run.status = RequirementsRun::LimitReached;
        tell(QStringLiteral("The search was stopped at its limit after %1 tries; no class was changed.")
                 .arg(placed.passes));
        return run;
    case SearchOutcome::NoRoom:
        run.status = RequirementsRun::Failed;
        run.explanation = placed.explanation;
        // The message stays short; the room-by-room account is kept in run.explanation and only
        // joined to it for the prompt.
        run.message = TranslateText(QStringLiteral("No rooms available for ")) +
                      list.entries[size_t(placed.furthest)].name + QStringLiteral(".");
        prompter().ask(captionForIcon(MsgIcon::Warning),
                       run.message + QStringLiteral("\n\n") + placed.explanation, MsgIcon::Warning, BtnOk);
        return run;
    case SearchOutcome::Placed:
        break;
    }

    QStringList duplicates;
    try {
        run.classes = WriteWorkList(dm, list, &duplicates);
        run.status = RequirementsRun::Done;
    } catch (const EngineError& e) {
        run.status = RequirementsRun::RolledBack;
        run.classes = 0;
        // The open table may still show rows of the undone transaction, so it is read again.
        if (dm.tblClasses.active()) dm.tblClasses.refresh();
        tell(e.message());
    }
    // Duplicates take precedence over both Done and RolledBack, in status and in message. After a
    // rollback run.classes is still 0.
    if (!duplicates.isEmpty()) {
        run.status = RequirementsRun::Duplicates;
        tell(TranslateText(QStringLiteral("Error: ")) + duplicates.join(QLatin1Char(',')) +
             TranslateText(
                 QStringLiteral(" already exists in table Classes. Please use shorter ClassTypes.")));
    } else if (run.status == RequirementsRun::Done) {
        tell(TranslateText(QStringLiteral("Class requirements scheduling complete.")));
    }
    return run;
}

} // namespace qv
