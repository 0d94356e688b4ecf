/*
 * Writes the timetable of a data folder to a CSV file for one given filter. ExportTimetableCsv
 * checks the target, opens the folder, turns the spec into a local schedule through applyTo, fills
 * the grid and writes it last. Failures along the way go through fail, which passes the reason on
 * as a one-line message.
 */
#include "core/scheduling/timetablecsv.h"

#include "core/common/datetimes.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/outputguard.h"
#include "core/scheduling/csvexport.h"
#include "core/scheduling/exportsource.h"
#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"
#include "core/scheduling/timetablebuilder.h"

#include <QDir>

namespace qv {

// The key fields are cleared first, so whatever the schedule held before, at most the one named by
// key is set.
void TimetableFilterSpec::applyTo(TSchedule& s) const {
    s.RoomFilter.clear();
    s.ClassFilter.clear();
    s.StudentFilter.clear();
    s.InstructorFilter.clear();
    s.SQLFilter.clear();
    switch (key) {
    case Key::None:
        break;
    case Key::Student:
        s.StudentFilter = value;
        break;
    case Key::Room:
        s.RoomFilter = value;
        break;
    case Key::Class:
        s.ClassFilter = value;
        break;
    case Key::Instructor:
        s.InstructorFilter = value;
        break;
    case Key::Sql:
        s.SQLFilter = value;
        break;
    }
    // The expression is built from the fields just set, so this must come after the switch.
    s.Filter = TSchedule::BuildExpression(s.ClassFilter, s.RoomFilter, s.StudentFilter, s.InstructorFilter,
                                          s.SQLFilter);
    s.TermFilter = term;
    s.DateFilter = date.isValid() ? FormatIsoDate(date) : QString();
    // The term is stored even when a date is given; type 1 is what puts the date in force instead.
    s.DateFilterType = date.isValid() ? 1 : 0;
}

namespace {

// Returns false so that callers can report and leave in one statement. A null error only drops the
// text.
bool fail(QString* error, const QString& text) {
    if (error) *error = OneLineMessage(text);
    return false;
}

} // namespace

bool ExportTimetableCsv(const QString& folder, const TimetableFilterSpec& filter, const QString& outFile,
                        QString* error) {
    if (outFile.trimmed().isEmpty()) return fail(error, QStringLiteral("no output file was given"));
    if (const QString refused = RefuseOutputTarget(outFile, folder); !refused.isEmpty())
        return fail(error, refused);
    ExportSource source;
    if (const QString why = OpenExportSource(folder, source); !why.isEmpty()) return fail(error, why);
    try {
        const TimetableSettings& settings = source.settings;
        TSchedule schedule; // bound to no settings file: nobody's stored filter changes
        filter.applyTo(schedule);

        ScheduleGrid grid;
        // Rows and day columns must be in place before the fill, which places classes in them.
        LoadTimeRows(grid, ReadTimeRows(source.db), settings.timeFormat);
        SetDayColumns(grid, DayCodes(settings.daysOfWeek));
        const GridFillResult filled = FillScheduleGrid(grid, source.db, schedule, settings.cellTemplate);
        // A rejected condition comes back in the result rather than as an exception. Leaving here
        // means the output file is not written.
        if (filled.filterRejected)
            return fail(error, QStringLiteral("the database rejects the SQL condition: ") + filled.rejection);
        QString writeError;
        if (!WriteScheduleGridCsv(grid, outFile, &writeError))
            return fail(
                error,
                QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(outFile), writeError));
    } catch (const EngineError& e) {
        return fail(error, e.message());
    } catch (const std::exception& e) {
        return fail(error, QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace qv
