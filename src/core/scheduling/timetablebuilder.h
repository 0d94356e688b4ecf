#pragma once

// The weekly timetable built from the database, the schedule filter and the settings, without
// any window: the main window shows the result, exports print it, benchmarks time it.
//
//   qv::TimetableSettings settings = qv::TimetableSettings::fromConfig(qv::config());
//   qv::PlannerModel model = qv::BuildTimetable(dm.DB, qv::schedule(), settings, showAll,
//   qv::Clock::today());
//
// One selection query reads every class of the filter; colours, enrolment counts and the
// student's enrolments come from one query each, so a rebuild costs a handful of statements
// whatever the number of classes.

#include "core/scheduling/plannermodel.h"
#include "core/scheduling/timerows.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace qv {

class TConfig;
class TDatabase;
class TSchedule;

// The settings the timetable depends on.
struct TimetableSettings {
    QString daysOfWeek = QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa");
    QString cellTemplate = QStringLiteral("%Class%\r\n{Rm: %Room%\r\n}{Notes: %Notes%}");
    QString timeFormat = QStringLiteral("hh:nn"); // the configured form
    int schedulingType = 0;                       // 0 students, 1 groups
    bool tentativeUserScheduling = false;
    bool isAdministrator = true;
    bool noLines = false;                         // NoLines: schedule report cells keep their own frames

    static TimetableSettings fromConfig(const TConfig& config);
    // The data folder's own settings ("Quorvin.Ini"), read without writing anything; the time
    // format follows the system's clock. Missing keys take their defaults.
    static TimetableSettings fromDataFolder(const QString& folder);
};

// The day columns of the setting, today's marked.
QList<PlannerDay> TimetableDays(const QString& daysOfWeek, const QDate& today);

// The selection query of the timetable: every class of the filter (or every class when all are
// shown) restricted by the term or date condition. A student form of the filter reads the
// student's enrollments with the key bound; any other filter is applied as one unit
// (FilterWhere). Columns are qualified, so a condition may use a subquery on StudentClasses.
struct TimetableSelection {
    QString sql;
    QVariantList binds;
};
TimetableSelection TimetableSelectionSql(const TSchedule& schedule, bool showAllClasses);

// One break block per day column for every class time with Break set; its Description shows in
// the first column only.
void AddBreakBlocks(PlannerModel& model, const QList<TimeRow>& breaks);
// One block per class of the selection and per day column it meets on, coloured, marked bold
// and tentative as the settings say. Returns the number of classes read. Throws EngineError
// when the database rejects the selection (a bad typed filter); no block is added then.
int AddClassBlocks(PlannerModel& model, TDatabase& db, const TSchedule& schedule,
                   const TimetableSettings& settings, bool showAllClasses);
// Day columns, time rows, break blocks and class blocks. Throws EngineError as AddClassBlocks.
PlannerModel BuildTimetable(TDatabase& db, const TSchedule& schedule, const TimetableSettings& settings,
                            bool showAllClasses, const QDate& today);

// The status bar's first two panels: the filter's description, and "Term: x" or "Date: x".
struct TimetableStatus {
    QString filter;
    QString termOrDate;
};
TimetableStatus TimetableStatusTexts(const TSchedule& schedule);
// The term a new user's timetable starts on: the term of most classes running on `today`, else
// of the next classes to start, else of the classes that ended last, else the first term; ""
// when no class and no term has one.
QString CurrentTerm(TDatabase& db, const QDate& today);

// Whether the block menu's "&Delete class" is offered.
bool DeleteClassAllowed(const TSchedule& schedule, bool isAdministrator);

} // namespace qv
