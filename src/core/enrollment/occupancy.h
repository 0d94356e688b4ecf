#pragma once

// The two scans that run when the data opens: the daily occupancy check, which mails a notice
// about every full or less-than-half-full class, and the waiting list, which tells the user which
// classes of the waited-for class types have room again.

#include <QList>
#include <QString>

namespace qv {

class TDM;

struct OccupancyNotice {
    QString cls;
    QString recipient; // the class's Email, trimmed (empty: no notice is sent)
    QString subject;   // "<class> is full." or "<class> is less than half full."
    bool full = false;
    int enrolled = 0;
    int capacity = 0;
};

// The classes in key order that are full (enrolled count >= Capacity, when `full`) or, otherwise,
// less than half full (count < Capacity div 2, when `empty`).
QList<OccupancyNotice> ClassOccupancyNotices(TDM& dm, bool full, bool empty);

struct OccupancyRun {
    QList<OccupancyNotice> notices; // every notice prepared (with and without a recipient)
    int sent = 0;
    int failed = 0; // logged to the error log by the mail step
};

// Mails the notices the settings switch on (NotifyOnClassFull, NotifyOnClassEmpty) silently to the
// classes with an address, then records today as LastClassOccupancyCheckDate at once (a failed
// write shows "Write error"). The once-a-day rule is the caller's (OccupancyCheckDue).
OccupancyRun CheckClassOccupancy(TDM& dm);
// Today differs from LastClassOccupancyCheckDate and a kind of notice is switched on.
bool OccupancyCheckDue();

// The waiting-list box text, or "" when no waited-for class type has a class with room. An
// administrator reads every student's rows, one line per student ("S - A1,A2"); any other user
// only his own rows, as one list. In group scheduling no class is ever offered.
QString WaitingListMessage(TDM& dm);
// Shows WaitingListMessage as information when it is not empty.
void CheckWaitingList(TDM& dm);

} // namespace qv
