/*
 * Turns parsed wish lines into enrollments, or into a trial result when writing is off, and words
 * the outcome for the user. RunBulkSchedule takes the lines in order: refuse or search against the
 * in-memory pool, write, note the enrollment in the pool, then perhaps commit. The order matters,
 * since a student is decided with the places that earlier ones took. Writes nest two transactions,
 * one per student inside a Batch shared by several, and inBatch remembers which results a failing
 * batch commit must take back.
 */
#include "core/enrollment/bulkschedule.h"

#include "core/enrollment/candidatepool.h"
#include "core/enrollment/enrollment.h"
#include "core/enrollment/enrollsave.h"
#include "core/enrollment/possibleschedules.h"

#include "core/common/progress.h"
#include "core/config/translate.h"
#include "core/datastore/changenotifier.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"

#include <QElapsedTimer>
#include <memory>

namespace qv {

namespace {

// Students written between two commits: short enough that other workstations barely wait for
// the lock, long enough that the disk is not flushed once per student.
constexpr qint64 kBatchMilliseconds = 250;

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The search for one line; fills classes or note, and leftOut.
void decide(const CandidatePool& pool, const BulkWishLine& line, bool overridePreReqs, BulkStudentResult& r,
            QStringList& log) {
    // lists and kept grow together, one entry per wished type that has candidates. A type without
    // any goes to the log and leftOut instead, so the rest of the wish is still searched.
    std::vector<CandidateList> lists;
    QStringList kept;
    QStringList reasons;
    for (const QString& type : line.wish) {
        if (type.isEmpty()) continue;
        CandidateList list = pool.candidates(type, line.student, overridePreReqs);
        if (list.empty()) {
            log << NoCandidatesLogLine(type);
            const QString why = type + QStringLiteral(" (") +
                                pool.noCandidatesReason(type, line.student, overridePreReqs) + u')';
            r.leftOut << why;
            continue;
        }
        kept << type;
        lists.push_back(std::move(list));
    }
    r.kind = BulkStudentResult::NoSchedule;
    if (lists.empty()) {
        r.note = r.leftOut.isEmpty() ? QStringLiteral("no class type wished")
                                     : QStringLiteral("no class open to the student: ") +
                                           r.leftOut.join(QStringLiteral(", "));
        // The note already carries these reasons, and BulkSummary prints both note and leftOut, so
        // keeping the list would show them twice.
        r.leftOut.clear();
        return;
    }
    // Only the first schedule is enrolled, and the odometer finds it first whatever the limit.
    const std::vector<std::vector<int>> found = SearchSchedules(lists, 1);
    if (found.empty()) {
        r.note = QStringLiteral("every combination of ") + kept.join(QStringLiteral(", ")) +
                 QStringLiteral(" clashes");
        return;
    }
    r.kind = BulkStudentResult::Enrolled;
    // A schedule holds one index per list, in the order of lists: {1, 0} means the second
    // candidate of the first kept type and the first candidate of the second.
    for (size_t k = 0; k < lists.size(); ++k)
        r.classes << lists[k][size_t(found.front()[k])]->key;
}

// Why a usable line names something the school does not have; "" when it names nothing unknown.
QString unknownNames(const CandidatePool& pool, const BulkWishLine& line) {
    if (!pool.hasStudent(line.student))
        return (ListsGroups() ? QStringLiteral("unknown group ") : QStringLiteral("unknown student ")) +
               quoted(line.student);
    QStringList unknown;
    // One unknown type refuses the whole line, even when its other types exist, whereas a known
    // type without open classes is merely left out by decide().
    for (const QString& type : line.wish)
        if (!type.isEmpty() && !pool.hasClassType(type)) unknown << quoted(type);
    if (unknown.isEmpty()) return {};
    return (unknown.size() == 1 ? QStringLiteral("unknown class type ")
                                : QStringLiteral("unknown class types ")) +
           unknown.join(QStringLiteral(", "));
}

// An open batch transaction, committed when it is old enough and at the end.
class Batch {
public:
    explicit Batch(TDM& dm) : m_dm(dm) {}
    // A batch still open here is rolled back, so a path that means to keep its rows must call
    // commit() first.
    ~Batch() { m_tx.reset(); }
    void begin() {
        if (m_tx) return;
        m_tx = std::make_unique<TransactionGuard>(m_dm.DB);
        m_age.start();
    }
    // True when nothing is left uncommitted.
    bool commitIfOld() {
        // The age counts from begin() and is looked at between lines: with students taking 100 ms
        // each, the checks see about 100, 200 and 300 ms, and the third one commits.
        if (m_tx && m_age.elapsed() >= kBatchMilliseconds) commit();
        return !m_tx;
    }
    void commit() {
        if (!m_tx) return;
        // A failed commit rolls the batch back; the guard must not roll back a second time.
        const std::unique_ptr<TransactionGuard> tx = std::move(m_tx);
        tx->commit();
    }

private:
    TDM& m_dm;
    std::unique_ptr<TransactionGuard> m_tx; // the guard rolls back what was not committed
    QElapsedTimer m_age;
};

} // namespace

int BulkRun::count(BulkStudentResult::Kind kind) const {
    int n = 0;
    for (const BulkStudentResult& r : results)
        if (r.kind == kind) ++n;
    return n;
}

QStringList BulkRun::notScheduled() const {
    QStringList out;
    for (const BulkStudentResult& r : results)
        if (r.kind == BulkStudentResult::NoSchedule) out << r.student;
    return out;
}

BulkRun RunBulkSchedule(TDM& dm, const QList<BulkWishLine>& lines, Progress& progress,
                        const BulkOptions& options) {
    BulkRun run;
    run.wrote = options.write;
    run.lines = int(lines.size());
    progress.setText(TranslateText(QStringLiteral("Auto Scheduling in Bulk")));
    int usable = 0;
    // The text must match the problem ParseBulkWishLine sets for a blank line. Lines with another
    // problem still count, so a list of nothing but those runs and reports them.
    for (const BulkWishLine& l : lines)
        if (l.problem != QLatin1String("empty line")) ++usable;
    if (usable == 0) {
        run.status = BulkRun::NoLines;
        return run;
    }
    run.duplicates = DuplicatedStudents(lines);
    if (!run.duplicates.isEmpty()) {
        run.status = BulkRun::Duplicates;
        return run;
    }

    CandidatePool pool = CandidatePool::load(dm);
    progress.setRange(0, int(lines.size()));
    progress.setValue(0);
    const NoticeBatch notices(dm.Changes);
    Batch batch(dm);
    QList<int> inBatch; // results written since the last commit
    QStringList log;
    bool wroteAny = false;
    try {
        for (const BulkWishLine& line : lines) {
            BulkStudentResult r;
            r.line = line.number;
            r.student = line.student;
            // The checks form a chain: the first one to set a note ends it, and the line stays
            // Refused, the default kind. decide() runs just for a line that has no note by then.
            r.note = line.problem;
            if (r.note.isEmpty() && !options.onlyStudent.isEmpty() && line.student != options.onlyStudent)
                r.note = QStringLiteral("not your own line: only an administrator schedules other students");
            if (r.note.isEmpty()) r.note = unknownNames(pool, line);
            if (r.note.isEmpty()) decide(pool, line, options.overridePreReqs, r, log);

            if (r.kind == BulkStudentResult::Enrolled && options.write) {
                batch.begin();
                // A write error costs one student: the inner guard takes back his rows, the catch
                // turns his result into NotWritten, and the batch with the students before him
                // stays open.
                try {
                    TransactionGuard student(dm.DB);
                    WriteScheduleRows(dm, r.classes.join(QLatin1Char('\t')), r.student);
                    student.commit();
                    // r is appended to run.results further down, so the present size is the index
                    // it will get.
                    inBatch << int(run.results.size());
                } catch (const EngineError& e) {
                    r.kind = BulkStudentResult::NotWritten;
                    r.note = e.message();
                }
            }
            // Also done when nothing is written, so a trial run uses up places as a real one
            // would: with one place left, the second student who wants it no longer gets that
            // class. A student whose write failed takes no place.
            if (r.kind == BulkStudentResult::Enrolled) pool.noteEnrolled(r.student, r.classes);
            run.results << r;

            progress.pump();
            progress.setValue(progress.value() + 1);
            // Tested after the result is stored. The break leads to the final commit below, which
            // keeps the open batch. A cancel seen after the last line still gives Cancelled, not
            // Done.
            if (progress.cancelled()) {
                run.status = BulkRun::Cancelled;
                break;
            }
            // commitIfOld() also returns true when no batch is open, and inBatch is empty then.
            // wroteAny changes only after a commit went through, so students who are rolled back
            // later do not count.
            if (options.write && batch.commitIfOld()) {
                wroteAny = wroteAny || !inBatch.isEmpty();
                inBatch.clear();
            }
        }
        batch.commit();
        wroteAny = wroteAny || !inBatch.isEmpty();
        inBatch.clear();
    } catch (const EngineError& e) {
        // The batch went back as a whole: its students are not enrolled after all.
        for (int i : std::as_const(inBatch)) {
            // inBatch holds just the students since the last successful commit; results of earlier
            // batches keep Enrolled.
            run.results[i].kind = BulkStudentResult::NotWritten;
            run.results[i].note = e.message();
        }
        run.status = BulkRun::Failed;
        run.error = e.message();
    }
    AppendErrorLog(dm, log);
    RefreshEnrollmentTables(dm);
    // A failed or cancelled run may have committed earlier batches, so the notice depends on
    // wroteAny and not on the status.
    if (wroteAny) dm.Changes.announce(DataChange::Enrollments | ChangeOfTable(QStringLiteral("WaitingList")));
    return run;
}

QString BulkEndMessage(const BulkRun& run) {
    switch (run.status) {
    case BulkRun::NoLines:
        return TranslateText(QStringLiteral("This file contains no classes."));
    case BulkRun::Duplicates:
        return TranslateText(QStringLiteral(
                   "Scheduling cancelled because the following students are duplicated in this list: ")) +
               run.duplicates.join(QStringLiteral(", "));
    case BulkRun::Cancelled:
    case BulkRun::Failed:
        return {};
    case BulkRun::Done:
        break;
    }
    // Refused and NotWritten lines do not change this message; BulkSummary shows them.
    const QStringList missing = run.notScheduled();
    if (!missing.isEmpty())
        return TranslateText(
                   QStringLiteral("The following students could not be scheduled due to conflicts: ")) +
               missing.join(QStringLiteral(", "));
    return TranslateText(QStringLiteral("Scheduling complete."));
}

bool BulkEndIsWarning(const BulkRun& run) {
    return run.status != BulkRun::Done || !run.notScheduled().isEmpty();
}

QString BulkSummary(const BulkRun& run) {
    QStringList out;
    const bool wrote = run.wrote;
    switch (run.status) {
    case BulkRun::NoLines:
    case BulkRun::Duplicates:
        return BulkEndMessage(run) + QStringLiteral("\nNothing was enrolled.");
    case BulkRun::Cancelled:
        out << QStringLiteral("Cancelled after line %1 of %2; the students before it stay enrolled.")
                   .arg(run.results.isEmpty() ? 0 : run.results.back().line)
                   .arg(run.lines);
        break;
    case BulkRun::Failed:
        out << QStringLiteral("Stopped by a database error: ") + run.error;
        break;
    case BulkRun::Done:
        break;
    }
    const auto section = [&](BulkStudentResult::Kind kind, const QString& title) {
        const int n = run.count(kind);
        out << title.arg(n);
        for (const BulkStudentResult& r : run.results) {
            if (r.kind != kind) continue;
            QString text = QStringLiteral("  line %1: ").arg(r.line);
            if (kind == BulkStudentResult::Refused) {
                text += r.note;
            } else {
                text += r.student;
                if (!r.classes.isEmpty()) text += QStringLiteral(": ") + r.classes.join(QStringLiteral(", "));
                if (!r.note.isEmpty()) text += QStringLiteral(": ") + r.note;
                if (!r.leftOut.isEmpty())
                    text += QStringLiteral("; left out ") + r.leftOut.join(QStringLiteral(", "));
            }
            out << text;
        }
    };
    section(BulkStudentResult::Enrolled, wrote ? QStringLiteral("Students enrolled: %1")
                                               : QStringLiteral("Students that would be enrolled: %1"));
    section(BulkStudentResult::NoSchedule, QStringLiteral("Students without a clash-free schedule: %1"));
    section(BulkStudentResult::Refused, QStringLiteral("Lines refused: %1"));
    // Unlike the three blocks above, which appear even with a count of 0, this one is shown only
    // when a write failed.
    if (run.count(BulkStudentResult::NotWritten) > 0)
        section(BulkStudentResult::NotWritten, QStringLiteral("Students not written: %1"));
    if (!wrote) out << QStringLiteral("Nothing was written.");
    return out.join(QLatin1Char('\n'));
}

} // namespace qv
