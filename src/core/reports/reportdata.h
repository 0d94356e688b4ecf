#pragma once

// What a report is handed: the filter lists a template's statement can use, the filter condition
// put into that statement, the statement checked, the timetables of a schedule report built, and
// the data read, ready for the engine. The Reporting window and "quorvin report" both run here.
//
//   qv::ReportTemplate t = qv::LoadReportTemplate(file);
//   qv::ReportFilterLists lists = qv::EnabledReportFilters(t.statement(), groupMode);
//   qv::ReportRunInput in{...filter, settings...};
//   qv::ReportRunData data = qv::PrepareReportData(t, db, in);   // throws ReportRunError
//   qv::PreparedReport pages = qv::PrepareReport(t, data.datasets());

#include "core/reports/reportengine.h"
#include "core/scheduling/timetablebuilder.h"

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

namespace qv {

class TDatabase;
class TTable;

// A report that cannot be run; message() is what the user is told.
class ReportRunError : public std::runtime_error {
public:
    explicit ReportRunError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Which filter lists a statement (lower-cased) can use.
struct ReportFilterLists {
    bool student = false;
    bool instructor = false;
    bool klass = false;
    bool room = false;
    bool operator==(const ReportFilterLists&) const = default;
};
ReportFilterLists EnabledReportFilters(const QString& statement, bool groupMode);

enum class ReportDateFilter { Term, Date };

// The choices of the filter controls ("" for an empty entry).
struct ReportFilter {
    QString student; // or group
    QString instructor;
    QString klass;
    QString room;
    ReportDateFilter dateFilter = ReportDateFilter::Term;
    QString term;
    QDate date;
    QString sql; // the free condition, as typed
};

// The condition F for a statement S (lower-cased): the enabled, non-empty choices joined with
// " AND ", values quoted with doubled quotes, the free condition last as one unit.
QString ReportFilterCondition(const QString& statement, const ReportFilterLists& enabled, const ReportFilter& f,
                              bool groupMode);
// The date condition of a schedule report (term or date, whatever tables the statement names).
QString ReportScheduleDateCondition(const ReportFilter& f);
// The key field K: the word after the first "select ", double quotes removed.
QString ReportKeyField(const QString& statement);

// Runs the statement with the free condition inserted as the data module's general query would;
// "" when the database accepts it, else statement + " is not valid SQL.".
QString CheckReportStatement(TDatabase& db, const QString& statement, const QString& freeCondition);

struct ReportRunInput {
    ReportFilter filter;
    ReportFilterLists lists;       // the enabled lists (EnabledReportFilters for the statement)
    TimetableSettings timetable;   // days, cell template, time format, scheduling type
    bool noLines = false;          // the NoLines setting: schedule cells keep their own frames
    // The rows of the data module's general query (frxDBDataset2), when a caller has set it.
    ReportDataset general;
};

struct ReportRunData {
    QString statement;    // S with F inserted
    ReportDataset report; // frxDBDataset1: the report query's rows or the Schedule table's
    ReportDataset general; // frxDBDataset2
    QList<const ReportDataset*> datasets() const { return {&report, &general}; }
};

// Prepares the data of a template: the check, F, the statement and its rows; for a schedule
// template one timetable per key row appended to `schedule` (the Schedule table, emptied first;
// a private in-memory one when null) and read back as frxDBDataset1, after the Memo1..Memo(days+2)
// cells got their frames (unless noLines). Throws ReportRunError with the message to show.
// maxRows/maxKeys >= 0 read only that many rows (a schedule report: keys), for a quick sample.
ReportRunData PrepareReportData(ReportTemplate& t, TDatabase& db, const ReportRunInput& input,
                                TTable* schedule = nullptr, int maxRows = -1, int maxKeys = -1);

// One timetable per key, appended to `schedule` (emptied first; a private in-memory Schedule
// table when null) and read back: the grid of the data folder's time rows and days, cleared and
// filled for each key with FillAllDayColumns(classList, dateCondition, filterOf(key)). Throws
// ReportRunError.
ReportDataset BuildScheduleDataset(TDatabase& db, const TimetableSettings& settings, const QStringList& keys,
                                   const QString& classList, const QString& dateCondition,
                                   const std::function<QString(const QString&)>& filterOf, TTable* schedule = nullptr);
// The timetable of a schedule line (tab-separated classes) for one student or group, as the
// Select Schedule dialog previews it.
ReportDataset ScheduleLineDataset(TDatabase& db, const TimetableSettings& settings, const QString& line,
                                  const QString& key, TTable* schedule = nullptr);

// Gives the schedule cells Memo1..Memo(dayCount + 2) a frame on all four sides (names the
// template lacks are skipped).
void FrameScheduleCells(ReportTemplate& t, int dayCount);

// The report card of a student: the statement the grade book sets its general query to.
QString ReportCardStatement(const QString& student);

} // namespace qv
