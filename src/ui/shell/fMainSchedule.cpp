// The timetable operations other windows call on the main window. They rebuild the timetable and
// its hidden grid from the filter and the class times once the timetable view is in place.
#include "fMain.h"

void TfrmMain::RefreshGrid() {}

void TfrmMain::UpdateTimes() {}

void TfrmMain::RefreshSchedule() {}

void TfrmMain::ClearScheduleGrid() {}
