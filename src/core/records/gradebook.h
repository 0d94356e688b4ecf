#pragma once

// The grade book of one student (or group) and where the report card printed from it is found.

#include <QDate>
#include <QString>

namespace qv {

class TDM;
class TTable;

// Limits dm.tblGradeBook to the student's entries dated at most a year after today (undated
// entries included); an empty student shows nothing.
void ShowGradeBookOf(TDM& dm, const QString& studentID, const QDate& today);
// Removes that limit.
void ClearGradeBookRange(TDM& dm);

// "frReportCard.fr3" in the report folder.
QString ReportCardPath();

// The grade book's rule: a percent grade below zero is refused (throws ConversionError).
void CheckGradeEntry(TTable& gradeBook);

// Attaches the record tables' rules to every data module: card fields sealed when written, grade
// entries checked before they are posted.
void InstallRecordRules();

} // namespace qv
