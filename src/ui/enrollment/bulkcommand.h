#pragma once

#include <QString>

class QWidget;

// "Auto Schedule Students In &Bulk": asks for a list file (one line per student: the student,
// then his wished class types, comma-separated), enrolls each student in the first schedule of
// his wish with the status dialog showing (Esc stops between two students), tells the end
// message and then shows what became of every line. An ordinary user schedules only his own
// line. True when at least one student was enrolled.
bool AutoScheduleStudentsInBulk(QWidget* owner);

// The window that lists the outcome of a bulk run ("frmBulkSummary", text in "memSummary").
void ShowBulkSummary(QWidget* owner, const QString& summary);
