#pragma once

// What makes a folder a data folder: its "Quorvin.db" holds every required table
// (RequiredTableNames(), schema.h).
//
//   if (!qv::HasDataFiles(folder)) ...                 // safe on any thread; never throws
//   qv::CreateBlankDataFolder(folder);                 // throws qv::EngineError

#include <QString>
#include <QStringList>

namespace qv {

// The database file of a folder, its name matched without regard to case; the standard name
// in that folder when there is none.
QString DatabaseFileIn(const QString& folder);

// True when the folder (a trailing separator is added when missing) holds a database with all
// nineteen required tables. Opens the file read-only on a connection of its own.
bool HasDataFiles(const QString& folder);
// The required tables the folder lacks, in test order (all of them when there is no database).
QStringList MissingDataTables(const QString& folder);
// The same test on one database file, whatever its name.
QStringList MissingDataTablesInFile(const QString& file);

// Makes `folder` (with missing parent levels) a blank data folder: every table of the
// definitions at its current version. Tables that already exist there are kept with their
// rows. Throws EngineError when the folder or the database cannot be made.
void CreateBlankDataFolder(const QString& folder);

} // namespace qv
