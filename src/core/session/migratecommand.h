#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin migrate --data-folder DIR --to postgresql://USER@HOST[:PORT]/DB [--password-file FILE]"
// moves a school from the folder's database to an empty server database, "--to sqlite" back
// into the folder's own "Quorvin.db". Everything is copied in one transaction and every table's
// rows counted on both sides; only then does the folder's settings file name the new database
// (a "Quorvin.db" left behind is renamed "Quorvin.db.moved"). The password is never taken on
// the command line: libpq reads it from --password-file, PGPASSFILE or ~/.pgpass.
// Exit 0 moved, 1 refused or failed (the folder unchanged), 2 bad arguments.
int RunMigrateCommand(const QStringList& args, QTextStream& out, QTextStream& err);

extern const char* const MigrateUsage;

} // namespace qv
