/*
 * Puts a batch of students into one schedule line, one after another, and keeps a reason for each
 * one turned away. ScheduleLineRefusal checks, EnrollInSchedule writes only when the check found
 * nothing, and ScheduleEnrollWarning makes the refusals readable. One student's refusal does not
 * stop the ones after him.
 */
#include "core/enrollment/scheduleenroll.h"

#include "core/enrollment/enrollment.h"
#include "core/enrollment/enrollsave.h"

#include "core/common/strings.h"
#include "core/config/translate.h"
#include "core/scheduling/classclash.h"

namespace qv {

QString ScheduleLineRefusal(TDM& dm, const QString& scheduleLine, const QString& student) {
    const int n = CountFields(scheduleLine, u'\t');
    for (int i = 0; i < n; ++i) {
        const QString cls = GetField(scheduleLine, u'\t', i);
        if (cls.isEmpty()) continue;
        // The first test that fails gives the reason, so a student who already sits in a full
        // class is told that he has it, not that it is full.
        if (IsStudentInClass(dm, student, cls))
            return TranslateText(QStringLiteral("already has")) + u' ' + cls + u'.';
        if (IsClassFull(dm, cls))
            return cls + u' ' + TranslateText(QStringLiteral("is already at maximum capacity."));
        if (StudentHasClash(dm, student, cls))
            return cls + u' ' + TranslateText(QStringLiteral("conflicts with one of the student's classes."));
    }
    return {};
}

ScheduleEnrollment EnrollStudentsInSchedule(TDM& dm, const QString& scheduleLine, const QStringList& students) {
    ScheduleEnrollment result;
    for (const QString& student : students) {
        // Checked only when his turn comes, after the rows of the students before him were
        // written, so the order of the list matters.
        QString why = ScheduleLineRefusal(dm, scheduleLine, student);
        if (why.isEmpty() && !EnrollInSchedule(dm, scheduleLine, student))
            why = TranslateText(QStringLiteral("the database refused the enrollment."));
        if (why.isEmpty())
            result.enrolled << student;
        else
            result.refused.append({student, why});
    }
    return result;
}

QString ScheduleEnrollWarning(const ScheduleEnrollment& result) {
    if (result.refused.isEmpty()) return {};
    QStringList lines{TranslateText(QStringLiteral("These students were not enrolled:"))};
    for (const ScheduleEnrollment::Refusal& r : result.refused)
        lines << r.student + QStringLiteral(": ") + r.reason;
    return lines.join(QLatin1Char('\n'));
}

} // namespace qv
