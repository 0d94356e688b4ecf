// The timetable operations other windows call on the main window. The timetable view behind them
// (TScheduleView) is made on first use as a child of the window.
#include "ui/shell/fMain.h"

#include "core/datastore/changenotifier.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/scheduling/scheduleview.h"

#include <QAction>
#include <QTableWidget>
#include <QTimer>
#include <utility>

// The view is found again by its type among the window's direct children, so no second one is made
// and the window deletes it.
TScheduleView& TfrmMain::scheduleView() {
    if (auto* view = findChild<TScheduleView*>(QString(), Qt::FindDirectChildrenOnly)) return *view;
    auto* view = new TScheduleView(Planner1, this);
    connect(view, &TScheduleView::statusPanelChanged, this, &TfrmMain::setStatusPanel);
    connect(view, &TScheduleView::deleteClassAllowedChanged, this,
            [this](bool allowed) { setCommandAllowed(Deleteclass1, allowed); });
    // The current check mark is copied first, then followed. This happens only when the view is
    // created, so the menus must already be built by then.
    if (ShowAllClasses1) {
        view->setShowAllClasses(ShowAllClasses1->isChecked());
        connect(ShowAllClasses1, &QAction::toggled, view, &TScheduleView::setShowAllClasses);
    }
    view->gridMirror = StringAlignGrid1;
    return *view;
}

// RefreshControls calls this first: the hidden grid takes its rows and columns with it.
void TfrmMain::RefreshGrid() {
    scheduleView().LoadGrid();
    scheduleView().RefreshGrid();
}

void TfrmMain::UpdateTimes() {
    scheduleView().UpdateTimes();
}

void TfrmMain::RefreshSchedule() {
    scheduleView().RefreshSchedule();
}

void TfrmMain::ClearScheduleGrid() {
    scheduleView().ClearScheduleGrid();
}

void TfrmMain::followChanges(qv::TChangeNotifier& changes) {
    // Following the same notifier twice would double the connection; a different one replaces the
    // old.
    if (m_followed == &changes) return;
    if (m_followed) disconnect(m_followed, nullptr, this, nullptr);
    m_followed = &changes;
    if (!m_rebuildTimer) {
        m_rebuildTimer = new QTimer(this);
        m_rebuildTimer->setSingleShot(true);
        // A zero interval fires once control is back in the event loop. Classes and Enrollments
        // announced in one go restart the same timer and cause one rebuild.
        m_rebuildTimer->setInterval(0);
        connect(m_rebuildTimer, &QTimer::timeout, this, &TfrmMain::rebuildAfterChanges);
    }
    connect(&changes, &qv::TChangeNotifier::changed, this, [this](qv::DataChanges what) {
        using C = qv::DataChange;
        // The mark stays until the rebuild, so ClassTimes followed by Filter still updates the
        // times.
        if (what & (C::ClassTimes | C::Settings)) m_timesStale = true;
        if (what & (C::Classes | C::ClassTimes | C::Enrollments | C::Students | C::Rooms | C::Instructors |
                    C::Settings | C::Filter))
            m_rebuildTimer->start();
    });
}

bool TfrmMain::rebuildPending() const {
    return m_rebuildTimer && m_rebuildTimer->isActive();
}

void TfrmMain::rebuildAfterChanges() {
    // The mark is cleared before UpdateTimes runs, so a notice arriving meanwhile can set it
    // again. Times come before the schedule, as in RefreshControls, and the signal goes out when
    // both are done.
    if (std::exchange(m_timesStale, false)) UpdateTimes();
    RefreshSchedule();
    emit timetableRebuilt();
}
