#pragma once

#include "core/scheduling/gridfill.h"
#include "core/scheduling/schedulegrid.h"

#include <QObject>
#include <QPointer>

class QTableWidget;
class TPlannerWidget;

namespace qv {
class TDM;
class TSchedule;
} // namespace qv

// The main window's weekly timetable and its hidden schedule grid, filled from the program's
// data module, configuration and schedule filter. The rules live in core (timetablebuilder.h,
// gridfill.h); this class puts their results on screen: the planner, the busy cursor and the
// warnings, and says through its signals what the status bar and the "&Delete class" command
// should show. Without a connected data module it does nothing, so a main window can exist before
// the database is open.
class TScheduleView : public QObject {
    Q_OBJECT
public:
    explicit TScheduleView(TPlannerWidget* planner, QObject* parent = nullptr);

    // "Show &All Classes": every class shows, those of the filter highlighted.
    void setShowAllClasses(bool all) { m_showAll = all; }
    bool showAllClasses() const { return m_showAll; }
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

signals:
    // Panel 0: the filter, 1: the term or date, 2: the logged-in user.
    void statusPanelChanged(int panel, const QString& text);
    // Whether "&Delete class" may act on what the timetable shows.
    void deleteClassAllowedChanged(bool allowed);

private:
    qv::TDM* database() const;
    qv::TSchedule& filter() const;
    void updateStatus();
    void mirrorGrid();
    void reportRejectedFilter(const QString& message);

    QPointer<TPlannerWidget> m_planner;
    qv::ScheduleGrid m_grid;
    bool m_filterRejected = false; // the last view could not apply the filter
    bool m_showAll = false;
};
