/*
 * Writes enrollments, either by replacing a student's rows with an edited list or by adding the
 * classes of a schedule line, and removes the waiting list entries this satisfies. SaveEnrollment
 * gives each student a separate transaction, in which writeStudent checks the list and then writes
 * it. Only after the commit are the change announced, the shared cursors refreshed and the drop
 * notices sent, so none of them reports rows that were not stored. WriteScheduleRows opens no
 * transaction; EnrollInSchedule supplies one around it.
 */
#include "core/enrollment/enrollsave.h"

#include "core/enrollment/enrollclasses.h"
#include "core/enrollment/enrollhooks.h"
#include "core/enrollment/enrollment.h"

#include "core/common/prompter.h"
#include "core/common/strings.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/query.h"
#include "core/mail/Email.h"
#include "core/scheduling/clashrules.h"

#include <QSet>

namespace qv {
namespace {

// Both writers use this statement, so their values must keep its order: student, class, paid,
// tentative.
const QString kInsertRow =
    QStringLiteral("INSERT INTO StudentClasses (StudentID, Class, Paid, Tentative) VALUES (?, ?, ?, ?)");

// Shared cursors on the tables just written re-read their rows.
void refreshComponents(TDM& dm) {
    for (TTable* t : {&dm.tblStudentClasses, &dm.tblWaitingList}) {
        if (!t->active()) continue;
        // Each table has its own try, so an error on the first does not keep the second from
        // refreshing, and a save already committed is not reported as failed.
        try {
            t->refresh();
        } catch (const EngineError&) {
            // A cursor whose row went away shows the next one on its next move.
        }
    }
}

void sendDropNotices(TDM& dm, const QString& student, const QStringList& dropped) {
    const auto& send = EnrollmentHooks::get().SendDropNotice;
    // A notice goes out only if something was dropped, a sender is plugged in and the
    // configuration asks for it.
    if (dropped.isEmpty() || !send || !hasConfig() || !config().Mail.NotifyOnDrop) return;
    const TMail& mail = config().Mail;
    for (const QString& cls : dropped) {
        TQuery q(dm.DB, QStringLiteral("SELECT Email FROM Classes WHERE Class = ?"));
        q.addBindValue(cls);
        q.open();
        DropNotice notice;
        notice.Recipient = q.first() ? q.text(QStringLiteral("Email")).trimmed() : QString();
        // A class that no longer exists or has no address is passed over, and the remaining
        // classes still get their notices.
        if (notice.Recipient.isEmpty()) continue;
        notice.FromAddress = NoticeSender(mail);
        // For student S1 and class ALG1 the untranslated subject is "S1 has dropped ALG1.", and
        // the body repeats it after its opening words.
        notice.Subject = student + QLatin1Char(' ') + TranslateText(QStringLiteral("has dropped")) +
                         QLatin1Char(' ') + cls + u'.';
        notice.Body =
            TranslateText(QStringLiteral("Just a reminder not that")) + QLatin1Char(' ') + notice.Subject;
        send(notice);
    }
}

// Checks the classes and replaces the student's rows in one transaction, so that no other
// workstation can take the last seat of a class between the check and the write; returns the
// warning that stopped the save ("" when saved) and the classes he dropped.
QString writeStudent(TDM& dm, const QString& student, const QStringList& classes, QStringList* dropped) {
    TransactionGuard tx(dm.DB);
    const QString warning = EnrollmentWarning(dm, student, classes);
    // Nothing has been written yet at this point, so the stored rows stay as they were and
    // `dropped` stays empty.
    if (!warning.isEmpty()) return warning;
    // Paid has to be read before the delete, or kept classes would lose it. With A paid and B
    // unpaid stored and A and C as the new list, A is written back as paid, C starts unpaid and B
    // ends up in `dropped`.
    QHash<QString, bool> paid;
    QStringList before;
    {
        TQuery q(dm.DB,
                 QStringLiteral("SELECT Class, Paid FROM StudentClasses WHERE StudentID = ? ORDER BY Class"));
        q.addBindValue(student);
        q.open();
        for (bool ok = q.first(); ok; ok = q.next()) {
            const QString cls = q.text(QStringLiteral("Class"));
            paid.insert(cls, q.boolValue(QStringLiteral("Paid")));
            if (!cls.isEmpty()) before << cls;
        }
    }
    // Every row of the student goes, including those of classes that are kept; the loop below
    // writes them again.
    dm.DB.exec(QStringLiteral("DELETE FROM StudentClasses WHERE StudentID = ?"), {student});
    // The flag follows the user who saves now and applies to kept classes too, so a save by an
    // administrator makes a student's tentative rows firm.
    const bool tentative = TentativeEnrollment();
    for (const QString& cls : classes)
        dm.DB.exec(kInsertRow, {student, cls, paid.value(cls, false), tentative});
    // Must follow the inserts, because the subquery reads the new rows to find the class types the
    // student now has. The student is bound twice, once for the waiting list and once for the
    // enrollments.
    dm.DB.exec(
        QStringLiteral("DELETE FROM WaitingList WHERE StudentID = ? AND ClassType IN "
                       "(SELECT c.ClassType FROM Classes c JOIN StudentClasses sc ON sc.Class = c.Class "
                       "WHERE sc.StudentID = ?)"),
        {student, student});
    tx.commit();
    dm.Changes.announce(DataChange::Enrollments | ChangeOfTable(QStringLiteral("WaitingList")));

    // Worked out after the commit, so a save that throws reports no dropped classes and causes no
    // notices.
    const QSet<QString> kept(classes.cbegin(), classes.cend());
    for (const QString& cls : std::as_const(before))
        if (!kept.contains(cls)) *dropped << cls;
    return {};
}

} // namespace

// Goes through the classes in list order and returns the first problem found, testing the seats of
// a class before its clashes. An empty list passes without a query, so a student can always be
// taken out of everything.
QString EnrollmentWarning(TDM& dm, const QString& student, const QStringList& classes) {
    if (classes.isEmpty()) return {};
    const QList<EnrollClass> all = LoadEnrollClasses(dm);
    const auto byKey = IndexByKey(all);
    const QHash<QString, int> counts = EnrolledCounts(dm);
    QSet<QString> stored;
    for (const QVariant& v :
         dm.DB.column(QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = ?"), {student}))
        stored.insert(v.toString());
    const bool groups = GroupScheduling();

    for (qsizetype i = 0; i < classes.size(); ++i) {
        const QString& cls = classes[i];
        const EnrollClass* c = byKey.value(cls);
        // Seats are checked for newly added classes only. A stored class already has the student
        // among its rows, so at 30 of 30 it can be kept, while a newcomer is stopped.
        if (!stored.contains(cls)) {
            // IsClassFull
            const bool full = groups ? counts.value(cls) > 0 : (!c || counts.value(cls) >= c->capacity);
            if (full)
                return cls + QLatin1Char(' ') +
                       TranslateText(QStringLiteral("is already at maximum capacity."));
        }
        if (!c) continue; // a class that no longer exists clashes with nothing
        // Starting after i tests each pair once: for three classes 0-1, 0-2 and 1-2. Classes
        // already stored are compared as well, so an old clash also stops the save.
        for (qsizetype j = i + 1; j < classes.size(); ++j) {
            const EnrollClass* other = byKey.value(classes[j]);
            if (other && ClassesClash(c->slot, other->slot))
                return cls + QLatin1Char(' ') + TranslateText(QStringLiteral("conflicts with")) +
                       QLatin1Char(' ') + classes[j] + u'.';
        }
    }
    return {};
}

EnrollmentSaveResult SaveEnrollment(TDM& dm, const QStringList& students, const QStringList& classes) {
    EnrollmentSaveResult result;
    // Lives until the function returns, so it spans the announcements made for all the students.
    const NoticeBatch batch(dm.Changes);
    for (const QString& student : students) {
        QStringList dropped;
        try {
            const QString warning = writeStudent(dm, student, classes, &dropped);
            if (!warning.isEmpty()) {
                MsgBox(warning, MsgIcon::Warning);
                // A warning ends the loop, while a database error below moves on to the next
                // student. If B of A, B and C gets a warning, A stays saved, and B and C appear in
                // neither list.
                result.stopped = true;
                break;
            }
        } catch (const EngineError& e) {
            // The cursors are refreshed before the message box, so the tables are re-read while
            // the user still has the message open.
            refreshComponents(dm);
            MsgBox(e.message(), MsgIcon::Warning);
            result.failed << student;
            continue;
        }
        result.saved << student;
        refreshComponents(dm);
        sendDropNotices(dm, student, dropped);
    }
    return result;
}

// Gives callers elsewhere the refresh, which is local to this file.
void RefreshEnrollmentTables(TDM& dm) {
    refreshComponents(dm);
}

// Adds to the student's rows without deleting any and without calling EnrollmentWarning. Errors
// are thrown to the caller, whose transaction decides whether the rows written so far remain.
void WriteScheduleRows(TDM& dm, const QString& scheduleLine, const QString& student) {
    const bool tentative = TentativeEnrollment();
    // Fields count from 0, so a line of two classes separated by a tab is read as fields 0 and 1.
    const int n = CountFields(scheduleLine, u'\t');
    for (int i = 0; i < n; ++i) {
        const QString cls = GetField(scheduleLine, u'\t', i);
        dm.DB.exec(kInsertRow, {student, cls, false, tentative});
        // Looks up the type of the class just added, so waiting list entries for other class types
        // stay.
        dm.DB.exec(QStringLiteral("DELETE FROM WaitingList WHERE StudentID = ? AND ClassType IN "
                                  "(SELECT ClassType FROM Classes WHERE Class = ?)"),
                   {student, cls});
    }
}

// Writes the whole line or reports false. The error text is not passed on, and a failed write is
// not announced.
bool EnrollInSchedule(TDM& dm, const QString& scheduleLine, const QString& student) {
    try {
        TransactionGuard tx(dm.DB);
        WriteScheduleRows(dm, scheduleLine, student);
        tx.commit();
    } catch (const EngineError&) {
        refreshComponents(dm);
        return false;
    }
    dm.Changes.announce(DataChange::Enrollments | ChangeOfTable(QStringLiteral("WaitingList")));
    refreshComponents(dm);
    return true;
}

} // namespace qv
