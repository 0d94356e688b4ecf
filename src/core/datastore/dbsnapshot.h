#pragma once

// Whole-database copies for backup and restore, done by the engine so that they are consistent
// while other connections read and write.
//
//   qv::SnapshotDatabase(live, temp);            // a copy of the last committed state
//   QString why = qv::CheckDatabaseFile(temp);   // "" when sound and complete
//   qv::ReplaceDatabaseContent(live, restored);  // one transaction: old or new, never half

#include <QString>

namespace qv {

// Writes the committed state of the database file `databaseFile` into `target`, which must not
// exist. Runs on a read-only connection of its own. Throws EngineError.
void SnapshotDatabase(const QString& databaseFile, const QString& target);

// "" when `file` is a database that passes the integrity check and holds every required table;
// otherwise one sentence saying what is wrong with it.
QString CheckDatabaseFile(const QString& file);

// Replaces the whole content of the database `liveFile` (made when missing) by that of
// `sourceFile`, as one write transaction of the engine: a crash or kill meanwhile leaves the old
// content, which the next connection rolls back to. Connections of other programs stay valid
// and see the new content. Throws EngineError; Locked when another program holds the database
// for longer than the busy timeout.
void ReplaceDatabaseContent(const QString& liveFile, const QString& sourceFile);

} // namespace qv
