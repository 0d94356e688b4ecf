#pragma once

// The report templates a school has on day one (timetables, rosters, enrollment, load,
// attendance, invoices due and the grade book's report card), built into the program and copied
// into a data folder's report folder.

#include <QString>
#include <QStringList>

namespace qv {

// The file names of the starter templates ("Student schedule.fr3", ..., "frReportCard.fr3").
QStringList StarterReportNames();
// The text of one starter template (empty for an unknown name).
QByteArray StarterReport(const QString& fileName);
// Copies every starter template into `folder` (made when missing); a file of the same name that is
// there already is kept, so a school's own edits survive. "" when done, else why not.
QString InstallStarterReports(const QString& folder);

} // namespace qv
