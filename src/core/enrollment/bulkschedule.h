#pragma once

// Scheduling a whole list of students: for each line of a list file, the first schedule of the
// student's wished class types, enrolled at once.
//
//   qv::BulkWishFile file = qv::ReadBulkWishFile(path);
//   qv::BulkRun run = qv::RunBulkSchedule(dm, file.lines, progress, {});
//   MsgBox(qv::BulkEndMessage(run), ...);  qv::BulkSummary(run);
//
// The school is read once (CandidatePool); each student's search runs in memory. Each student's
// rows are written all or nothing; students are committed together in short batches so that a
// large list does not wait for the disk once per student, and a cancel commits what is done.

#include "core/enrollment/bulkwishes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class Progress;
class TDM;

struct BulkOptions {
    bool overridePreReqs = false;
    bool write = true; // false: decide everything, write nothing
    // Not empty: the only student whose line may be scheduled (an ordinary user schedules himself);
    // every other line is refused without looking its student up.
    QString onlyStudent = {};
};

struct BulkStudentResult {
    enum Kind { Enrolled, NoSchedule, Refused, NotWritten };
    Kind kind = Refused;
    int line = 0;
    QString student;
    QStringList classes; // enrolled (or, without writing, to be enrolled)
    QStringList leftOut; // wished types left out, each with its reason: "ART (it has no classes)"
    QString note;        // why there is no schedule, why the line was refused, or the write error
};

struct BulkRun {
    enum Status {
        Done,       // every line went through
        Cancelled,  // stopped between two students
        NoLines,    // the list holds no line
        Duplicates, // refused as a whole: students named twice
        Failed      // the database failed; `error` says how, students before it stay enrolled
    };
    Status status = Done;
    bool wrote = true;
    int lines = 0; // lines of the list
    QStringList duplicates;
    QString error;
    QList<BulkStudentResult> results; // in list order, up to where the run stopped

    int count(BulkStudentResult::Kind kind) const;
    // Students without a schedule, as the end message lists them.
    QStringList notScheduled() const;
};

// Runs the list. Progress: the caption "Auto Scheduling in Bulk", one step per line, polled for
// cancel after each. Wished types without candidates are logged to the error log and left out.
BulkRun RunBulkSchedule(TDM& dm, const QList<BulkWishLine>& lines, Progress& progress,
                        const BulkOptions& options = {});

// The message that ends a run: "This file contains no classes.", the duplicates refusal, the
// students that could not be scheduled, or "Scheduling complete."; "" for a cancelled or failed run.
QString BulkEndMessage(const BulkRun& run);
// True when the end message is a warning rather than information.
bool BulkEndIsWarning(const BulkRun& run);
// Every line's outcome: counts, then the students enrolled, those without a schedule and why,
// the lines refused and the rows that could not be written.
QString BulkSummary(const BulkRun& run);

} // namespace qv
