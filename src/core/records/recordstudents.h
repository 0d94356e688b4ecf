#pragma once

// The student selector of the record windows (attendance, grade book, accounts receivable): the
// keys a user may choose, never read whole for a large school. An administrator chooses among
// every student (or group, where the grade book lists groups); an ordinary user only himself.

#include <QString>
#include <QStringList>

namespace qv {

class TDM;

// How many keys the selector offers the current user.
int SelectorKeyCount(TDM& dm, bool groups);
// Keys in key order whose key or name holds the typed text (case ignored; every key for an empty
// text), at most `limit` of them (all for limit <= 0).
QStringList SelectorKeys(TDM& dm, bool groups, const QString& typed = {}, int limit = 0);
// Whether the key is one the selector offers the current user.
bool IsSelectorKey(TDM& dm, bool groups, const QString& key);

// Whether the current user may see and change the record rows of this student: an administrator
// any (also the rows without a student), an ordinary user only his own.
bool MayUseRecordsOf(const QString& studentID);
// The warning for a user who names another student's records.
QString OwnRecordsOnlyText();

} // namespace qv
