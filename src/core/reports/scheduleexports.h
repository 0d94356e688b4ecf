#pragma once

// The timetable of a data folder as HTML, PDF or iCalendar files without any window and without
// touching anybody's stored filter (the headless "quorvin export-html|export-pdf|export-ics").
//
//   qv::ScheduleExportRequest request;
//   request.format = qv::ScheduleFormat::Pdf;
//   request.allStudents = true;
//   request.outDir = "/tmp/schedules";            // one file per student
//   if (!qv::ExportSchedule(folder, request, &error)) ... error is one line

#include "core/scheduling/timetablecsv.h"

#include <QString>

namespace qv {

enum class ScheduleFormat { Html, Pdf, Ics };

struct ScheduleExportRequest {
    ScheduleFormat format = ScheduleFormat::Html;
    TimetableFilterSpec filter; // with allStudents only its term or date counts
    bool allStudents = false;
    QString outFile; // the file; for PDF with allStudents one page per student
    QString outDir;  // with allStudents: a file per student, ID + "_Schedule" + extension
};

// The extension of a format's files, with the dot (".html", ".pdf", ".ics").
QString ScheduleFileExtension(ScheduleFormat format);

// Writes the request's file or files. Every target is checked first: none may be a file of the
// data folder's database (RefuseOutputTarget). Each file is replaced only once complete. On
// failure *error gets a one-line reason and the result is false; files of students done before
// the failure stay. PDF needs a QGuiApplication.
bool ExportSchedule(const QString& folder, const ScheduleExportRequest& request, QString* error = nullptr);

} // namespace qv
