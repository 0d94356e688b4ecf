#pragma once

// Enrolling the students chosen in the Class Selector in one schedule line found for the focused
// student. The line was searched for him; every other student is checked before his rows are
// written, so that nobody is put into a full class or into a class that clashes with his own.
//
//   qv::ScheduleEnrollment e = qv::EnrollStudentsInSchedule(dm, "M2\tH1", {"S1", "S2"});
//   if (!e.refused.isEmpty()) MsgBox(qv::ScheduleEnrollWarning(e), MsgIcon::Warning);

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class TDM;

struct ScheduleEnrollment {
    struct Refusal {
        QString student;
        QString reason;
    };
    QStringList enrolled;  // in the order given
    QList<Refusal> refused; // students left as they were, each with the reason
};

// Why the student cannot take every class of the tab-separated line: a class he already has, a
// full class, or a class that clashes with one of his classes; "" when he can.
QString ScheduleLineRefusal(TDM& dm, const QString& scheduleLine, const QString& student);

// Each student in turn: checked, then enrolled through EnrollInSchedule (all of his rows or none).
ScheduleEnrollment EnrollStudentsInSchedule(TDM& dm, const QString& scheduleLine, const QStringList& students);

// "These students were not enrolled:" and one line per student with his reason; "" when everyone
// was enrolled.
QString ScheduleEnrollWarning(const ScheduleEnrollment& result);

} // namespace qv
