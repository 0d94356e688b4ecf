// The timetable operations other windows call on the main window. The timetable view behind them
// (TScheduleView) is made on first use as a child of the window.
#include "ui/shell/fMain.h"

#include "ui/scheduling/plannerwidget.h"
#include "ui/scheduling/scheduleview.h"

#include <QAction>
#include <QTableWidget>

TScheduleView& TfrmMain::scheduleView() {
    if (auto* view = findChild<TScheduleView*>(QString(), Qt::FindDirectChildrenOnly)) return *view;
    auto* view = new TScheduleView(Planner1, this);
    view->setStatusPanel = [this](int panel, const QString& text) { setStatusPanel(panel, text); };
    view->setDeleteClassAllowed = [this](bool allowed) { setCommandAllowed(Deleteclass1, allowed); };
    view->showAllClasses = [this] { return ShowAllClasses1 && ShowAllClasses1->isChecked(); };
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
