#pragma once

// What makes a folder a data folder: its "Quorvin.db" holds every required table
// (RequiredTableNames(), schema.h).
//
//   if (!qv::HasDataFiles(folder)) ...                 // safe on any thread; never throws
//   const qv::DataFolderCheck check = qv::InspectDataFolder(folder);  // why not, when it matters
//   qv::CreateBlankDataFolder(folder);                 // throws qv::EngineError

#include <QString>
#include <QStringList>

namespace qv {

// The database file of a folder, its name matched without regard to case; the standard name
// in that folder when there is none.
QString DatabaseFileIn(const QString& folder);

// What a folder holds, each case told apart so that each gets its own message.
struct DataFolderCheck {
    enum class State {
        Ready,         // a database with every required table
        NoDatabase,    // no database file at all (the only case a blank database is made for)
        Incomplete,    // a database that lacks required tables (see missing)
        Busy,          // another workstation holds a lock longer than the busy timeout (11013)
        Damaged,       // the file cannot be read as a database
        NeedsRecovery, // a write was interrupted and its journal cannot be rolled back here
    };
    State state = State::NoDatabase;
    QString file;           // the database file looked at
    QStringList missing;    // Incomplete: the required tables it lacks
    QString detail;         // the engine's own words for Busy, Damaged and NeedsRecovery
    bool readOnly = false;  // the folder or the file cannot be written
    bool recovered = false; // the journal of an interrupted write was rolled back just now

    bool ready() const { return state == State::Ready; }
    // One line for the user about a folder that is not ready (empty when it is).
    QString describe(const QString& folder) const;
};

// Looks at the folder's database on a connection of its own. Where the folder can be written the
// database is opened for writing, so that the journal of a writer that stopped half-way is rolled
// back as on any open. Safe on any thread; never throws.
DataFolderCheck InspectDataFolder(const QString& folder, int busyTimeoutMs = 5000);

// True when the folder (a trailing separator is added when missing) holds a database with all
// nineteen required tables that can be read now (InspectDataFolder(folder).ready()).
bool HasDataFiles(const QString& folder);
// The required tables the folder lacks, in test order (all of them when there is no database or
// it cannot be read).
QStringList MissingDataTables(const QString& folder);
// The same test on one database file, whatever its name.
QStringList MissingDataTablesInFile(const QString& file);

// Makes `folder` (with missing parent levels) a blank data folder: every table of the
// definitions at its current version. Tables that already exist there are kept with their
// rows. Throws EngineError when the folder or the database cannot be made.
void CreateBlankDataFolder(const QString& folder);

} // namespace qv
