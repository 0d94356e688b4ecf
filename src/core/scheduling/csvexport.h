#pragma once

// The schedule grid as a CSV file: one line per grid row, the header row first; every cell in
// double quotes with inner double quotes doubled (a cell's line breaks stay inside its quotes);
// cells separated by "," without blanks; lines end with CR LF, the last one too.

#include <QString>
#include <QStringList>

namespace qv {

class ScheduleGrid;

// One line without its line break.
QString CsvLine(const QStringList& cells);
// The whole file's text.
QString ScheduleGridCsv(const ScheduleGrid& grid);
// Writes the CSV text (UTF-8) atomically, replacing the file; on failure the file is left as it
// was, *error gets the reason and the result is false.
bool WriteScheduleGridCsv(const ScheduleGrid& grid, const QString& fileName, QString* error = nullptr);

} // namespace qv
