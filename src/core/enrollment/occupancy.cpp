/*
 * Turns per-class enrollment counts into mailed notices about class levels and into a text naming
 * classes with room. ClassOccupancyNotices only reads and builds; CheckClassOccupancy sends what
 * it built and then stamps today's date, which OccupancyCheckDue compares later.
 * WaitingListMessage matches waiting rows to classes in memory through the class type, and
 * CheckWaitingList shows the result. Both scans take their counts from one EnrolledCounts call
 * before they walk the classes.
 */
#include "core/enrollment/occupancy.h"

#include "core/enrollment/enrollment.h"

#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"
#include "core/mail/Email.h"
#include "core/security/secure.h"

namespace qv {

QList<OccupancyNotice> ClassOccupancyNotices(TDM& dm, bool full, bool empty) {
    QList<OccupancyNotice> out;
    if (!full && !empty) return out;
    const QHash<QString, int> counts = EnrolledCounts(dm);
    TQuery q(dm.DB, QStringLiteral("SELECT Class, Capacity, Email FROM Classes ORDER BY Class"));
    q.open();
    for (bool ok = q.first(); ok; ok = q.next()) {
        OccupancyNotice n;
        n.cls = q.text(QStringLiteral("Class"));
        n.capacity = int(q.intValue(QStringLiteral("Capacity")));
        // A class missing from the counts gets 0, the default of QHash::value, so a class nobody
        // attends still takes part in both tests.
        n.enrolled = counts.value(n.cls);
        n.recipient = q.text(QStringLiteral("Email")).trimmed();
        // Full is tested first, so a class with capacity 0 and nobody enrolled counts as full.
        // Half is an integer division: capacity 5 gives 2, so one student is reported as less than
        // half and two are not.
        if (full && n.enrolled >= n.capacity) {
            n.full = true;
            n.subject = n.cls + u' ' + TranslateText(QStringLiteral("is full."));
        } else if (empty && n.enrolled < n.capacity / 2) {
            n.subject = n.cls + u' ' + TranslateText(QStringLiteral("is less than half full."));
        } else {
            continue;
        }
        out << n;
    }
    return out;
}

bool OccupancyCheckDue() {
    const TConfig& c = config();
    return Clock::today() != c.LastClassOccupancyCheckDate && (c.Mail.NotifyOnClassFull || c.Mail.NotifyOnClassEmpty);
}

OccupancyRun CheckClassOccupancy(TDM& dm) {
    TConfig& c = config();
    OccupancyRun run;
    run.notices = ClassOccupancyNotices(dm, c.Mail.NotifyOnClassFull, c.Mail.NotifyOnClassEmpty);
    const QString sender = NoticeSender(c.Mail);
    // Has to live across the whole loop: it carries the "server down" mark from one SendNotice to
    // the next. Notices given up because of that mark still count as failed.
    const NoticeSeries series;
    for (const OccupancyNotice& n : std::as_const(run.notices)) {
        if (n.recipient.isEmpty()) continue;
        // A notice that cannot go is in the error log; the scan goes on.
        if (SendNotice(n.recipient, sender, n.subject, n.subject))
            ++run.sent;
        else
            ++run.failed;
    }
    // Set whatever the sends returned, so failed notices are not tried again the same day by a
    // caller that asks OccupancyCheckDue.
    c.LastClassOccupancyCheckDate = Clock::today();
    c.SaveOccupancyCheckDate();
    return run;
}

QString WaitingListMessage(TDM& dm) {
    const bool admin = !IsOrdinaryUser();
    QString sql = QStringLiteral("SELECT StudentID, ClassType FROM WaitingList");
    QVariantList binds;
    if (!admin) {
        sql += QStringLiteral(" WHERE StudentID = ?");
        binds << CurrentLoginID();
    }
    TQuery waiting(dm.DB, sql + QStringLiteral(" ORDER BY StudentID, ClassType"));
    for (const QVariant& b : binds)
        waiting.addBindValue(b);
    waiting.open();
    if (waiting.isEmpty() || GroupScheduling()) return {};

    // Classes with room by class type, in the order of the ClassType index.
    const QHash<QString, int> counts = EnrolledCounts(dm);
    QHash<QString, QStringList> withRoom;
    TQuery classes(dm.DB, QStringLiteral("SELECT Class, ClassType, Capacity FROM Classes ORDER BY ClassType, Class"));
    classes.open();
    for (bool ok = classes.first(); ok; ok = classes.next()) {
        const QString cls = classes.text(QStringLiteral("Class"));
        if (counts.value(cls) < classes.intValue(QStringLiteral("Capacity")))
            withRoom[classes.text(QStringLiteral("ClassType"))] << cls;
    }

    QStringList lines; // administrator: one per student
    QStringList own;   // any other user: one list
    QString student;
    QStringList taken;
    // Closes the current student's line. It relies on the rows being ordered by StudentID; a
    // student for whom no class has room gets no line, and the call before the first student adds
    // nothing.
    const auto endStudent = [&] {
        if (!taken.isEmpty()) lines << student + QStringLiteral(" - ") + taken.join(u',');
        taken.clear();
    };
    for (bool ok = waiting.first(); ok; ok = waiting.next()) {
        const QString s = waiting.text(QStringLiteral("StudentID"));
        const QStringList found = withRoom.value(waiting.text(QStringLiteral("ClassType")));
        if (!admin) {
            own << found;
            continue;
        }
        if (s != student) {
            endStudent();
            student = s;
        }
        taken << found;
    }
    // The last student has no following row that would close his line. For an ordinary user
    // `taken` is still empty here, so this does nothing.
    endStudent();

    if (admin) {
        if (lines.isEmpty()) return {};
        return TranslateText(QStringLiteral("The following students can now enroll in these classes: ")) +
               QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
    }
    if (own.isEmpty()) return {};
    return TranslateText(QStringLiteral("You can now enroll in these classes: ")) + QStringLiteral("\r\n") +
           own.join(u',');
}

void CheckWaitingList(TDM& dm) {
    const QString text = WaitingListMessage(dm);
    if (!text.isEmpty()) MsgBox(text, MsgIcon::Information);
}

} // namespace qv
