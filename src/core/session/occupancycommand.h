#pragma once

#include <QStringList>

class QTextStream;

namespace qv {

// "quorvin check-occupancy": the daily occupancy check for a cron job. Prints every full and
// every less-than-half-full class on `out` (the notice's subject, a tab, the class's address).
// With --send the notices the school's settings switch on are mailed and the day is recorded, at
// most once a day, as when the program opens the data. Exit codes: 0 done, 1 the folder cannot be
// used or a notice could not be sent (logged in qvErrors.log), 2 bad arguments.
int RunCheckOccupancyCommand(const QStringList& args, QTextStream& out, QTextStream& err);

extern const char* const CheckOccupancyUsage;

} // namespace qv
