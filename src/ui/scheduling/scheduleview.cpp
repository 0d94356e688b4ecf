/*
 * Fills the planner widget and a hidden text grid from the database, the settings and the schedule
 * filter. The planner gets its day columns from RefreshGrid, its row times from UpdateTimes and
 * its blocks from RefreshSchedule, which keeps the columns and times already set. The grid is
 * built by LoadGrid and FillScheduleGrid, copied to a table widget by mirrorGrid and written out
 * by ExportScheduleToCsv. RefreshSchedule and FillScheduleGrid both record in m_filterRejected
 * whether the filter failed and then call updateStatus, which reads it.
 */
#include "ui/scheduling/scheduleview.h"

#include "core/common/busycursor.h"
#include "ui/common/showerror.h"

#include "ui/scheduling/plannerwidget.h"

#include "core/common/clock.h"
#include "core/common/display.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/outputguard.h"
#include "core/scheduling/csvexport.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/timerows.h"
#include "core/scheduling/timetablebuilder.h"
#include "core/security/secure.h"

#include <QApplication>
#include <QTableWidget>

namespace {

// Read anew at each call, so changed options show at the next refresh; without a configuration the
// defaults of TimetableSettings apply.
qv::TimetableSettings settings() {
    return qv::hasConfig() ? qv::TimetableSettings::fromConfig(qv::config()) : qv::TimetableSettings();
}

} // namespace

TScheduleView::TScheduleView(TPlannerWidget* planner, QObject* parent)
    : QObject(parent), m_planner(planner) {}

qv::TDM* TScheduleView::database() const {
    qv::TDM* dm = qv::TDM::instance();
    return dm && dm->DB.connected() ? dm : nullptr;
}

qv::TSchedule& TScheduleView::filter() const {
    if (qv::hasSchedule()) return qv::schedule();
    // Before the filter is loaded the timetable shows everything.
    static qv::TSchedule none;
    return none;
}

void TScheduleView::LoadGrid() {
    qv::TDM* dm = database();
    if (!dm) return;
    const qv::TimetableSettings s = settings();
    // ReadTimeRows runs first, as an argument, so if it throws, LoadTimeRows is not called and the
    // grid keeps the rows it had.
    RunShowingErrors([&] { qv::LoadTimeRows(m_grid, qv::ReadTimeRows(dm->DB), s.timeFormat); });
    qv::SetDayColumns(m_grid, qv::DayCodes(s.daysOfWeek));
    mirrorGrid();
}

void TScheduleView::RefreshGrid() {
    if (!m_planner || !database()) return;
    const QList<qv::PlannerDay> days = qv::TimetableDays(settings().daysOfWeek, qv::Clock::today());
    m_planner->setDays(days);
    // A timetable without columns would say nothing about why.
    if (days.isEmpty())
        qv::MsgBox(qv::TranslateText(QStringLiteral("No days of the week are set up, so the timetable has no "
                                                    "columns. Choose the days in Options.")),
                   qv::MsgIcon::Warning);
}

void TScheduleView::UpdateTimes() {
    qv::TDM* dm = database();
    if (!m_planner || !dm) return;
    m_planner->setTimeFormat(qv::QtTimeFormat(settings().timeFormat));
    QList<qv::TimeRow> rows;
    RunShowingErrors([&] { rows = qv::ReadTimeRows(dm->DB); });
    m_planner->setRowTimes(qv::TimetableRowTimes(rows));
    if (rows.isEmpty())
        qv::MsgBox(qv::TranslateText(QStringLiteral("No class times have been setup.")),
                   qv::MsgIcon::Warning);
}

void TScheduleView::RefreshSchedule() {
    qv::TDM* dm = database();
    if (!m_planner || !dm) return;
    const qv::TimetableSettings s = settings();
    const bool all = m_showAll;
    // A copy of the planner's model: clearItems drops the blocks but the days and row times stay,
    // so a refresh needs no new RefreshGrid or UpdateTimes.
    qv::PlannerModel model = m_planner->model();
    model.clearItems();
    QString failure;
    {
        qv::BusyCursor busy;
        try {
            // A new user starts on the current term, not on every class of every term.
            qv::TSchedule& f = filter();
            // The flag is cleared before CurrentTerm runs, so the default is tried once even if
            // that call throws. A filter that already has a term or a date type keeps it.
            if (f.NeverStored) {
                f.NeverStored = false;
                if (f.TermFilter.isEmpty() && f.DateFilterType == 0)
                    f.TermFilter = qv::CurrentTerm(dm->DB, qv::Clock::today());
            }
            qv::AddBreakBlocks(model, qv::ReadBreakTimes(dm->DB));
            qv::AddClassBlocks(model, dm->DB, filter(), s, all);
        } catch (const qv::EngineError& e) {
            failure = e.message();
        }
    }
    // Runs after a failure too, so blocks of the previous filter do not stay on screen. The busy
    // cursor's scope has ended by now, so the message box below appears without it.
    m_planner->setModel(std::move(model));
    // Must be set before updateStatus, which builds the text of panel 0 from it.
    m_filterRejected = !failure.isEmpty();
    updateStatus();
    emit deleteClassAllowedChanged(qv::DeleteClassAllowed(filter(), s.isAdministrator));
    if (!failure.isEmpty()) reportRejectedFilter(failure);
}

void TScheduleView::reportRejectedFilter(const QString& message) {
    qv::MsgBox(
        qv::TranslateText(QStringLiteral("The schedule filter cannot be applied, so no class is shown. "
                                         "Change it with View, Filters.")) +
            QStringLiteral("\n\n") + message,
        qv::MsgIcon::Error);
}

void TScheduleView::ClearScheduleGrid() {
    qv::ClearScheduleGrid(m_grid);
    mirrorGrid();
}

qv::GridFillResult TScheduleView::FillScheduleGrid() {
    qv::GridFillResult result;
    qv::TDM* dm = database();
    if (!dm) return result;
    // Without columns the grid has not been given its rows and days yet, so a caller need not run
    // LoadGrid first.
    if (m_grid.columnCount() == 0) LoadGrid();
    result = qv::FillScheduleGrid(m_grid, dm->DB, filter(), settings().cellTemplate);
    m_filterRejected = result.filterRejected;
    updateStatus();
    mirrorGrid();
    return result;
}

bool TScheduleView::ExportScheduleToCsv(const QString& fileName) {
    QString error, rejected;
    if (qv::TDM* dm = database()) error = qv::RefuseOutputTarget(fileName, dm->DB.directory());
    if (error.isEmpty()) {
        qv::BusyCursor busy;
        try {
            // Refills m_grid rather than writing what it holds, so the file matches the current
            // filter; the status bar and the mirror change with it.
            const qv::GridFillResult filled = FillScheduleGrid();
            // An unfiltered or empty file must not pass for the filtered schedule.
            if (filled.filterRejected)
                rejected = filled.rejection;
            else
                qv::WriteScheduleGridCsv(m_grid, fileName, &error);
        } catch (const qv::EngineError& e) {
            error = e.message();
        }
    }
    if (!rejected.isEmpty()) {
        reportRejectedFilter(rejected);
        return false;
    }
    if (!error.isEmpty()) qv::MsgBox(error, qv::MsgIcon::Error);
    return error.isEmpty();
}

void TScheduleView::updateStatus() {
    const qv::TimetableStatus status = qv::TimetableStatusTexts(filter());
    QString first = status.filter;
    // With "Room 12" in status.filter, a rejected filter reads "Filter not applied: Room 12".
    if (m_filterRejected)
        first = qv::TranslateText(QStringLiteral("Filter not applied:")) + QLatin1Char(' ') + status.filter;
    else if (first.isEmpty())
        // Nothing narrows the view: say where that is done.
        first =
            qv::TranslateText(QStringLiteral("All classes. To show fewer, use View, Filters (Ctrl+Alt+F)."));
    emit statusPanelChanged(0, first);
    emit statusPanelChanged(1, status.termOrDate);
    emit statusPanelChanged(2, qv::CurrentLoginID());
}

void TScheduleView::mirrorGrid() {
    if (!gridMirror) return;
    QTableWidget* t = gridMirror;
    t->setRowCount(m_grid.rowCount());
    t->setColumnCount(m_grid.columnCount());
    for (int r = 0; r < m_grid.rowCount(); ++r)
        for (int c = 0; c < m_grid.columnCount(); ++c) {
            // setRowCount and setColumnCount leave new cells without an item, so item() returns
            // null there. setItem hands the new item to the table, which then owns it, and later
            // calls reuse it.
            QTableWidgetItem* item = t->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(r, c, item);
            }
            item->setText(m_grid.cell(r, c));
            item->setBackground(qv::ColorFromBgr(m_grid.effectiveColor(r, c)));
        }
}
