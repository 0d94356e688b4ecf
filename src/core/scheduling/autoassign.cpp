/*
 * Hands out instructors, rooms and groups after the user confirms, replacing what was stored. The
 * instructor and room commands read their rows into memory, build lines of candidates for the
 * classes, and give the lines to one backtracking search with their own conflict test; the
 * database is changed only after the search has succeeded, in a single transaction. Groups need no
 * search: students are dealt round the groups of their grade by SQL updates. Status, messages and
 * explanation travel back in the AssignRun.
 */
#include "core/scheduling/autoassign.h"

#include "core/common/commatext.h"
#include "core/common/progress.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/database.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/query.h"
#include "core/enrollment/availability.h"
#include "core/scheduling/classclash.h"

#include <QElapsedTimer>
#include <QHash>

namespace qv {

namespace {

struct ClassRow {
    ClassSlot slot;
    int capacity = 0;
    QString roomType;
};

// Every class with the columns the commands read, in the given order.
std::vector<ClassRow> loadClasses(TDM& dm, const QString& orderBy) {
    TQuery q(dm.DB);
    q.setSql(QStringLiteral("SELECT %1, Capacity, RoomType FROM Classes ORDER BY %2")
                 .arg(ClassSlotColumns(), orderBy));
    q.open();
    std::vector<ClassRow> out;
    out.reserve(size_t(q.recordCount()));
    for (bool ok = q.first(); ok; ok = q.next())
        out.push_back({ClassSlotFromQuery(q), int(q.intValue(QStringLiteral("Capacity"))),
                       q.text(QStringLiteral("RoomType"))});
    return out;
}

struct RoomRow {
    QString id;
    QString type;
    bool hasCapacity = false;
    int capacity = 0;
};

// Reaching the step limit leaves open whether a solution exists, while an exhausted search shows
// there is none for these lines, so the two are reported apart.
AssignRun::Status searchFailed(const ChooseResult& r) {
    return r.limitReached ? AssignRun::LimitReached : AssignRun::Failed;
}

// The class that could not be served and what holds each of its candidates.
QString explainFailure(const ChooseResult& r, const std::vector<CandidateLine>& lines,
                       const std::vector<ClassRow>& classes, const std::vector<std::vector<int>>& blockers,
                       const QString& resource) {
    // Stays at -1 when the step limit ended the search before a line ran out of candidates; there
    // is then no class to name.
    if (r.deepestFailure < 0) return {};
    const CandidateLine& line = lines[size_t(r.deepestFailure)];
    const ClassSlot& c = classes[size_t(line.cls)].slot;
    QString text =
        QStringLiteral("Class %1 (%2 %3-%4) could not be given %5.")
            .arg(c.key, c.days, QTime::fromMSecsSinceStartOfDay(c.startMs).toString(QStringLiteral("hh:mm")),
                 QTime::fromMSecsSinceStartOfDay(c.endMs).toString(QStringLiteral("hh:mm")), resource);
    if (line.candidates.isEmpty())
        return text + QStringLiteral(" None of its candidates is available at its time.");
    // Blockers run parallel to the candidates and hold line numbers, not class numbers, so each
    // goes through lines[n].cls to reach its class. Classes without a line make the two numberings
    // differ.
    for (qsizetype i = 0; i < line.candidates.size(); ++i) {
        QStringList by;
        if (size_t(i) < blockers.size())
            for (int n : blockers[size_t(i)])
                by << classes[size_t(lines[size_t(n)].cls)].slot.key;
        text += QStringLiteral("\n%1: %2")
                    .arg(line.candidates[i],
                         by.isEmpty() ? QStringLiteral("free, but a class before it had to move")
                                      : QStringLiteral("held by ") + by.join(QStringLiteral(", ")));
    }
    return text;
}

// Writes one column of the chosen classes through the Classes component, after emptying it for
// every class, in one transaction (the save rules run for each written class).
void writeChoices(TDM& dm, const QString& column, const std::vector<std::pair<QString, QString>>& chosen) {
    TTable& t = dm.tblClasses;
    if (!t.active()) dm.OpenTable(t);
    t.setIndexName(QString());
    // One notice for the whole run, once it is committed.
    const NoticeBatch batch(dm.Changes);
    // Declared after the batch and therefore destroyed before it, so the transaction has ended by
    // the time the batch closes. An exception below skips the commit.
    TransactionGuard tx(dm.DB);
    // The column name goes into the SQL text because an identifier cannot be bound; the callers
    // pass fixed names. A class missing from the chosen list keeps this NULL once the run is
    // committed.
    dm.DB.exec(QStringLiteral("UPDATE Classes SET %1 = NULL").arg(column));
    dm.Changes.announce(DataChange::Classes);
    for (const auto& [cls, value] : chosen) {
        if (!t.findKey({cls})) continue;
        t.edit();
        t.setValue(column, value);
        try {
            t.post();
        } catch (...) {
            // Leaves edit mode before the error travels on, so the shared table component is not
            // left with a half-made change.
            t.cancel();
            throw;
        }
    }
    tx.commit();
}

bool pumpDue(QElapsedTimer& timer) {
    // Limits event handling to about once in 30 milliseconds, since pumping on each of many search
    // steps would slow the search down.
    if (timer.elapsed() < 30) return false;
    timer.restart();
    return true;
}

// The question every reassignment asks before it replaces what is stored.
bool confirmReassignment(const QString& rows, const QString& what) {
    // The whole sentence is what a translation looks up.
    const QString text =
        QStringLiteral("Running this function will cause all %1 to be reassigned different %2. Continue?")
            .arg(rows, what);
    return ConfirmBox(TranslateText(text), BtnYesNo) == BtnYes;
}

// A warning shown to the user and kept for the command line's summary.
void warnAndKeep(AssignRun& run, const QString& text) {
    run.messages << text;
    MsgBox(text, MsgIcon::Warning);
}

} // namespace

// With the list "MATH101,ART", "art" qualifies but "MATH" does not, as whole items are compared.
bool QualifiesFor(const QString& qualifications, const QString& classType) {
    for (const QString& item : SplitCommaText(qualifications))
        if (item.compare(classType, Qt::CaseInsensitive) == 0) return true;
    return false;
}

ChooseResult ChooseCandidates(const std::vector<CandidateLine>& lines,
                              const std::function<bool(int v, int n)>& conflicts, Progress& progress,
                              qint64 maxSteps, std::vector<std::vector<int>>* blockers) {
    ChooseResult r;
    const int count = int(lines.size());
    r.choice.assign(size_t(count), 0);
    // Candidates as small numbers, and per candidate the lines (all before the current one)
    // holding it: pushed in line order, so taking a line back pops the last element.
    QHash<QString, int> ids;
    // Numbers are given in order of first appearance, 0, 1, 2 and so on, so they index the holders
    // directly, and a resource shared by several lines has one number.
    std::vector<std::vector<int>> candIds(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v)
        for (const QString& c : lines[size_t(v)].candidates)
            candIds[size_t(v)].push_back(ids.contains(c) ? ids.value(c)
                                                         : ids.insert(c, int(ids.size())).value());
    std::vector<std::vector<int>> holders(size_t(ids.size()));
    std::vector<int> held(size_t(count), -1);
    const auto hold = [&](int v, int id) {
        held[size_t(v)] = id;
        holders[size_t(id)].push_back(v);
    };
    const auto release = [&](int v) {
        const int id = held[size_t(v)];
        if (id < 0) return;
        holders[size_t(id)].pop_back();
        held[size_t(v)] = -1;
    };
    const auto blockedBy = [&](int v, int id) {
        std::vector<int> by;
        for (int n : holders[size_t(id)])
            if (conflicts(v, n)) by.push_back(n);
        return by;
    };

    if (count > 0 && !candIds[0].empty()) hold(0, candIds[0][0]);
    QElapsedTimer pumpTimer;
    pumpTimer.start();
    int v = 1;
    while (v >= 0 && v < count) {
        ++r.steps;
        // The step that crosses the limit is counted but not carried out: with a limit of 5, the
        // search stops with steps at 6.
        if (maxSteps > 0 && r.steps > maxSteps) {
            r.limitReached = true;
            break;
        }
        progress.setValue(v);
        if (pumpDue(pumpTimer)) progress.pump();
        const std::vector<int>& mine = candIds[size_t(v)];
        int found = -1;
        // Starts at the stored choice: 0 when the line is reached from the one before it, or one
        // past the rejected candidate when the search has come back to it.
        for (int c = r.choice[size_t(v)]; c < int(mine.size()); ++c) {
            bool blocked = false;
            for (int n : holders[size_t(mine[size_t(c)])])
                if (conflicts(v, n)) {
                    blocked = true;
                    break;
                }
            if (!blocked) {
                found = c;
                break;
            }
        }
        if (found >= 0) {
            r.choice[size_t(v)] = found;
            hold(v, mine[size_t(found)]);
            ++v;
            continue;
        }
        if (v > r.deepestFailure) {
            r.deepestFailure = v;
            // Recorded the first time the search fails this deep, while the lines before v still
            // hold their candidates; after the release below the picture would be incomplete.
            if (blockers) {
                blockers->clear();
                for (int id : mine)
                    blockers->push_back(blockedBy(v, id));
            }
        }
        // The line must try its candidates afresh once an earlier line has changed, as one that
        // was blocked may now be free.
        r.choice[size_t(v)] = 0;
        if (v >= 1) {
            release(v - 1);
            ++r.choice[size_t(v - 1)];
        }
        --v;
    }
    r.found = !r.limitReached && v >= count;
    return r;
}

// Builds candidate lines from qualifications, class size and availability, then searches, then
// writes. With no lines the search still succeeds, so the Instructor column is emptied and the run
// ends as Done with nothing assigned.
AssignRun AssignInstructors(TDM& dm, Progress& progress, qint64 maxSteps) {
    AssignRun run;
    const auto warn = [&run](const QString& text) { warnAndKeep(run, text); };
    if (!confirmReassignment(QStringLiteral("classes"), QStringLiteral("instructors"))) return run;

    const std::vector<ClassRow> classes = loadClasses(dm, QStringLiteral("Room, rowid"));
    QHash<QString, int> roomCapacity;
    {
        TQuery q(dm.DB);
        q.setSql(QStringLiteral("SELECT RoomID, Capacity FROM Rooms"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            roomCapacity.insert(q.text(QStringLiteral("RoomID")),
                                int(q.intValue(QStringLiteral("Capacity"))));
    }
    struct Instructor {
        QString id, qualifications;
        int maxClassSize = 0;
    };
    std::vector<Instructor> instructors;
    {
        TQuery q(dm.DB);
        q.setSql(QStringLiteral("SELECT InstructorID, ClassQualifications, MaxClassSize FROM Instructors "
                                "ORDER BY Priority, rowid"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            instructors.push_back({q.text(QStringLiteral("InstructorID")),
                                   q.text(QStringLiteral("ClassQualifications")),
                                   int(q.intValue(QStringLiteral("MaxClassSize")))});
    }
    const AvailabilityIndex avail = AvailabilityIndex::load(dm.DB);

    progress.resetCancel();
    progress.setText(TranslateText(QStringLiteral("Creating class list")));
    progress.setRange(0, int(classes.size()));
    progress.setValue(0);
    QString problems;
    std::vector<CandidateLine> lines;
    for (int i = 0; i < int(classes.size()); ++i) {
        const ClassRow& c = classes[size_t(i)];
        int size = roomCapacity.value(c.slot.room, 0);
        // Takes the smaller of the two capacities that are known, 0 meaning not set: room 30 and
        // class 20 give 20, room 30 and class 0 give 30, no known room and class 20 give 20.
        if (size == 0 || (c.capacity > 0 && c.capacity < size)) size = c.capacity;
        CandidateLine line{i, {}};
        bool anyFound = false;
        for (const Instructor& ins : instructors) {
            // The text search finds "MATH1" inside "MATH101"; only a whole item qualifies.
            if (!ins.qualifications.contains(c.slot.classType, Qt::CaseInsensitive)) continue;
            // Set before the stricter tests, so the warning below is given only when no
            // qualification text contains the type, not when instructors are merely too limited in
            // class size or unavailable.
            anyFound = true;
            if (!QualifiesFor(ins.qualifications, c.slot.classType)) continue;
            if (ins.maxClassSize != 0 && ins.maxClassSize < size) continue;
            // MaxClasses is measured against the instructor's classes in the term, and every
            // class was given back above: it excludes nobody.
            if (!avail.isAvailable(ins.id, EntityInstructor, c.slot)) continue;
            line.candidates << ins.id;
        }
        if (!anyFound) {
            const QString sentence =
                c.slot.classType + TranslateText(QStringLiteral(" has no available instructors for it. "));
            if (!problems.contains(sentence)) problems += sentence;
        }
        // A class without candidates gets no line, since an empty one after the first would make
        // the whole search fail; its Instructor ends up NULL after a successful run.
        if (!line.candidates.isEmpty()) lines.push_back(std::move(line));
        progress.setValue(i + 1);
    }
    if (classes.empty())
        problems = TranslateText(QStringLiteral("There are no available classes to assign. "));
    if (!problems.isEmpty()) warn(TranslateText(QStringLiteral("Error: ")) + problems);

    progress.setText(TranslateText(QStringLiteral("Randomly assigning instructors to classes")));
    progress.setRange(0, int(lines.size()));
    // When a class type may not be taught twice a day, two classes of the same type on one day
    // conflict for the same instructor even if their times do not meet. Without a configuration,
    // repeats are allowed.
    const bool manyADay = !hasConfig() || config().TeachClassMoreThanOnceADay;
    std::vector<std::vector<int>> blockers;
    const ChooseResult chosen = ChooseCandidates(
        lines,
        [&](int v, int n) {
            const ClassSlot& a = classes[size_t(lines[size_t(v)].cls)].slot;
            const ClassSlot& b = classes[size_t(lines[size_t(n)].cls)].slot;
            return ClassesClash(a, b) || (!manyADay && SameTypeSameDay(b, a));
        },
        progress, maxSteps, &blockers);
    if (!chosen.found) {
        run.status = searchFailed(chosen);
        run.explanation = explainFailure(chosen, lines, classes, blockers, QStringLiteral("an instructor"));
        if (chosen.limitReached)
            warn(QStringLiteral("The search was stopped at its limit after %1 steps; no class was changed.")
                     .arg(chosen.steps));
        else
            warn(QStringLiteral("Error: class ") + classes[size_t(lines[0].cls)].slot.key +
                 QStringLiteral(" could not be assigned an Instructor."));
        return run;
    }

    progress.setText(TranslateText(QStringLiteral("Assigning Instructors")));
    std::vector<std::pair<QString, QString>> writes;
    for (int v = 0; v < int(lines.size()); ++v)
        writes.emplace_back(classes[size_t(lines[size_t(v)].cls)].slot.key,
                            lines[size_t(v)].candidates.value(chosen.choice[size_t(v)]));
    writeChoices(dm, QStringLiteral("Instructor"), writes);
    run.status = AssignRun::Done;
    run.assigned = int(writes.size());
    return run;
}

// Follows the same path as the instructor command with other tests. Both queries sort by room type
// and then by falling capacity, so within a type the large classes are placed first and are
// offered the largest rooms first.
AssignRun AssignRooms(TDM& dm, Progress& progress, qint64 maxSteps) {
    AssignRun run;
    const auto warn = [&run](const QString& text) { warnAndKeep(run, text); };
    if (!confirmReassignment(QStringLiteral("classes"), QStringLiteral("rooms"))) return run;

    const std::vector<ClassRow> classes =
        loadClasses(dm, QStringLiteral("RoomType DESC, Capacity DESC, rowid"));
    std::vector<RoomRow> rooms;
    {
        TQuery q(dm.DB);
        q.setSql(QStringLiteral(
            "SELECT RoomID, RoomType, Capacity FROM Rooms ORDER BY RoomType DESC, Capacity DESC, "
            "rowid"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            rooms.push_back({q.text(QStringLiteral("RoomID")), q.text(QStringLiteral("RoomType")),
                             !q.isNull(QStringLiteral("Capacity")),
                             int(q.intValue(QStringLiteral("Capacity")))});
    }
    const AvailabilityIndex avail = AvailabilityIndex::load(dm.DB);

    progress.resetCancel();
    progress.setText(TranslateText(QStringLiteral("Creating class list")));
    progress.setRange(0, int(classes.size()));
    progress.setValue(0);
    QString problems;
    std::vector<CandidateLine> lines;
    for (int i = 0; i < int(classes.size()); ++i) {
        const ClassRow& c = classes[size_t(i)];
        CandidateLine line{i, {}};
        bool anyFound = false;
        for (const RoomRow& room : rooms) {
            // A room with NULL capacity is left out even for a class of capacity 0; a class of 25
            // takes rooms of 25 or more. The room type must match exactly, case included, unless
            // the class names none.
            if (!room.hasCapacity || room.capacity < c.capacity) continue;
            if (!c.roomType.isEmpty() && room.type != c.roomType) continue;
            anyFound = true;
            if (avail.isAvailable(room.id, EntityRoom, c.slot)) line.candidates << room.id;
        }
        // Differs from the instructor command: a class whose fitting rooms are all unavailable at
        // its time still becomes a line, with no candidates. Anywhere after the first line that
        // fails the search, and the explanation can then name the class.
        if (anyFound)
            lines.push_back(std::move(line));
        else
            problems += c.slot.key + TranslateText(QStringLiteral(" has no rooms available for it. "));
        progress.setValue(i + 1);
    }
    if (classes.empty())
        problems = TranslateText(QStringLiteral("There are no available classes to assign. "));
    if (!problems.isEmpty()) warn(TranslateText(QStringLiteral("Error: ")) + problems);

    progress.setText(TranslateText(QStringLiteral("Finding optimal room assignments")));
    progress.setRange(0, int(lines.size()));
    std::vector<std::vector<int>> blockers;
    const ChooseResult chosen = ChooseCandidates(
        lines,
        [&](int v, int n) {
            return ClassesClash(classes[size_t(lines[size_t(v)].cls)].slot,
                                classes[size_t(lines[size_t(n)].cls)].slot);
        },
        progress, maxSteps, &blockers);
    if (!chosen.found) {
        run.status = searchFailed(chosen);
        run.explanation = explainFailure(chosen, lines, classes, blockers, QStringLiteral("a room"));
        if (chosen.limitReached)
            warn(QStringLiteral("The search was stopped at its limit after %1 steps; no class was changed.")
                     .arg(chosen.steps));
        else
            warn(TranslateText(QStringLiteral("Error: Not all classes can be assigned rooms.")));
        return run;
    }

    progress.setText(TranslateText(QStringLiteral("Assigning rooms")));
    std::vector<std::pair<QString, QString>> writes;
    for (int v = 0; v < int(lines.size()); ++v)
        writes.emplace_back(classes[size_t(lines[size_t(v)].cls)].slot.key,
                            lines[size_t(v)].candidates.value(chosen.choice[size_t(v)]));
    writeChoices(dm, QStringLiteral("Room"), writes);
    run.status = AssignRun::Done;
    // An empty first line passes the search, and value() then gives an empty key, so such a class
    // is not counted.
    for (const auto& w : writes)
        if (!w.second.isEmpty()) ++run.assigned;
    return run;
}

// Deals students out in Priority order, grade by grade. With group A for 2 and B for 1, the first
// three students go to A, B, A; a fourth stops the run, and the three keep their groups.
AssignRun AssignStudentsToGroups(TDM& dm) {
    AssignRun run;
    if (!confirmReassignment(QStringLiteral("students"), QStringLiteral("groups"))) return run;

    const auto stop = [&run](const QString& text) {
        run.messages << text;
        run.status = AssignRun::Stopped;
        MsgBox(text, MsgIcon::Warning);
    };
    // Students handled before a stop keep their new group, so what is done is committed in every case.
    const NoticeBatch batch(dm.Changes);
    TransactionGuard tx(dm.DB);
    dm.DB.exec(QStringLiteral("UPDATE Students SET \"Group\" = NULL"));
    dm.Changes.announce(DataChange::Students);
    run.status = AssignRun::Done;
    // Grades come from Groups, so students whose grade has no group are left with NULL and without
    // a message.
    const QVariantList grades =
        dm.DB.column(QStringLiteral("SELECT DISTINCT Grade FROM Groups ORDER BY Grade"));
    for (const QVariant& grade : grades) {
        // The break inside the student loop leaves just that loop; this one ends the grades.
        if (run.status == AssignRun::Stopped) break;
        // In SQL, Grade = NULL matches no row, so a missing grade needs its own test and no bound
        // value.
        const bool noGrade = grade.isNull();
        const QString gradeTest = noGrade ? QStringLiteral("Grade IS NULL") : QStringLiteral("Grade = ?");
        const QVariantList binds = noGrade ? QVariantList{} : QVariantList{grade};
        TQuery groups(dm.DB);
        groups.setSql(
            QStringLiteral("SELECT \"Group\", Capacity FROM Groups WHERE %1 ORDER BY Priority, rowid")
                .arg(gradeTest));
        for (const QVariant& b : binds)
            groups.addBindValue(b);
        groups.open();
        QStringList names;
        std::vector<int> capacity, members;
        for (bool ok = groups.first(); ok; ok = groups.next()) {
            names << groups.text(QStringLiteral("Group"));
            capacity.push_back(int(groups.intValue(QStringLiteral("Capacity"))));
            members.push_back(0);
        }
        const QVariantList students = dm.DB.column(
            QStringLiteral("SELECT StudentID FROM Students WHERE %1 ORDER BY Priority, rowid").arg(gradeTest),
            binds);
        if (students.isEmpty() || names.isEmpty()) continue;
        if (noGrade) {
            // Groups and students without a Grade cannot be matched by grade.
            stop(
                QStringLiteral("Error: group %1 has no Grade, so students without a Grade cannot be put into "
                               "groups. Give every group a Grade.")
                    .arg(names.first()));
            break;
        }
        int current = 0;
        const int n = int(names.size());
        const auto full = [&](int g) { return members[size_t(g)] >= capacity[size_t(g)]; };
        for (const QVariant& student : students) {
            bool allFull = true;
            for (int g = 0; g < n && allFull; ++g)
                allFull = full(g);
            if (allFull) {
                stop(TranslateText(QStringLiteral("There are more students than the current groups allow.")));
                break;
            }
            // At least one group has room at this point, or the loop would not end. A group with
            // capacity 0 counts as full from the start.
            while (full(current))
                current = (current + 1) % n;
            dm.DB.exec(QStringLiteral("UPDATE Students SET \"Group\" = ? WHERE StudentID = ?"),
                       {names[current], student});
            ++members[size_t(current)];
            ++run.assigned;
            current = (current + 1) % n;
        }
    }
    tx.commit();
    // The groups were written by SQL behind the table component, so an open one has to read its
    // rows again.
    if (dm.tblStudents.active()) dm.tblStudents.refresh();
    return run;
}

} // namespace qv
