/*
 * Exports the timetable of a data folder to files without a window. ExportSchedule turns down
 * requests that cannot work before it opens the data, applies the filter to a local TSchedule and
 * hands that to an Exporter, which writes one file or one per student. Inside, an error is a text
 * and an empty string means success; the student callback throws instead, to get out of the loop.
 * ExportSchedule turns both into its false result and a one-line message.
 */
#include "core/reports/scheduleexports.h"

#include "core/common/clock.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/outputguard.h"
#include "core/reports/schedulecalendar.h"
#include "core/reports/schedulepages.h"
#include "core/reports/studentloop.h"
#include "core/scheduling/exportsource.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/timerows.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <stdexcept>

namespace qv {

QString ScheduleFileExtension(ScheduleFormat format) {
    switch (format) {
    case ScheduleFormat::Html:
        return QStringLiteral(".html");
    case ScheduleFormat::Pdf:
        return QStringLiteral(".pdf");
    case ScheduleFormat::Ics:
        return QStringLiteral(".ics");
    }
    return {};
}

namespace {

// Returns false in every case, so that a caller can report and leave in one statement; `error` may
// be null.
bool fail(QString* error, const QString& text) {
    if (error) *error = OneLineMessage(text);
    return false;
}

QString cannotWrite(const QString& file, const QString& why) {
    // Both values go into one arg() call, so a "%2" within the path is not taken for a
    // placeholder.
    return QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(file), why);
}

PlannerStyle pageStyle(const TimetableSettings& settings) {
    PlannerStyle style;
    style.timeFormat = QtTimeFormat(settings.timeFormat);
    return style;
}

// One export run: the data folder's source and the file or files of the request.
class Exporter {
public:
    Exporter(ExportSource& source, const ScheduleExportRequest& request)
        : m_source(source), m_request(request) {}

    // Built anew from the schedule's present state, so in a student loop it has to be called
    // inside the callback.
    PlannerModel model(const TSchedule& schedule) {
        return BuildTimetable(m_source.db, schedule, m_source.settings, false, Clock::today());
    }

    // One file for the filter (or, for PDF, one page per student).
    QString single(TSchedule& schedule) {
        const QString& file = m_request.outFile;
        QString why;
        if (m_request.format == ScheduleFormat::Pdf) {
            SchedulePdfWriter pdf(pageStyle(m_source.settings));
            // Opened before the loop so that all students share one document. If the loop throws,
            // the writer's destructor drops the unfinished file.
            if (!pdf.open(file, QStringLiteral("Schedule"), &why)) return cannotWrite(file, why);
            if (m_request.allStudents) {
                ForEachStudentSchedule(
                    schedule, LoopStudents(m_source.db, StudentScope()), nullptr, [&](const QString&) {
                        pdf.addPage(model(schedule), PrintHeading(ScheduleHeading(schedule)));
                    });
            } else {
                pdf.addPage(model(schedule), PrintHeading(ScheduleHeading(schedule)));
            }
            return pdf.commit(&why) ? QString() : cannotWrite(file, why);
        }
        // HTML or iCalendar for one timetable; ExportSchedule has already refused both for all
        // students without a folder.
        return writeOne(schedule, file);
    }

    // A file per student in the folder.
    QString perStudent(TSchedule& schedule) {
        const QDir dir(m_request.outDir);
        if (!dir.exists() && !QDir().mkpath(m_request.outDir))
            return QStringLiteral("cannot make the folder %1")
                .arg(QDir::toNativeSeparators(m_request.outDir));
        const QStringList students = LoopStudents(m_source.db, StudentScope());
        // Runs parallel to `students`: the callback below takes names[i] by counting, so it relies
        // on being called once per student in list order.
        const QStringList names =
            StudentFileNames(students, QStringLiteral("_Schedule") + ScheduleFileExtension(m_request.format));
        // Checks every target before the first is written, so a refused name leaves no
        // half-finished set behind.
        for (const QString& name : names)
            if (const QString refused = RefuseOutputTarget(dir.filePath(name), m_source.db.directory());
                !refused.isEmpty())
                return refused;
        int i = 0;
        ForEachStudentSchedule(schedule, students, nullptr, [&](const QString&) {
            const QString file = dir.filePath(names[i++]);
            QString why;
            if (m_request.format == ScheduleFormat::Pdf) {
                SchedulePdfWriter pdf(pageStyle(m_source.settings));
                // The callback has no result to return, so the exception carries the text out to
                // ExportSchedule.
                if (!pdf.open(file, QStringLiteral("Schedule"), &why))
                    throw std::runtime_error(cannotWrite(file, why).toStdString());
                pdf.addPage(model(schedule), PrintHeading(ScheduleHeading(schedule)));
                // commit() sets `why` only on failure, so an empty text still means success at the
                // check below.
                if (!pdf.commit(&why)) why = cannotWrite(file, why);
            } else {
                why = writeOne(schedule, file);
            }
            // The first failure ends the run. The text travels as UTF-8 and is read back with
            // fromUtf8, which keeps other letters in paths intact.
            if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
        });
        return {};
    }

private:
    // Handles HTML and iCalendar; the callers deal with PDF themselves, since its pages go through
    // a SchedulePdfWriter.
    QString writeOne(const TSchedule& schedule, const QString& file) {
        const PlannerModel shown = model(schedule);
        QString why;
        const bool written =
            m_request.format == ScheduleFormat::Ics
                ? WriteScheduleCalendar(ScheduleCalendarEvents(m_source.db, shown, Clock::today()),
                                        Clock::now(), file, &why)
                : WriteScheduleHtml(shown, HtmlHeading(ScheduleHeading(schedule)),
                                    QtTimeFormat(m_source.settings.timeFormat), file, &why);
        return written ? QString() : cannotWrite(file, why);
    }

    // References only: the source and the request must outlive the Exporter, as they do in
    // ExportSchedule.
    ExportSource& m_source;
    const ScheduleExportRequest& m_request;
};

} // namespace

bool ExportSchedule(const QString& folder, const ScheduleExportRequest& request, QString* error) {
    // A folder counts only together with allStudents; then outFile is ignored, and otherwise
    // outDir is.
    const bool toFolder = request.allStudents && !request.outDir.trimmed().isEmpty();
    if (!toFolder && request.outFile.trimmed().isEmpty())
        return fail(error, QStringLiteral("no output file was given"));
    if (request.allStudents && !toFolder && request.format == ScheduleFormat::Html)
        return fail(error, QStringLiteral("every student's HTML page needs a folder to go into"));
    // Refused with or without a folder, so perStudent runs for HTML and PDF only.
    if (request.allStudents && request.format == ScheduleFormat::Ics)
        return fail(error, QStringLiteral("the iCalendar export is made for one timetable at a time"));
    // Targets in a folder are checked in perStudent, where the student names are known.
    if (!toFolder)
        if (const QString refused = RefuseOutputTarget(request.outFile, folder); !refused.isEmpty())
            return fail(error, refused);
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // which has no fonts.
    if (request.format == ScheduleFormat::Pdf &&
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fail(error, QStringLiteral("PDF pages need the program's fonts, which are not loaded"));

    ExportSource source;
    if (const QString why = OpenExportSource(folder, source); !why.isEmpty()) return fail(error, why);
    try {
        TSchedule schedule; // bound to no settings file: nobody's stored filter changes
        request.filter.applyTo(schedule);
        Exporter exporter(source, request);
        const QString why = toFolder ? exporter.perStudent(schedule) : exporter.single(schedule);
        if (!why.isEmpty()) return fail(error, why);
    } catch (const EngineError& e) {
        return fail(error, e.message());
    } catch (const std::exception& e) {
        return fail(error, QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace qv
