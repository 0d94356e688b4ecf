#pragma once

#include <QString>

namespace qv {

class TDM;

// The details of a class as nine "label: value" lines joined by CR LF: the class with its
// description, room, start and end time, days, instructor, term, capacity and notes; the
// renamable words label their lines. "" for a class that does not exist.
QString ClassInfoText(TDM& dm, const QString& cls);
// Shows ClassInfoText in an information box; nothing for a class that does not exist.
void ShowClassInfo(TDM& dm, const QString& cls);

} // namespace qv
