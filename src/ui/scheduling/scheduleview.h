#pragma once

#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedulegrid.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QTableWidget;
class TPlannerWidget;

namespace qv {
class TDM;
class TSchedule;
} // namespace qv

// The main window's weekly timetable and its hidden schedule grid, filled from the program's
// data module, configuration and schedule filter. The rules live in core (timetablebuilder.h,
// gridfill.h); this class puts their results on screen: the planner, the status-bar panels, the
// "&Delete class" command, the busy cursor and the warnings. Without a connected data module it
// does nothing, so a main window can exist before the database is open.
class TScheduleView : public QObject {
    Q_OBJECT
public:
    explicit TScheduleView(TPlannerWidget* planner, QObject* parent = nullptr);

    // Where results go; unset sinks are skipped.
    std::function<void(int panel, const QString& text)> setStatusPanel;
    std::function<void(bool allowed)> setDeleteClassAllowed;
    std::function<bool()> showAllClasses;
    // The logged-in user for the third panel; unset: the security state's LoginID.
    std::function<QString()> loginId;
    // A mirror of the grid (the main window's hidden StringAlignGrid1); may be null.
    QPointer<QTableWidget> gridMirror;

    // The grid's time rows and day columns (LoadTimeRows, SetDayColumns).
    void LoadGrid();
    // The timetable's day columns, today's in red.
    void RefreshGrid();
    // The timetable's row times; without class times, the warning "No class times have been setup.".
    void UpdateTimes();
    // Every block anew from the filter; the status bar and "&Delete class" follow. A filter the
    // database rejects is reported and leaves the timetable without class blocks, and the status
    // bar says the filter is not applied. A new user's first view starts on the current term.
    void RefreshSchedule();
    void ClearScheduleGrid();
    // The grid for the current filter (the status bar as RefreshSchedule sets it).
    qv::GridFillResult FillScheduleGrid();
    // "&Export Schedule to CSV" once a file is chosen: fills the grid and writes it, with the busy
    // cursor; a failure, or a filter the database rejects, is reported in a message box and
    // nothing is written. True when written.
    bool ExportScheduleToCsv(const QString& fileName);

    const qv::ScheduleGrid& grid() const { return m_grid; }

private:
    qv::TDM* database() const;
    qv::TSchedule& filter() const;
    void updateStatus();
    void mirrorGrid();
    void reportRejectedFilter(const QString& message);

    QPointer<TPlannerWidget> m_planner;
    qv::ScheduleGrid m_grid;
    bool m_filterRejected = false; // the last view could not apply the filter
};
