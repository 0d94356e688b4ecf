#pragma once

// Opening the data folder's database, and closing it when the program ends.
//
//   qv::OpenDatabase(dm);        // start-up, after a site or data folder change, after a restore
//   if (dm.DB.connected()) ...
//
// The steps after a successful connect belong to other parts of the program; each plugs itself
// into OpenDatabaseHooks::get(). An unset hook is skipped.

#include <functional>

namespace qv {

class TDM;

struct OpenDatabaseHooks {
    // Upgrades the tables of an older data folder (runs on the new connection).
    std::function<void(TDM&)> UpdateDatabase;
    // Records that this user has the database open (LastIn) / closed it (LastOut).
    std::function<void(TDM&)> StampLastIn;
    std::function<void(TDM&)> StampLastOut;
    // The daily check of full and nearly empty classes.
    std::function<void(TDM&)> ClassOccupancyCheck;
    // Refreshes the main window's controls and timetable.
    std::function<void()> RefreshMainWindow;
    // Tells waiting students that a class has room.
    std::function<void(TDM&)> WaitingListCheck;
    // True while security is on for the data folder.
    std::function<bool()> SecurityEnabled;

    static OpenDatabaseHooks& get();
};

// (Re)connects the data module to the configured DataPath and, when connected, runs the steps
// that follow: the old class-time import, the backup interval, LastIn, the daily occupancy
// check, the main window refresh and, with security off, the waiting-list check. A failure to
// connect is shown as a warning; the caller tests dm.DB.connected() where it matters.
void OpenDatabase(TDM& dm);
// OpenDatabase, then the in-memory Schedule table, which is built whether or not it connected.
void StartDatabase(TDM& dm);
// The data module's closing steps: LastOut, the Security table closed and the Schedule table
// dropped. A failure is shown as a warning and does not stop the shutdown.
void CloseDataModule(TDM& dm);

} // namespace qv
